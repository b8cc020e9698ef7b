/*
 * Checks the frame of a wizard: a previous and a next button with a step counter between them. A
 * press emits the step signal with 1 for next and 0 for previous; the connected handler may fill
 * two captions, which the page then puts on its buttons, and the handler's result goes back
 * through the signal's combiner. StepHandler plays the host's part. The counter is drawn and not a
 * control, so its test cuts the numbers out of the painted picture.
 */
#include "TouchPageRig.h"

#include "console/TouchPanelQTovix.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr const char* kFramePage = R"(<Panel name="wizard" type="12">
  <Rect width="200" height="40"/><BkColor r="0" g="0" b="96"/>
</Panel>)";
// The same panel at 100 high, so that the counter's three lines of text can be told apart.
constexpr const char* kTallFramePage = R"(<Panel name="wizard" type="12">
  <Rect width="200" height="100"/><BkColor r="0" g="0" b="96"/>
</Panel>)";

// The host's side of the wizard: it records each step and fills the
// captions it was told to.
class StepHandler {
public:
    explicit StepHandler(CTouchPanelQTovix::StepSignal& signal)
    {
        // The signal is given the slot's address, so the handler has to stay in place while it is
        // connected.
        m_slot.bind(this, &StepHandler::step);
        signal.connect(&m_slot);
    }
    std::vector<int> steps;
    std::wstring previousCaption;
    std::wstring nextCaption;
    // The step is added to this, so a result names its direction: 7 for back, 8 for next.
    int result = 7;

private:
    std::int32_t step(std::int32_t next, CString* previous, CString* nextText)
    {
        steps.push_back(next);
        // An empty caption means the page's string is not touched at all.
        if (!previousCaption.empty())
            *previous = CString(previousCaption.c_str());
        if (!nextCaption.empty())
            *nextText = CString(nextCaption.c_str());
        return result + next;
    }
    cSlot<StepHandler, std::int32_t, std::int32_t, CString*, CString*> m_slot;
};

class WizardFramePageTest : public TouchPageRig {
protected:
    WizardFramePageTest()
    {
        // The buttons take their first captions from this table, so it is loaded before a test
        // builds its page.
        KvzTString::loadStringTable(scratch.write("wizard.txt", "touchscreen.panel.qtovix.previousbtn=Back\n"
                                                                "touchscreen.panel.qtovix.nextbtn=Next\n"));
    }
    static LRESULT command(CTouchPanel& page, const CWnd* control)
    {
        return page.SendMessage(WM_COMMAND, 0, reinterpret_cast<LPARAM>(control ? control->GetSafeHwnd() : nullptr));
    }
};

TEST_F(WizardFramePageTest, TheButtonsShareThePanelAroundTheCounter)
{
    CTouchPanelQTovix& frame = page<CTouchPanelQTovix>(kFramePage);
    ASSERT_NE(nullptr, frame.GetPreviousButton());
    ASSERT_NE(nullptr, frame.GetNextButton());
    // Of the 200 across, each button takes 90, which leaves 20 in the middle, from 90 to 110, for
    // the counter.
    EXPECT_EQ(CRect(0, 0, 90, 40), frame.GetPreviousButton()->GetWindowPlacementRect());
    EXPECT_EQ(CRect(110, 0, 200, 40), frame.GetNextButton()->GetWindowPlacementRect());
    EXPECT_EQ(L"Back", frame.GetPreviousButton()->GetWindowText());
    EXPECT_EQ(L"Next", frame.GetNextButton()->GetWindowText());
    EXPECT_TRUE(frame.GetNextButton()->IsButtonVisible());
}

TEST_F(WizardFramePageTest, EveryPressIsOneStepWithTheHandlersCaptions)
{
    CTouchPanelQTovix& frame = page<CTouchPanelQTovix>(kFramePage);
    frame.Show(1, false, nullptr, true);
    PageRecorder sent(frame);
    StepHandler handler(frame.GetStepSignal());
    handler.previousCaption = L"Probe";
    handler.nextCaption = L"Preset";
    click(*frame.GetNextButton());
    EXPECT_EQ(std::vector<int>{1}, handler.steps);
    EXPECT_EQ(L"Probe", frame.GetPreviousButton()->GetWindowText());
    EXPECT_EQ(L"Preset", frame.GetNextButton()->GetWindowText());

    // A caption the handler leaves empty blanks its button.
    handler.nextCaption.clear();
    click(*frame.GetPreviousButton());
    EXPECT_EQ(L"Probe", frame.GetPreviousButton()->GetWindowText());
    // Each step starts with empty strings, so the "Preset" of the step before is not kept.
    EXPECT_EQ(L"", frame.GetNextButton()->GetWindowText());

    // The emission's result comes back: the host folds its handlers'
    // results with a combiner of its own.
    frame.GetStepSignal().m_combiner = [](std::int32_t* folded, std::int32_t one) {
        *folded = one;
        return true;
    };
    EXPECT_EQ(7, command(frame, &host)) << "any other control steps back";
    EXPECT_EQ(8, command(frame, frame.GetNextButton()));
    // Two clicks and two commands: next, previous, the host's window taken as previous, next.
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1}), handler.steps);
    EXPECT_TRUE(sent.actions.empty()) << "the frame's buttons send no actions";
    EXPECT_TRUE(sent.updates.empty());
}

TEST_F(WizardFramePageTest, BeforeItsButtonsExistAStepStillReachesTheHandler)
{
    // The frame is made directly and not through page(), so it has no buttons. The handler still
    // returns a caption, which then has no button to go to.
    CTouchPanelQTovix frame;
    StepHandler handler(frame.GetStepSignal());
    handler.nextCaption = L"Preset";
    EXPECT_EQ(0, frame.StepNext(true)) << "the default combiner keeps the signal's own result";
    EXPECT_EQ(0, frame.StepNext(false));
    EXPECT_EQ((std::vector<int>{1, 0}), handler.steps);
}

TEST_F(WizardFramePageTest, TheCounterShowsTheSecondNumberAboveTheDash)
{
    CTouchPanelQTovix& frame = page<CTouchPanelQTovix>(kTallFramePage);
    frame.Show(1, false, nullptr, true);
    // The gap between the buttons, clear of their shaded edges, cut into
    // the bands of rows that hold text.
    const auto bands = [](const QImage& picture) {
        // The gap spans 90 to 110; columns 93 to 106 keep 3 or more clear of each button.
        const QImage gap = picture.copy(93, 0, 14, picture.height());
        std::vector<QImage> found;
        int start = -1;
        // The loop runs one row past the picture. No pixel is read there, so lit stays false and a
        // band that reaches the bottom edge is still closed.
        for (int y = 0; y <= gap.height(); ++y) {
            bool lit = false;
            for (int x = 0; y < gap.height() && x < gap.width(); ++x)
                lit = lit || qRed(gap.pixel(x, y)) > 40; // the plate is dark blue, the text light
            if (lit && start < 0)
                start = y;
            if (!lit && start >= 0) {
                // The band's shape: its clearly lit pixels.
                QImage shape(gap.width(), y - start, QImage::Format_Mono);
                // Every pixel has to be set, as a new QImage holds undefined data. The limit of
                // 128 is above the 40 that finds the rows, so faint edge pixels do not count
                // towards the shape.
                for (int row = start; row < y; ++row)
                    for (int x = 0; x < gap.width(); ++x)
                        shape.setPixel(x, row - start, qRed(gap.pixel(x, row)) > 128 ? 1 : 0);
                found.push_back(shape);
                start = -1;
            }
        }
        return found;
    };
    // The numbers show from the next paint on.
    const auto painted = [&frame] {
        frame.RedrawWindow();
        return frame.widget()->grab().toImage();
    };
    frame.SetStep(5, 2);
    const std::vector<QImage> first = bands(painted());
    // With the numbers swapped, each shape has to turn up again on the other side of the dash, so
    // the test needs no stored picture of a digit.
    frame.SetStep(2, 5);
    const std::vector<QImage> second = bands(painted());
    ASSERT_EQ(3u, first.size()) << "a number, the dash, a number";
    ASSERT_EQ(3u, second.size());
    // If both numbers had the same shape, the crosswise comparisons below would prove nothing.
    EXPECT_NE(first[0], first[2]);
    EXPECT_EQ(first[0], second[2]) << "2 above the dash";
    EXPECT_EQ(first[2], second[0]) << "5 below it";
    EXPECT_EQ(first[1], second[1]);
}

} // namespace
