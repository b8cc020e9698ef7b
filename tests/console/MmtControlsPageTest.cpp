/*
 * Covers a page of three measurement controls and the rule that shows or hides the panels around
 * automatic tracing. The first fixture builds and shows the page over a small package file; its
 * tests then drive the collection, the knob or a button and read the button states back. The
 * second fixture derives from it, adds an overlay filled with common panels from its own table,
 * and compares the visible panels with the expected ones after each update.
 */
#include "MeasurementPageRig.h"

#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CMeasurementActionControl.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "platform/gui/DisplayDevices.h"
#include "console/TouchPanelMmtControls.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Abdomen has two packages; the rig's applications hold no general
// application, and Obstetrics, not available, is only found by name.
constexpr const char* kMmtControlsFile = R"(<measurements>
  <application name="Obstetrics"><package name="Fetal"><measurement id="F" name="F" type="40"/></package></application>
  <application id="1">
    <package name="Liver"><measurement id="L" name="L" type="40"/></package>
    <package name="Kidney"><measurement id="K" name="K" type="40"/>
      <measurement id="M" name="M" type="40,41"/></package>
  </application>
</measurements>)";

constexpr const char* kControlsPage = R"(<Panel name="controls" type="16"><Rect width="400" height="100"/>
  <Grid rows="1" columns="3" button_width="90" button_height="60"/><Buttons>
  <Button name="btnMethod"><Grid row="0" column="0"/></Button>
  <Button name="btnFetus" check="1"><Grid row="0" column="1"/></Button>
  <Button name="btnGeneric"><Grid row="0" column="2"/></Button></Buttons></Panel>)";

class MmtControlsPageTest : public MeasurementPageRig {
protected:
    MmtControlsPageTest() { loadPackages(kMmtControlsFile, 1); }
    // The page is already shown when it is returned, so package switches made afterwards have to
    // reach its buttons without another showing.
    CTouchPanelMmtControls& controlsPage()
    {
        auto& made = page<CTouchPanelMmtControls>(kControlsPage);
        made.Show(1, true, nullptr, false);
        return made;
    }
    // An ASSERT in a void helper only leaves the helper: the calling test goes on after a failed
    // switch.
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
    // With application 1 current but no package switched to yet the button stays off; the switch
    // below turns it on while the page is open.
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
    // The fetus index counts from 0 and is shown as a letter, followed by the letter of the last
    // one: index 1 of 3 gives B/C, index 2 gives C/C.
    EXPECT_EQ(fetus.GetWindowText(), L"Fetus B/C");

    // A knob turn steps the fetus whatever the button's radio group.
    page.KnobChangeEvent(fetus.GetRadioGroup() + 7, 1);
    EXPECT_EQ(collection.GetCurrentFetus(), 2);
    EXPECT_EQ(fetus.GetWindowText(), L"Fetus C/C");
    // The second argument is the direction: 1 stepped the index from 1 to 2, 0 takes it back to 1.
    page.KnobChangeEvent(fetus.GetRadioGroup() + 3, 0);
    EXPECT_EQ(collection.GetCurrentFetus(), 1);
    EXPECT_EQ(fetus.GetWindowText(), L"Fetus B/C");
    EXPECT_TRUE(fetus.IsWindowVisible());
}

TEST_F(MmtControlsPageTest, MethodButtonIsEnabledForAnActiveToolOfSeveralMethods)
{
    switchTo(L"Kidney", 1);
    CTouchPanelMmtControls& page = controlsPage();
    CTouchButton& method = byName(page, L"btnMethod");
    const CPackage kidney = active();
    // Index 1 is "M", whose type lists two methods (40,41); index 0 is "K" with only 40, so making
    // it the active tool switches the button off again.
    ASSERT_NE(collection.CreateMmt(*kidney.GetMeasurement(1)), nullptr);
    EXPECT_TRUE(method.IsWindowEnabled());
    ASSERT_NE(collection.CreateMmt(*kidney.GetMeasurement(0)), nullptr);
    EXPECT_FALSE(method.IsWindowEnabled());
}

// The overlay with the common panels the auto-trace rule shows and hides,
// all hidden at first, and an ovary package whose follicles are traced
// automatically in the B mode.
class AutoTracePanelsTest : public MmtControlsPageTest {
protected:
    AutoTracePanelsTest()
    {
        const std::vector<platform::gui::DisplayDevice> devices = {{L"touch", false, false, 0, 0, 800, 600}};
        // The overlay is created against this list, which is a local, so the pointer is taken back
        // before the constructor ends.
        platform::gui::setDisplayDevices(&devices);
        EXPECT_EQ(overlay().CreateOverlay(eResolution800x600, eInputMouse), 1);
        platform::gui::setDisplayDevices(nullptr);
        std::string panels;
        for (const auto& [name, type] : kPanels)
            panels += "<Panel name=\"" + name + "\" type=\"" + std::to_string(type) +
                      "\" visible=\"0\"><Rect left=\"0\" top=\"0\" width=\"50\" height=\"50\"/></Panel>";
        scratch.write("Base/layouts.xml", "<Touchscreen width=\"800\"><Panels>" + panels + "</Panels></Touchscreen>");
        overlay().LoadLayoutsXML();
        loadPackages(R"(<measurements><application id="1"><package name="Ovary">
          <measurement id="F1" name="Follicle 1" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          </package></application></measurements>)", 1);
        EXPECT_TRUE(collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(L"Ovary", -1).GetID()));
    }
    // The controller was given the addresses of the rig's collection and modes; it has to go
    // before the base classes destroy them.
    ~AutoTracePanelsTest() override { CMeasurementActionControlFactory::destroyAutoTraceCtrl(); }
    static CTouchOverlay& overlay() { return *CTouchOverlay::getInstance(); }
    // Which of the panels are shown, in the table's order.
    std::vector<int> shown() const
    {
        std::vector<int> states;
        for (const auto& [name, type] : kPanels) {
            // Widening character by character suits the plain ASCII names in kPanels. A panel that
            // is not found counts as hidden.
            CTouchPanel* panel = overlay().FindPanel(CString(std::wstring(name.begin(), name.end()).c_str()), nullptr);
            states.push_back(panel && panel->IsWindowVisible() ? 1 : 0);
        }
        return states;
    }
    // The table feeds both the layout file and shown(), so its order is the order of the expected
    // lists below; a row added here lengthens them all.
    static inline const std::vector<std::pair<std::string, int>> kPanels = {
        {"follicle", 26}, {"bimage", 25}, {"intensity", 28}, {"activate", 27}, {"precision", 29},
        {"panelCineControls", 1}};
};

TEST_F(AutoTracePanelsTest, PanelsFollowWhetherAutoTraceIsSupportedAndActive)
{
    CTouchPanelMmtControls::UpdateAutoTracePanels();
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 0, 0})) << "without a controller nothing changes";

    CAutoTraceMeasurementActionControl* control = CMeasurementActionControlFactory::newAutoTraceCtrl(&collection, &modes);
    struct Case {
        int mode;
        bool active;
        std::vector<int> shown;
    };
    // Each case starts from the panels the last one left. In mode 0, tracing shows follicle,
    // bimage and activate; stopping hides the first two and brings precision and the cine
    // controls, so hiding is tested as well as showing. Mode 13 without tracing drops activate
    // too.
    for (const Case& c : {Case{0, true, {1, 1, 0, 1, 0, 0}}, Case{0, false, {0, 0, 0, 1, 1, 1}},
                          Case{13, false, {0, 0, 0, 0, 1, 1}}}) {
        imaging(c.mode);
        if (c.active != control->ifAutoTraceModeActive())
            c.active ? control->enterAutoTrace(true) : control->exitAutoTrace();
        CTouchPanelMmtControls::UpdateAutoTracePanels();
        EXPECT_EQ(shown(), c.shown) << c.mode << " " << c.active;
    }
}

} // namespace
