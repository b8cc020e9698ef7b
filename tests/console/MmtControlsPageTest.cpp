#include "MeasurementPageRig.h"

#include "console/TouchButton.h"
#include "console/TouchPanelMmtControls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Abdomen has two packages; the rig's applications hold no general
// application, and Obstetrics, not available, is only found by name.
constexpr const char* kMeasurements = R"(<measurements>
  <application name="Obstetrics"><package name="Fetal"><measurement id="F" name="F" type="40"/></package></application>
  <application id="1">
    <package name="Liver"><measurement id="L" name="L" type="40"/></package>
    <package name="Kidney"><measurement id="K" name="K" type="40"/></package>
  </application>
</measurements>)";

constexpr const char* kControlsPage = R"(<Panel name="controls" type="16"><Rect width="400" height="100"/>
  <Grid rows="1" columns="3" button_width="90" button_height="60"/><Buttons>
  <Button name="btnMethod"><Grid row="0" column="0"/></Button>
  <Button name="btnFetus" check="1"><Grid row="0" column="1"/></Button>
  <Button name="btnGeneric"><Grid row="0" column="2"/></Button></Buttons></Panel>)";

class MmtControlsPageTest : public MeasurementPageRig {
protected:
    MmtControlsPageTest() { loadPackages(kMeasurements, 1); }
    CTouchPanelMmtControls& controlsPage()
    {
        auto& made = page<CTouchPanelMmtControls>(kControlsPage);
        made.Show(1, true, nullptr, false);
        return made;
    }
    void switchTo(const wchar_t* name, int application)
    {
        ASSERT_TRUE(collection.m_packages.SwitchPackage(
            collection.m_packages.GetPackageByName(name, application).GetID()));
    }
    const CPackage active() const { return collection.m_packages.GetPackage(); }
};

TEST_F(MmtControlsPageTest, GenericButtonIsEnabledByAnApplicationPackageAndSwitchesToTheGeneralOne)
{
    CTouchPanelMmtControls& page = controlsPage();
    CTouchButton& generic = byName(page, L"btnGeneric");
    EXPECT_FALSE(generic.IsWindowEnabled());

    switchTo(L"Kidney", 1);
    EXPECT_TRUE(generic.IsWindowEnabled());
    click(generic);
    EXPECT_EQ(collection.m_packages.GetApp(), 6);
    EXPECT_EQ(active().GetID(), 0);
}

TEST_F(MmtControlsPageTest, FetusButtonShowsOnlyForSeveralFetusesOfAnObstetricApplication)
{
    ASSERT_TRUE(collection.SetFetusCount(3));
    collection.SetCurrentFetus(1);
    // Abdomen is not obstetric: hidden after showing and after a package switch.
    CTouchPanelMmtControls& page = controlsPage();
    CTouchButton& fetus = byName(page, L"btnFetus");
    EXPECT_FALSE(fetus.IsWindowVisible());
    switchTo(L"Liver", 1);
    EXPECT_FALSE(fetus.IsWindowVisible());

    // Application 5 is obstetric.
    collection.m_packages.SetApp(5);
    page.Show(1, true, nullptr, false);
    EXPECT_TRUE(fetus.IsWindowVisible());
    EXPECT_EQ(fetus.GetWindowText(), L"Fetus B/C");

    // A knob turn steps the fetus whatever the button's radio group.
    page.KnobChangeEvent(fetus.GetRadioGroup() + 7, 1);
    EXPECT_EQ(collection.GetCurrentFetus(), 2);
    EXPECT_EQ(fetus.GetWindowText(), L"Fetus C/C");
    page.KnobChangeEvent(fetus.GetRadioGroup() + 3, 0);
    EXPECT_EQ(collection.GetCurrentFetus(), 1);
    EXPECT_EQ(fetus.GetWindowText(), L"Fetus B/C");
    EXPECT_TRUE(fetus.IsWindowVisible());
}

TEST_F(MmtControlsPageTest, WithoutAnAutoTraceControllerNoPanelChanges)
{
    CTouchPanelMmtControls& page = controlsPage();
    ASSERT_TRUE(page.IsWindowVisible());
    CTouchPanelMmtControls::UpdateAutoTracePanels();
    EXPECT_TRUE(page.IsWindowVisible());
}

} // namespace
