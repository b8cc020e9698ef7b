#include "MeasurementPageRig.h"
#include "TracedFollicleDisc.h"

#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CFollicle.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementActionControl.h"
#include "Measurements/CMeasurementFactory.h"
#include "console/TouchButton.h"
#include "console/TouchPanelMeasurements.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Abdomen's one package in the 4D mode: "RTSA" (type 16) measures on no
// live 3D display and "Hidden" is switched off, so neither gets a button;
// the nameless tool keeps its cell.
constexpr const char* kMeasurementsPageFile = R"(<measurements><application id="1"><package name="Liver">
  <measurement id="A" name="Angle A" type="40" newRow="1"><item id="D" name="D"/></measurement>
  <measurement id="R" name="RTSA" type="16"><item id="D" name="D"/></measurement>
  <measurement id="B" name="Angle B" type="40"><item id="D" name="D"/></measurement>
  <measurement id="H" name="Hidden" type="40" visible="0"><item id="D" name="D"/></measurement>
  <measurement id="C" name="Angle C" type="40" newRow="1"><item id="D" name="D"/></measurement>
  <measurement id="E" name="" type="40"><item id="D" name="D"/></measurement>
  <measurement id="F" name="Angle F" type="40"><item id="D" name="D"/></measurement>
</package></application></measurements>)";

class MeasurementsPageTest : public MeasurementPageRig {
protected:
    MeasurementsPageTest()
    {
        fourD();
        loadPackages(kMeasurementsPageFile, 1);
        EXPECT_TRUE(collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(L"Liver", -1).GetID()));
    }
    ~MeasurementsPageTest() override
    {
        CMeasurementActionControlFactory::destroyAutoTraceCtrl();
        CAutoTrace::DestroyEngine();
    }
    // The package "Ovary" of two traced follicles and the trace controller.
    CAutoTraceMeasurementActionControl* tracedFollicles()
    {
        CMeasurementFactory::RegisterClass("CFollicle", [](bool) -> CMeasurement* { return new CFollicle; });
        loadPackages(R"(<measurements><application id="1"><package name="Ovary">
      <measurement id="F1" name="Follicle 1" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
      <measurement id="F2" name="Follicle 2" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
      </package></application></measurements>)", 1);
        return CMeasurementActionControlFactory::newAutoTraceCtrl(&collection, &modes);
    }
    CTouchPanelMeasurements& toolsPage()
    {
        auto& made = page<CTouchPanelMeasurements>(
            R"(<Panel name="tools" type="8"><Rect width="400" height="200"/><PageButtons position="1"/>)"
            R"(<Grid rows="2" columns="2" button_width="90" button_height="60"/></Panel>)");
        made.Show(1, true, nullptr, false);
        return made;
    }
    // The texts of the page's buttons with their cells.
    static std::vector<std::wstring> cells(const CTouchPanel& page)
    {
        std::vector<std::wstring> placed;
        for (const auto& b : page.GetButtons()) {
            const GridInfo& cell = b->GetInfo().cell;
            placed.push_back(b->GetWindowText() + L"@" + std::to_wstring(cell.row) + std::to_wstring(cell.column));
        }
        return placed;
    }
};

TEST_F(MeasurementsPageTest, SupportedVisibleToolsFillTheGridRowByRow)
{
    CTouchPanelMeasurements& page = toolsPage();
    // "Angle A" starts a row in column 0 and leaves none empty.
    EXPECT_EQ(cells(page), (std::vector<std::wstring>{L"Angle A@00", L"Angle B@01", L"Angle C@10"}));
    click(*page.GetNextPageButton());
    EXPECT_EQ(cells(page), std::vector<std::wstring>{L"Angle F@00"});
}

TEST_F(MeasurementsPageTest, PressOutsideMeasuringCreatesTheToolThenTogglesMeasurements)
{
    CTouchPanelMeasurements& page = toolsPage();
    handled.clear();
    click(byText(page, L"Angle B"));
    ASSERT_NE(collection.GetActiveMmt(), nullptr);
    EXPECT_EQ(collection.GetActiveMmt()->GetID(), L"B");
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ((std::vector<int>{handled[0].type, handled[0].action, handled[0].parameter}),
              (std::vector<int>{0, 19, 0}));
    // The new tool is checked; it has no value yet, so its caption has no count.
    EXPECT_EQ(checked(page), std::vector<std::wstring>{L"Angle B"});
    EXPECT_EQ(texts(page), (std::vector<std::wstring>{L"Angle A", L"Angle B", L"Angle C"}));
}

TEST_F(MeasurementsPageTest, ClearingToolsOfAnAutoSelectPackageStartsTheNextTool)
{
    loadPackages(R"(<measurements><application id="1"><package name="Auto" autoSelect="1">
      <measurement id="A" name="Angle A" type="40"><item id="D" name="D"/></measurement>
      </package></application></measurements>)", 1);
    ASSERT_TRUE(collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(L"Auto", -1).GetID()));
    CTouchPanelMeasurements& page = toolsPage();
    collection.ClearTools(false);
    ASSERT_NE(collection.GetActiveMmt(), nullptr);
    EXPECT_EQ(collection.GetActiveMmt()->GetID(), L"A");
    EXPECT_EQ(checked(page), std::vector<std::wstring>{L"Angle A"});
}

TEST_F(MeasurementsPageTest, CaptionsCountTheValuesOfTheCurrentFetusAndTheCheckFollowsTheActiveTool)
{
    ASSERT_TRUE(collection.SetFetusCount(2));
    CTouchPanelMeasurements& page = toolsPage();
    for (const wchar_t* key : {L"B1", L"B2", L"B3"})
        stored(L"B", key);
    // A value of the other fetus is not counted.
    stored(L"C", L"C1");
    CMeasurementCollection::GetStack().back().second->setFetus(1);

    const CPackage liver = collection.m_packages.GetPackage();
    ASSERT_NE(collection.CreateMmt(*liver.findMeasurementById(L"A")), nullptr);
    EXPECT_EQ(texts(page), (std::vector<std::wstring>{L"Angle A", L"(3) Angle B", L"Angle C"}));
    EXPECT_EQ(checked(page), std::vector<std::wstring>{L"Angle A"});

    // The unfinished "Angle A" goes when "Angle C" starts.
    ASSERT_NE(collection.CreateMmt(*liver.findMeasurementById(L"C")), nullptr);
    EXPECT_EQ(checked(page), std::vector<std::wstring>{L"Angle C"});
    collection.ClearTools(false);
    EXPECT_TRUE(checked(page).empty());

    // The fetus change rebuilds the captions with the other fetus's counts.
    collection.NextFetus();
    EXPECT_EQ(texts(page), (std::vector<std::wstring>{L"Angle A", L"Angle B", L"(1) Angle C"}));
}

TEST_F(MeasurementsPageTest, PressInAPackageOfTracedFolliclesSelectsTheToolOfItsIndex)
{
    CAutoTraceMeasurementActionControl* control = tracedFollicles();
    CTouchPanelMeasurements& page = toolsPage();
    // Switched to while the page shows, the package's traces are followed
    // and the first follicle is selected.
    ASSERT_TRUE(collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(L"Ovary", -1).GetID()));
    ASSERT_NE(control->getAutoTraceMode(), 0);
    EXPECT_EQ(checked(page), std::vector<std::wstring>{L"Follicle 1"});
    click(byText(page, L"Follicle 2"));
    EXPECT_EQ(control->getCurrMmtInd(), 1);
    ASSERT_NE(collection.GetActiveMmt(), nullptr);
    EXPECT_EQ(collection.GetActiveMmt()->GetID(), L"F2");
    EXPECT_EQ(checked(page), std::vector<std::wstring>{L"Follicle 2"});
}

TEST_F(MeasurementsPageTest, ACountChangedWithATracedFollicleShowsWhenTheControllerSignalsIt)
{
    CAutoTraceMeasurementActionControl* control = tracedFollicles();
    CTouchPanelMeasurements& page = toolsPage();
    ASSERT_TRUE(collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(L"Ovary", -1).GetID()));
    std::vector<std::uint8_t> image;
    TraceFollicleDisc(*control, image);
    ASSERT_GE(control->getFineTuneMax(), 2) << "the disc was traced";
    // Back on the traced first follicle, a value that no tool signal
    // announces shows once the controller reports a change of the trace.
    control->setCurrMmtInd(0, false, false);
    const std::wstring before = texts(page).back();
    stored(L"F2", L"F2-stored");
    control->UpdateActiveAutoTrace(eMmtType(44), CAutoTraceMeasurementActionControl::eFineTune,
                                   control->getCurrFineTuneInd());
    EXPECT_EQ(before, L"Follicle 2");
    EXPECT_EQ(texts(page).back(), L"(1) Follicle 2");
}

} // namespace
