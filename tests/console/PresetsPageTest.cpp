/*
 * Checks how the presets page lists the presets of an application, spreads them over pages and
 * answers presses. The fixture writes the factory presets for probe 1 and an assignments file that
 * switches one of them off, then loads ABD-C9 as the current setup. A test builds the page with a
 * grid of its choice and uses tell() to name an application, which fills the page. Presses are
 * then judged by the selector's desired preset and by the recorded actions.
 */
#include "TouchPageRig.h"

#include "Presets/CPreset.h"
#include "console/CShadowedTextWnd.h"
#include "console/TouchButton.h"
#include "console/TouchPanelPresets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Probe 1 has twelve shown presets of Abdomen and one switched off.
constexpr const char* kPresetNames[] = {"ABD-C3", "ABD-Breast", "ABD-C1", "ABD-General", "ABD-C2", "ABD-abdomen",
                                        "ABD-C4", "ABD-C5",     "ABD-C6", "ABD-C7",      "ABD-C8", "ABD-C9"};

// Each raw string stops after the opening quote of an attribute and the next one begins with its
// closing quote, so the numbers land between them, as in rows="3" columns="4".
std::string presetsPage(int rows, int columns)
{
    return R"(<Panel name="presets" type="2"><Rect width="480" height="300"/><PageButtons position="1"/>)"
           R"(<GUIControl><Link type="appChanged" callerName="apps"/></GUIControl><Grid rows=")" + std::to_string(rows) +
           R"(" columns=")" + std::to_string(columns) + R"(" button_width="90" button_height="60"/></Panel>)";
}

class PresetsPageTest : public TouchPageRig {
protected:
    PresetsPageTest()
    {
        std::string assignments = R"(<assignments><preset name="ABD-Off" state="0"/>)";
        for (const char* name : kPresetNames) {
            presets.factoryPreset(name, R"(probe="1" app="1" master="0" factory="1")");
            assignments += std::string(R"(<preset name=")") + name + R"(" state="1"/>)";
        }
        // The switched-off preset gets the same attributes as the others, so only its state="0"
        // can keep it out of the list.
        presets.factoryPreset("ABD-Off", R"(probe="1" app="1" master="0" factory="1")");
        presets.settings("assignments.xml", assignments + "</assignments>");
        loadPresetsMap();
        // ABD-C9 sorts last, which puts the current setup on the second page.
        EXPECT_TRUE(modes.LoadPreset(CPreset(L"ABD-C9", CPreset::Any), 1));
        params.probe = probe(1);
        applyParams();
    }
    CTouchPanelPresets& presetsPageOf(int rows, int columns)
    {
        CTouchPanelPresets& page = this->page<CTouchPanelPresets>(presetsPage(rows, columns));
        recorder = std::make_unique<PageRecorder>(page);
        return page;
    }
    // Tells the page an application, as the application page would.
    static void tell(CTouchPanel& page, int application)
    {
        // The caller name must equal the callerName of the Link in presetsPage(), which ties the
        // page to this sender.
        page.OnUpdatePanel(CString(L"apps"), application, -1, nullptr);
    }
    static std::wstring save() { return L"Save"; }
    std::unique_ptr<PageRecorder> recorder;
};

TEST_F(PresetsPageTest, TwelvePresetsFillTwoPagesEachEndingInTheSaveButton)
{
    CTouchPanelPresets& page = presetsPageOf(3, 4);
    tell(page, 1);
    ASSERT_EQ(12u, page.GetPresets().size());
    // ABD-General comes first whatever its name; the others follow by name without regard to case.
    // By character code, "abdomen" would come after "Breast".
    EXPECT_EQ(std::wstring(L"ABD-General"), page.GetPresets()[0].getLongName().str());
    EXPECT_EQ(std::wstring(L"ABD-abdomen"), page.GetPresets()[1].getLongName().str());
    EXPECT_EQ(std::wstring(L"ABD-Breast"), page.GetPresets()[2].getLongName().str());
    // The grid has 3 * 4 = 12 cells and the save button takes one on each page, which leaves 11
    // for presets. Twelve presets therefore need two pages, the second with one preset and the
    // save button.
    EXPECT_EQ(2, page.GetPageCount());
    ASSERT_EQ(12u, page.GetButtons().size());
    const CTouchButton& last = *page.GetButtons().back();
    EXPECT_EQ(save(), last.GetWindowText());
    // Rows and columns count from 0, so (2, 3) is the last cell of the grid.
    EXPECT_EQ(2, last.GetRow());
    EXPECT_EQ(3, last.GetCol());
    EXPECT_TRUE(checked(page).empty()) << "ABD-C9 is on page 1";

    click(*page.GetNextPageButton());
    ASSERT_EQ(1, page.GetCurrentPage());
    ASSERT_EQ(2u, page.GetButtons().size());
    EXPECT_EQ(save(), page.GetButtons()[1]->GetWindowText());
    EXPECT_TRUE(page.GetButtons()[0]->GetCheck()) << "the current setup";
}

TEST_F(PresetsPageTest, PressLoadsThePresetOfItsCellAndOpensTheModesLayout)
{
    CTouchPanelPresets& page = presetsPageOf(3, 4);
    tell(page, 1);
    click(*page.GetNextPageButton());
    // Drops whatever turning the page has sent, so that the next check sees the press alone.
    recorder->takeActions();
    click(*page.GetButtons()[0]);
    // The first cell of page 1 stands for preset 1 * 11 + 0 = 11, the last of the twelve.
    EXPECT_EQ(std::wstring(L"ABD-C9"), selector.getDesiredPreset().str());
    EXPECT_EQ((std::vector<SentAction>{{6, 0, 0}}), recorder->takeActions());
    click(*page.GetButtons()[1]);
    EXPECT_EQ((std::vector<SentAction>{{0, 3, 0}}), recorder->takeActions()) << "the save button";
}

TEST_F(PresetsPageTest, WithoutModeVariablesTheLayoutActionCarriesMinusOne)
{
    params.modeVariables = nullptr;
    applyParams();
    CTouchPanelPresets& page = presetsPageOf(3, 4);
    tell(page, 1);
    EXPECT_TRUE(checked(page).empty());
    // Loading still works without the variables; only the last number of the layout action
    // changes, from 0 to -1.
    click(*page.GetButtons()[0]);
    EXPECT_EQ(std::wstring(L"ABD-General"), selector.getDesiredPreset().str());
    EXPECT_EQ((std::vector<SentAction>{{6, 0, -1}}), recorder->takeActions());
}

TEST_F(PresetsPageTest, NoPresetsShowOnlyTheMessageUntilAnApplicationHasSome)
{
    CTouchPanelPresets& page = presetsPageOf(3, 4);
    // Application 12 has no presets for this probe. The page then has no buttons at all, not even
    // the save button, and names probe and application in the message.
    tell(page, 12);
    EXPECT_TRUE(page.GetButtons().empty());
    EXPECT_EQ(0, page.GetPageCount());
    const std::wstring message = L"No presets for C5 in Vascular";
    const CShadowedTextWnd* text = page.GetTexts().GetTextWnd(CString(L"message"));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(message, text->GetText().str());
    tell(page, 1);
    EXPECT_EQ(12u, page.GetButtons().size());
    // The message window must be gone, not just empty, once there are presets to show.
    EXPECT_EQ(nullptr, page.GetTexts().GetTextWnd(CString(L"message")));
}

TEST_F(PresetsPageTest, GridOfOneCellShowsNoButton)
{
    // The save button would take the only cell and leave no room for a preset, so the page shows
    // nothing and counts 0 pages.
    CTouchPanelPresets& page = presetsPageOf(1, 1);
    tell(page, 1);
    EXPECT_TRUE(page.GetButtons().empty());
    EXPECT_EQ(0, page.GetPageCount());
}

} // namespace
