/*
 * Checks how CTouchPanelAutoSize spreads its buttons over the panel once empty and hidden columns
 * are dropped, and how a knob drives its radio buttons. Panels are built from XML assembled by
 * autoSized() and at(), shown, and compared through the rectangles that places() returns. Those
 * depend on visibility, so a panel has to be shown before it is measured.
 */
#include "TouchPageRig.h"

#include "console/TouchPanelAutoSize.h"

#include <string>
#include <vector>

namespace {

class AutoSizePanelTest : public TouchPageRig {
protected:
    // A 400 x 100 panel with one row of 4 columns of 80 x 60 buttons.
    CTouchPanelAutoSize& autoSized(const std::string& buttons, const std::string& gridAttributes = "")
    {
        CTouchPanelAutoSize& made = page<CTouchPanelAutoSize>(
            R"(<Panel name="auto" type="31"><Rect width="400" height="100"/>)"
            R"(<Grid rows="1" columns="4" button_width="80" button_height="60" )" +
            gridAttributes + R"(/><Buttons type="2" style="7">)" + buttons + "</Buttons></Panel>");
        made.Show(1, true, nullptr, false);
        return made;
    }
    static std::string at(const char* name, int column, double span = 1, bool visible = true)
    {
        // The visible attribute is written for hidden buttons alone. The span goes through
        // std::to_string(double), so 2 arrives in the XML as 2.000000.
        return std::string(R"(<Button name=")") + name + R"(" caption=")" + name + R"(")" +
               (visible ? "" : R"( visible="0")") + R"(><Grid row="0" column=")" + std::to_string(column) +
               R"(" span=")" + std::to_string(span) + R"("/></Button>)";
    }
    // Where each button lies, in list order; hidden ones are empty.
    static std::vector<CRect> places(const CTouchPanel& panel)
    {
        std::vector<CRect> rects;
        for (const auto& button : panel.GetButtons()) {
            const CRect place = button->GetWindowPlacementRect();
            // A hidden button still takes an entry, which keeps the indices in step with the
            // button list.
            rects.push_back(button->IsWindowVisible() ? place : CRect());
        }
        return rects;
    }
};

} // namespace

TEST_F(AutoSizePanelTest, ColumnsCloseUpAroundEmptyAndHiddenOnesAndStretchOverThePanel)
{
    struct Case {
        const char* what;
        std::string buttons;
        std::string grid;
        std::vector<CRect> places;
    };
    // Three columns of 133 pixels hold 113-pixel buttons: the panel's width
    // over three, less the gaps a 4-column cell leaves around its button.
    const Case cases[] = {
        {"an empty column goes", at("A", 0) + at("B", 1) + at("C", 3), "",
         {{10, 20, 123, 80}, {143, 20, 256, 80}, {276, 20, 389, 80}}},
        {"a hidden button's column goes", at("A", 0) + at("B", 1, 1, false) + at("C", 3), "",
         {{10, 20, 190, 80}, {}, {210, 20, 390, 80}}},
        {"nothing shown leaves one column", at("A", 0, 1, false) + at("B", 1, 1, false), "", {{}, {}}},
        {"a wide column pushes the next one on", at("A", 0, 2) + at("B", 1), "",
         {{10, 20, 256, 80}, {276, 20, 389, 80}}},
        {"the first button of a column decides its span", at("A", 0) + at("B", 0, 2) + at("C", 1), "",
         {{10, 20, 190, 80}, {10, 20, 390, 80}, {210, 20, 390, 80}}},
        {"a button outside the grid starts in the first column",
         at("A", 0) + at("O", 7, 2) + R"(<Button name="U" caption="U"><Grid row="0" column="-1"/></Button>)", "",
         {{10, 20, 390, 80}, {10, 20, 790, 80}, {10, 20, 390, 80}}},
        {"a tight grid keeps the block of buttons together", at("A", 0) + at("B", 1) + at("C", 3),
         R"(tight="1")", {{40, 20, 147, 80}, {147, 20, 254, 80}, {254, 20, 361, 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(places(autoSized(c.buttons, c.grid)), c.places);
    }
}

TEST_F(AutoSizePanelTest, ShowingAHiddenButtonLaysThePanelOutAgain)
{
    CTouchPanelAutoSize& panel = autoSized(at("A", 0) + at("B", 1, 1, false) + at("C", 3));
    // SetVisible alone has to trigger the new layout; Show is not called again.
    byText(panel, L"B").SetVisible(1);
    EXPECT_EQ(places(panel), (std::vector<CRect>{{10, 20, 123, 80}, {143, 20, 256, 80}, {276, 20, 389, 80}}));
    // B now leads although its grid column is 1: columns are renumbered by what is visible, so B
    // and C share the panel as two.
    byText(panel, L"A").SetVisible(0);
    EXPECT_EQ(places(panel), (std::vector<CRect>{{}, {10, 20, 190, 80}, {210, 20, 390, 80}}));
}

TEST_F(AutoSizePanelTest, RadioButtonsFollowTheKnobOfTheirRowAndActThroughTheirActions)
{
    CTouchPanelAutoSize& panel = page<CTouchPanelAutoSize>(
        R"(<Panel name="auto" type="31" groupBy="row" groupByOffset="5"><Rect width="400" height="100"/>)"
        R"(<Grid rows="1" columns="4" button_width="80" button_height="60"/>)"
        R"(<Buttons type="0"><Button name="Gain" check="1"><Grid row="0" column="0"/></Button></Buttons></Panel>)");
    panel.Show(1, true, nullptr, false);
    CTouchButton& gain = byName(panel, L"Gain");
    // Row 0 plus the offset 5 gives group 5, the same number the knob event below carries.
    EXPECT_EQ(gain.GetRadioGroup(), 5);
    PageRecorder sent(panel);
    panel.KnobChangeEvent(5, 1);
    EXPECT_EQ(sent.takeActions().size(), 1u);
}
