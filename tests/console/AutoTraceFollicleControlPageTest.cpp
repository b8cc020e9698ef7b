/*
 * Drives the follicle control panel with button commands, knob events and wheel messages, and
 * checks the captions, the real controller's indices and the log lines that result. The fixture
 * loads two packages and creates the controller; controlPage() then builds and shows a page, and
 * command() presses or steps its buttons. Tests that need contours run traceADisc() first, and
 * tests that need the common panels call overlayWith() before they make a page. Pages, overlay,
 * controller and engine depend on one another, so they are torn down in that order.
 */
#include "AutoTraceFrameFile.h"
#include "MeasurementPageRig.h"
#include "TracedFollicleDisc.h"

#include "Measurements/CAutoTrace.h"
#include "Measurements/CAutoTraceComputeEngine.h"
#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CFollicle.h"
#include "Measurements/CMeasurementActionControl.h"
#include "Measurements/CMeasurementFactory.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "console/TouchPanelAutoTraceFollicleControl.h"
#include "console/TouchPanelAutoTraceMmtBImg.h"
#include "platform/gui/DisplayDevices.h"
#include "platform/gui/InputMessages.h"
#include "platform/WideFormat.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The follicle control page with the real controller and follicle tool, on
// an overlay whose common panels are the B-image page and the panels the
// auto-trace arrangement shows and hides.
class AutoTraceFollicleControlPageTest : public MeasurementPageRig {
protected:
    // The package switch comes before the controller is made, so the controller starts with the
    // packages loaded and "Ovary" current.
    AutoTraceFollicleControlPageTest()
    {
        CMeasurementFactory::RegisterClass("CFollicle", [](bool) -> CMeasurement* { return new CFollicle; });
        // Points the three path ids at subfolders of the scratch directory, so a test can fill or
        // empty them freely. The slash is appended because path::wstring() gives none at the end
        // of a folder name.
        for (const auto& [id, name] : {std::pair{kvzPath::AutoFollicleLUT, "lut"}, {kvzPath::Dump, "dump"},
                                       {kvzPath::SamplesAutoFollicle, "follicles"}}) {
            std::filesystem::create_directories(scratch.path() / name);
            kvzPath::setPath(id, (scratch.path() / name).wstring() + L"/");
        }
        // With 0 the load button is offered; the test of that button switches to 1 to make it
        // disappear.
        imaging(0);
        // "Ovary" has three measurements marked autoFollicleTrace, which gives the index button F1
        // to F3 to step through. "Plain" has none, and with it current the page refuses to show.
        loadPackages(R"(<measurements><application id="1"><package name="Ovary">
          <measurement id="F1" name="Follicle 1" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          <measurement id="F2" name="Follicle 2" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          <measurement id="F3" name="Follicle 3" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          </package><package name="Plain"><measurement id="A" name="A" type="21"><item id="D" name="D"/>
          </measurement></package></application></measurements>)", 1);
        switchTo(L"Ovary");
        control = CMeasurementActionControlFactory::newAutoTraceCtrl(&collection, &modes);
    }
    ~AutoTraceFollicleControlPageTest() override
    {
        // m_panels is inherited and would outlive this destructor's body, so it is emptied by hand
        // first, while the overlay and the controller still exist.
        m_panels.clear();
        CTouchOverlay::destroyInstance();
        CMeasurementActionControlFactory::destroyAutoTraceCtrl();
        CAutoTrace::DestroyEngine();
    }
    // Being a void helper lets the constructor use the assertion too. A failed ASSERT_TRUE leaves
    // just this function, so the caller runs on with the old package current.
    void switchTo(const wchar_t* name)
    {
        ASSERT_TRUE(collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(name, -1).GetID()));
    }
    // The overlay's common panels: the B-image page, the cine panel and,
    // when asked, the measurement controls.
    void overlayWith(bool mmtControls)
    {
        // The list is a local handed over by address, so the pointer is set back to nullptr below
        // before it goes out of scope. Its 800 by 600 size matches the resolution given to
        // CreateOverlay.
        const std::vector<platform::gui::DisplayDevice> devices = {{L"touch", false, false, 0, 0, 800, 600}};
        platform::gui::setDisplayDevices(&devices);
        EXPECT_EQ(overlay().CreateOverlay(eResolution800x600, eInputMouse), 1);
        platform::gui::setDisplayDevices(nullptr);
        // The panels start hidden, so one found visible later must have been shown by the page's
        // arrangement.
        std::string panels = R"(<Panel name="bimage" type="25" visible="0"><Rect width="64" height="48"/></Panel>)"
                             R"(<Panel name="panelCineControls" type="1" visible="0"><Rect width="50" height="50"/></Panel>)";
        if (mmtControls)
            panels += R"(<Panel name="panelMmtControls" type="1" visible="0"><Rect width="50" height="50"/></Panel>)";
        scratch.write("Base/layouts.xml", "<Touchscreen width=\"800\"><Panels>" + panels + "</Panels></Touchscreen>");
        overlay().LoadLayoutsXML();
    }
    static CTouchOverlay& overlay() { return *CTouchOverlay::getInstance(); }
    // Gives a null pointer when the layout has no panel of that name, so callers assert on it
    // before use.
    static CTouchPanel* common(const wchar_t* name) { return overlay().FindPanel(CString(name), nullptr); }
    // Buttons by name; "btnAutoTraceZoom" and "btnCineFrameSlow" share knob
    // 3, the steppers have knobs 1, 2 and 4.
    CTouchPanelAutoTraceFollicleControl& controlPage(bool withCine = true)
    {
        std::string buttons =
            R"(<Button name="btnAutoTraceActiveIndex" radioGroup="1" check="1"><Grid row="0" column="0"/></Button>)"
            R"(<Button name="btnAutoTraceFineTune" radioGroup="2" check="1"><Grid row="0" column="1"/></Button>)"
            R"(<Button name="btnAutoTraceZoom" radioGroup="3" check="1"><Grid row="0" column="2"/></Button>)"
            R"(<Button name="btnAutoIVFAxesTune" radioGroup="4" check="1"><Grid row="1" column="0"/></Button>)"
            R"(<Button name="btnDeleteLastMeasurement" type="2"><Grid row="1" column="1"/></Button>)"
            R"(<Button name="btnLoadTestData" type="2"><Grid row="1" column="2"/></Button>)";
        // The cine button sits in the same grid cell as zoom and starts hidden, so the two can
        // take turns there. Leaving it out gives zoom no partner to swap with.
        if (withCine)
            buttons += R"(<Button name="btnCineFrameSlow" radioGroup="3" visible="0"><Grid row="0" column="2"/></Button>)";
        auto& made = page<CTouchPanelAutoTraceFollicleControl>(
            R"(<Panel name="follicle" type="26"><Rect width="400" height="300"/>)"
            R"(<Grid rows="2" columns="3" button_width="90" button_height="60"/><Buttons type="4">)" +
            buttons + "</Buttons></Panel>");
        made.Show(1, true, nullptr, false);
        // The window becomes visible while Qt events run, hence the wait. An ASSERT could not be
        // used here, because the function returns a reference.
        EXPECT_TRUE(runQtUntil([&] { return made.IsWindowVisible(); }));
        return made;
    }
    // Sends the code as the whole WPARAM and the button's handle as LPARAM: 0 is a press, 1 a step
    // up, 2 a step down. SendMessage returns after the page has handled the message, so the effect
    // can be checked at once. The result is that of the last send, or -1 if times is 0.
    static LRESULT command(CTouchPanel& page, const wchar_t* name, WPARAM code, int times = 1)
    {
        LRESULT result = -1;
        for (int n = 0; n < times; ++n)
            result = page.SendMessage(WM_COMMAND, code, reinterpret_cast<LPARAM>(byName(page, name).GetSafeHwnd()));
        return result;
    }
    static std::wstring text(const CTouchPanel& page, const wchar_t* name) { return byName(page, name).GetWindowText(); }
    static bool shownAndChecked(const CTouchPanel& page, const wchar_t* name)
    {
        CTouchButton& button = byName(page, name);
        return button.IsWindowVisible() && button.GetCheck();
    }
    // A real trace of the dark disc by the follicle engine: the active
    // follicle offers some contours to choose from.
    void traceADisc()
    {
        // The wrap and limit tests need a range to step through: with fewer than two contours,
        // going from the last to the first would change nothing.
        TraceFollicleDisc(*control, disc);
        ASSERT_GE(control->getFineTuneMax(), 2) << "the disc was traced";
    }

    // Belongs to the factory, which destroys it in destroyAutoTraceCtrl(); the fixture must not
    // delete it.
    CAutoTraceMeasurementActionControl* control = nullptr;
    // As a member it outlives the controller and the engine, which the destructor's body destroys
    // before members go.
    std::vector<std::uint8_t> disc;
};

TEST_F(AutoTraceFollicleControlPageTest, TheIndexCaptionNamesTheFollicleAndAStepBelowTheFirstStaysThere)
{
    auto& page = controlPage();
    EXPECT_EQ(text(page, L"btnAutoTraceActiveIndex"), L"F1");
    EXPECT_EQ(text(page, L"btnAutoTraceFineTune"), L"Contour\n 0/0") << "no trace yet";
    // At index 0 a step down has nowhere to go: it is logged once, with increment 0 instead of -1,
    // and the index stays.
    const auto lines = LogLineCapture::during([&] { command(page, L"btnAutoTraceActiveIndex", 2); });
    EXPECT_EQ(linesWith(lines, L"ParameterChange button[btnAutoTraceActiveIndex], increment[0]").size(), 1u);
    EXPECT_EQ(control->getCurrMmtInd(), 0);
    EXPECT_EQ(text(page, L"btnAutoTraceActiveIndex"), L"F1");
    command(page, L"btnAutoTraceActiveIndex", 1);
    EXPECT_EQ(text(page, L"btnAutoTraceActiveIndex"), L"F2");
}

TEST_F(AutoTraceFollicleControlPageTest, TheContourStepsWrapRoundTheFineTuneRange)
{
    auto& page = controlPage();
    traceADisc();
    const int maximum = control->getFineTuneMax();
    // Puts the controller on the last contour directly, so a single step up must wrap. The index
    // counts from 0 and the caption from 1: with 5 contours, index 4 steps to 0 and shows 1/5,
    // then a step down returns to 4 and shows 5/5.
    control->UpdateActiveAutoTrace(eMmtType(44), CAutoTraceMeasurementActionControl::eFineTune, maximum - 1);
    ASSERT_EQ(control->getCurrFineTuneInd(), maximum - 1);
    command(page, L"btnAutoTraceFineTune", 1);
    EXPECT_EQ(page.GetFineTuneIndex(), 0);
    EXPECT_EQ(text(page, L"btnAutoTraceFineTune"), platform::wformat(L"Contour\n 1/%d", maximum));
    command(page, L"btnAutoTraceFineTune", 2);
    EXPECT_EQ(page.GetFineTuneIndex(), maximum - 1);
    EXPECT_EQ(text(page, L"btnAutoTraceFineTune"), platform::wformat(L"Contour\n %d/%d", maximum, maximum));
}

TEST_F(AutoTraceFollicleControlPageTest, TheAxesTuneStopsAtItsLimitsAndSendsTheSameValueAgain)
{
    auto& page = controlPage();
    traceADisc();
    // The value moves by 5 from 0, so step 51 reaches 255 and step 52 stays there but is sent
    // again, which makes two log lines with 255.
    const auto lines = LogLineCapture::during([&] { command(page, L"btnAutoIVFAxesTune", 1, 52); });
    EXPECT_EQ(page.GetAxesTune(), 255);
    EXPECT_EQ(linesWith(lines, L"updateType[2] value[255]").size(), 2u);
    // From 255 to -255 is 510, or 102 steps of 5; the 103rd meets the lower limit.
    command(page, L"btnAutoIVFAxesTune", 2, 103);
    EXPECT_EQ(page.GetAxesTune(), -255);
}

TEST_F(AutoTraceFollicleControlPageTest, AClickOrAKnobPushSwapsZoomAndCineFrameAndAMissingPartnerSwapsNothing)
{
    auto& page = controlPage();
    EXPECT_TRUE(shownAndChecked(page, L"btnAutoTraceZoom"));
    command(page, L"btnAutoTraceZoom", 0);
    EXPECT_TRUE(shownAndChecked(page, L"btnCineFrameSlow"));
    EXPECT_FALSE(byName(page, L"btnAutoTraceZoom").IsWindowVisible());
    // Both buttons of the pair have radio group 3, so pushing knob 3 swaps them back just as a
    // click does.
    page.KnobPushEvent(3);
    EXPECT_TRUE(shownAndChecked(page, L"btnAutoTraceZoom"));
    EXPECT_FALSE(byName(page, L"btnCineFrameSlow").IsWindowVisible());
    page.KnobPushEvent(2);
    EXPECT_TRUE(shownAndChecked(page, L"btnAutoTraceZoom")) << "another knob";

    // This destroys the first page and leaves its reference dangling, so the checks below use a
    // new one.
    m_panels.clear();
    auto& alone = controlPage(false);
    EXPECT_EQ(command(alone, L"btnAutoTraceZoom", 0), 0);
    EXPECT_TRUE(shownAndChecked(alone, L"btnAutoTraceZoom"));
}

TEST_F(AutoTraceFollicleControlPageTest, DeletingTheLastMeasurementSelectsTheIndexAfterTheLastResult)
{
    auto& page = controlPage();
    // Two steps move away from the first follicle, so that the return to index 0 is a visible
    // change.
    command(page, L"btnAutoTraceActiveIndex", 1, 2);
    ASSERT_EQ(text(page, L"btnAutoTraceActiveIndex"), L"F3");
    // No result is stored yet: the controller starts again at the first.
    command(page, L"btnDeleteLastMeasurement", 0);
    EXPECT_EQ(control->getCurrMmtInd(), 0);
    EXPECT_EQ(text(page, L"btnAutoTraceActiveIndex"), L"F1");
}

TEST_F(AutoTraceFollicleControlPageTest, TheKnobAndWheelStepOnlyTheButtonTheyMeet)
{
    auto& page = controlPage();
    page.KnobChangeEvent(1, 1);
    EXPECT_EQ(text(page, L"btnAutoTraceActiveIndex"), L"F2");
    // The wheel over no button steps nothing.
    const WPARAM up = static_cast<WPARAM>(static_cast<unsigned short>(120)) << 16;
    // Wheel messages carry screen coordinates, and this point lies far outside the 400 by 300
    // page. The 120 in the high word is one notch upwards.
    page.SendMessage(WM_MOUSEWHEEL, up, MAKELPARAM(5000, 5000));
    EXPECT_EQ(text(page, L"btnAutoTraceActiveIndex"), L"F2");
    CRect place;
    byName(page, L"btnAutoTraceActiveIndex").GetWindowRect(&place);
    byName(page, L"btnAutoTraceActiveIndex")
        .SendMessage(WM_MOUSEWHEEL, up, MAKELPARAM(place.CenterPoint().x, place.CenterPoint().y));
    EXPECT_EQ(text(page, L"btnAutoTraceActiveIndex"), L"F3");
}

TEST_F(AutoTraceFollicleControlPageTest, TheLoadButtonShowsExactlyWhenTheDemonstrationIsOffered)
{
    auto& page = controlPage();
    EXPECT_TRUE(byName(page, L"btnLoadTestData").IsWindowVisible());
    imaging(1);
    // The button's visibility is worked out when the page is shown, so the new imaging state needs
    // another Show to take effect.
    page.Show(1, true, nullptr, false);
    EXPECT_FALSE(byName(page, L"btnLoadTestData").IsWindowVisible());
}

TEST_F(AutoTraceFollicleControlPageTest, APackageWithoutFollicleTracingKeepsThePageHidden)
{
    switchTo(L"Plain");
    // Built without controlPage(), which waits for the window to become visible and would fail
    // here.
    auto& hidden =
        page<CTouchPanelAutoTraceFollicleControl>(R"(<Panel name="follicle" type="26"><Rect width="40" height="30"/></Panel>)");
    hidden.Show(1, true, nullptr, false);
    EXPECT_FALSE(hidden.IsVisible());
}

TEST_F(AutoTraceFollicleControlPageTest, APackageSwitchRearrangesThePanelsOnlyWithTheMeasurementControls)
{
    // Each round builds its own overlay and destroys it at the end, so the panels of the second
    // round start hidden again.
    for (const bool mmtControls : {false, true}) {
        overlayWith(mmtControls);
        auto& page = controlPage();
        switchTo(L"Plain");
        CTouchPanel* cine = common(L"panelCineControls");
        ASSERT_NE(cine, nullptr);
        EXPECT_EQ(cine->IsWindowVisible() != 0, mmtControls);
        // The next round's controlPage() shows its page only in a package with follicle tracing,
        // so "Ovary" must be current again.
        switchTo(L"Ovary");
        page.Show(0, true, nullptr, false);
        m_panels.clear();
        CTouchOverlay::destroyInstance();
    }
}

TEST_F(AutoTraceFollicleControlPageTest, TestFilesLoadInTurnFromTheSecondAndAnEmptyFolderOnlyLogs)
{
    overlayWith(false);
    {
        auto& page = controlPage();
        const auto lines = LogLineCapture::during([&] { command(page, L"btnLoadTestData", 0); });
        EXPECT_EQ(linesWith(lines, L"No test files for auto follicle measurement\n").size(), 1u);
    }
    m_panels.clear();
    // File k holds k frames, so the frame count tells which was loaded.
    for (int k = 1; k <= 3; ++k)
        scratch.write("follicles/file" + std::to_string(k) + ".b32",
                      autoTraceFrameFile(1, k, 4, 2, autoTraceGreyFrames(k, 4, 2)));
    // A subfolder must not count as a test file: the list below still has three entries.
    std::filesystem::create_directories(scratch.path() / "follicles/sub");
    auto& page = controlPage();
    EXPECT_EQ(page.GetTestFiles().size(), 3u);
    // Type 25 is the "bimage" panel that overlayWith() put in the layout; loaded test data ends up
    // there.
    auto* bImage = dynamic_cast<CTouchPanelAutoTraceMmtBImg*>(overlay().FindPanel(25, nullptr));
    ASSERT_NE(bImage, nullptr);
    std::vector<int> loaded;
    // The first press loads the second file, the third press wraps round to the first, and the
    // fourth is back at the second.
    for (int press = 0; press < 4; ++press) {
        command(page, L"btnLoadTestData", 0);
        loaded.push_back(bImage->GetTestData().GetFrameCount());
    }
    EXPECT_EQ(loaded, (std::vector<int>{2, 3, 1, 2}));
    EXPECT_EQ(text(page, L"btnLoadTestData"), L"Load test\n 1/2");

    // The second file was loaded last, so the next press reaches this one, now unreadable. That
    // the error appears shows that the position survives the Show below.
    scratch.write("follicles/file3.b32", "not a cine file");
    page.Show(1, true, nullptr, false);
    const auto lines = LogLineCapture::during([&] { command(page, L"btnLoadTestData", 0); });
    EXPECT_EQ(linesWith(lines, L"Cannot open test file for auto follicle measurement\n").size(), 1u);
}

} // namespace
