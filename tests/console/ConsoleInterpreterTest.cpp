/*
 * Posts actions, knob turns and mouse clicks to a console interpreter and compares what the
 * recording handlers, the host window and the review and report windows got. A post only queues a
 * message: its result tells whether it was accepted, and the effect shows once settle() or a wait
 * has run the GUI thread. The fixture shares one parameter block between the bench and the
 * interpreter, so a test changes actions.params and calls update() to alter the surroundings of an
 * interpreter that already exists. The last test goes through ConsoleUtility instead, which
 * creates and holds its own interpreter.
 */
#include "ConsoleActionBench.h"
#include "ConsoleHostDoubles.h"

#include "Reporting/CReportOverlay.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleInterpreter.h"
#include "console/ConsoleUtility.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "studyreview/CStudyreviewWnd.h"

#include <QApplication>
#include <QCursor>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace console_interpreter_test {

constexpr int kFreeze = 17;
constexpr int kToggleMeasurements = 19;
constexpr int kCaptureImage = 25;
constexpr int kCaptureCine = 26;
constexpr int kReport = 28;
constexpr int kCustomPrint = 90;
constexpr int kDepthInc = 9;
constexpr int kVolumeUp = 144;
// Print button 1 prints through the host, button 2 through the console.
constexpr int kHostPrintButton = 1;
constexpr int kConsolePrintButton = 2;

class View3D : public IConsoleView3D {
public:
    bool IsActive() const override { return active; }
    int GetState() const override { return 1; }
    bool active = false;
};

// A review window that keeps the closes it is asked for.
class ReviewWindow : public CStudyreviewWnd {
public:
    ReviewWindow() { CreateEx(0, nullptr, L"review", 0, CRect(0, 0, 32, 32), nullptr, 0); }
    ~ReviewWindow() override { DestroyWindow(); }
    int closes = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Swallowing the message keeps the window alive after a close, so the test can count it
        // and then show the same window again.
        if (message == WM_CLOSE) {
            ++closes;
            return 0;
        }
        return CStudyreviewWnd::WindowProc(message, wParam, lParam);
    }
};

class ConsoleInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view has to be in the parameters before the interpreter is built on them; its active
        // flag can still be switched later through the pointer.
        actions.params.view3D = &view;
        actions.update();
        interpreter = std::make_unique<CConsoleInterpreter>(&CConsole::GetParams());
        ASSERT_NE(nullptr, interpreter->GetSafeHwnd());
    }
    void TearDown() override
    {
        // The interpreter goes first, while the bench and the view it works with still exist.
        // DevMode is global and would otherwise stay on for the next test.
        interpreter.reset();
        utilsOrvena::DevMode = false;
    }
    // The posts to the host's main window of print code 90.
    std::vector<LPARAM> hostPrints() const
    {
        // The lParam carries the parameter of the posted action: 7 for an image capture posted
        // with 7, or the button number for a print.
        std::vector<LPARAM> found;
        for (const auto& r : actions.host.received(WM_APP + 2))
            if (r.wParam == static_cast<WPARAM>(kCustomPrint))
                found.push_back(r.lParam);
        return found;
    }

    TestTicks ticks;
    ConsoleActionBench actions;
    View3D view;
    std::unique_ptr<CConsoleInterpreter> interpreter;
};

// The thread can stay 0 because the comparison of two HandledAction values leaves it out.
HandledAction app(int action, int parameter = 0)
{
    return {0, action, parameter, 0};
}
HandledAction zone(int action, int parameter = 0)
{
    return {1, action, parameter, 0};
}


TEST_F(ConsoleInterpreterTest, OldActionsAreDroppedButPrintsGoToTheHostWhateverTheirAge)
{
    // A new interpreter starts with restricted input, which would refuse most of these posts
    // before their age could matter.
    interpreter->SetInputRestricted(false);
    struct Case {
        const char* what;
        std::function<int()> post;
        uint32_t age;
        std::vector<HandledAction> handled;
    };
    // The ages lie on both sides of the limits: an application action still passes at 1000 ms and
    // is dropped at 1200, a strategy action passes at 2000 and is dropped at 2500.
    const std::vector<Case> cases{
        {"a fresh application action", [&] { return interpreter->PostApplicationAction(kFreeze, 3); }, 1000, {app(kFreeze, 3)}},
        {"an old application action", [&] { return interpreter->PostApplicationAction(kFreeze, 3); }, 1200, {}},
        {"a zone action", [&] { return interpreter->PostZoneAction(kDepthInc, 1, 0); }, 2000, {zone(kDepthInc, 1)}},
        {"an old zone action", [&] { return interpreter->PostZoneAction(kDepthInc, 1, 2); }, 2001, {}},
        {"a strategy action", [&] { return interpreter->PostStrategyAction(1, 2, 0); }, 2000, {{8, 1, 2, 0}}},
        {"an old strategy action", [&] { return interpreter->PostStrategyAction(1, 2, 0); }, 2500, {}},
        {"a console print", [&] { return interpreter->PostApplicationAction(kCustomPrint, kConsolePrintButton); }, 10,
         {app(kCustomPrint, kConsolePrintButton)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actions.handled.clear();
        // Even an action that will be dropped is accepted here with 1. Its age is judged on
        // arrival, so the clock has to move after the post and before settle() runs the queue.
        EXPECT_EQ(1, c.post());
        TestTicks::advance(c.age);
        EXPECT_EQ(c.handled, actions.settle());
    }
    // The equality above ignores the thread, so it is checked separately for the actions left by
    // the last case.
    for (const HandledAction& a : actions.handled)
        EXPECT_EQ(platform::CurrentThreadId(), a.thread);

    actions.handled.clear();
    // An image capture and a print on button 1 both end up at the host as print code 90. The 5000
    // ms that pass do not drop them, and no handler sees them.
    EXPECT_EQ(1, interpreter->PostApplicationAction(kCaptureImage, 7));
    EXPECT_EQ(1, interpreter->PostApplicationAction(kCustomPrint, kHostPrintButton));
    TestTicks::advance(5000);
    EXPECT_TRUE(actions.settle().empty());
    EXPECT_EQ((std::vector<LPARAM>{7, kHostPrintButton}), hostPrints());

    // Without mode variables nothing is posted at all.
    actions.params.modeVariables = nullptr;
    actions.update();
    EXPECT_EQ(0, interpreter->PostApplicationAction(kFreeze, 0));
}

TEST_F(ConsoleInterpreterTest, RestrictedInputPassesOnlyWhatItsStateAllows)
{
    // Restricted from the start.
    EXPECT_EQ(0, interpreter->PostZoneAction(kDepthInc, 0, 0));
    // Strategy actions and Freeze are refused at the post with 0, while action 6 and the two
    // captures are let through.
    EXPECT_EQ(0, interpreter->PostStrategyAction(1, 0, 0));
    EXPECT_EQ(0, interpreter->PostApplicationAction(kFreeze, 0));
    EXPECT_EQ(1, interpreter->PostApplicationAction(6, 0));
    EXPECT_EQ(1, interpreter->PostApplicationAction(kCaptureCine, 0));
    EXPECT_EQ(1, interpreter->PostApplicationAction(kCaptureImage, 0));
    // The image capture is missing from this list because it went to the host, where the next
    // check counts it.
    EXPECT_EQ((std::vector<HandledAction>{app(6), app(kCaptureCine)}), actions.settle());
    EXPECT_EQ(1u, hostPrints().size());

    actions.handled.clear();
    // An active 3-D view opens the way for zone actions and for Freeze, both refused above;
    // strategy actions stay refused.
    view.active = true;
    EXPECT_EQ(1, interpreter->PostZoneAction(kDepthInc, 5, 0));
    // A counted zone action is posted, and dropped on arrival.
    EXPECT_EQ(1, interpreter->PostZoneAction(kDepthInc, 6, 3));
    EXPECT_EQ(0, interpreter->PostStrategyAction(1, 0, 0));
    EXPECT_EQ(1, interpreter->PostApplicationAction(kFreeze, 0));
    EXPECT_EQ((std::vector<HandledAction>{zone(kDepthInc, 5), app(kFreeze)}), actions.settle());
}

TEST_F(ConsoleInterpreterTest, TheReviewWindowIsClosedByThePatientScreenAndHoldsMostActions)
{
    interpreter->SetInputRestricted(false);
    ReviewWindow review;
    actions.params.reviewWnd = &review;
    actions.update();
    // Action 5 is used up by closing the review window, so no handler gets it.
    EXPECT_EQ(1, interpreter->PostApplicationAction(5, 0));
    actions.settle();
    EXPECT_EQ(1, review.closes);
    EXPECT_TRUE(actions.handled.empty());

    // While the review window is visible, the report action and the console print pass, and the
    // measurement toggle between them is held back.
    review.ShowWindow(SW_SHOW);
    interpreter->PostApplicationAction(kReport, 0);
    interpreter->PostApplicationAction(kToggleMeasurements, 0);
    interpreter->PostApplicationAction(kCustomPrint, kConsolePrintButton);
    EXPECT_EQ((std::vector<HandledAction>{app(kReport), app(kCustomPrint, kConsolePrintButton)}), actions.settle());
}

TEST_F(ConsoleInterpreterTest, AnOpenReportIsClosedFirstUnlessItBlocks)
{
    interpreter->SetInputRestricted(false);
    TestReportOverlay report;
    actions.params.reportOverlay = &report;
    actions.update();
    report.ShowWindow(SW_SHOW);
    // Nothing blocks the close here, so the overlay is closed and Freeze still reaches its
    // handler.
    interpreter->PostApplicationAction(kFreeze, 0);
    EXPECT_EQ((std::vector<HandledAction>{app(kFreeze)}), actions.settle());
    EXPECT_EQ(1, report.closes);
    EXPECT_EQ(0, report.IsOpen());

    actions.handled.clear();
    report.ShowWindow(SW_SHOW);
    // With the block set, Freeze is dropped without the overlay being asked to close: the count
    // stays at 1 and the report stays open.
    report.m_closeBlocked = 1;
    interpreter->PostApplicationAction(kFreeze, 0);
    // The report's own actions pass without closing it.
    interpreter->PostApplicationAction(kReport, 0);
    EXPECT_EQ((std::vector<HandledAction>{app(kReport)}), actions.settle());
    EXPECT_EQ(1, report.closes);
    EXPECT_EQ(1, report.IsOpen());

    // A zone action closes it whatever the word says.
    interpreter->PostZoneAction(kDepthInc, 0, 0);
    actions.settle();
    EXPECT_EQ(2, report.closes);
}

TEST_F(ConsoleInterpreterTest, TheVolumeKnobScrollsInDeveloperModeAndKnobsReachTheirSlot)
{
    interpreter->SetInputRestricted(false);
    // Outside developer mode the knob is an ordinary zone action, except that the parameter 33
    // reaches the handler as 0.
    interpreter->PostZoneAction(kVolumeUp, 33, 0);
    EXPECT_EQ((std::vector<HandledAction>{zone(kVolumeUp, 0)}), actions.settle());

    // Adds up the vertical wheel turns it receives, so a single turn can be told from several.
    class WheelTarget : public QWidget {
    public:
        int delta = 0;

    protected:
        void wheelEvent(QWheelEvent* event) override { delta += event->angleDelta().y(); }
    } target;
    target.setGeometry(0, 0, 200, 200);
    target.show();
    // The turn is meant for the widget under the cursor, so the cursor must be over the target
    // before the action is posted.
    QCursor::setPos(target.mapToGlobal(QPoint(50, 50)));
    utilsOrvena::DevMode = true;
    actions.handled.clear();
    interpreter->PostZoneAction(kVolumeUp, 0, 0);
    EXPECT_TRUE(runQtUntil([&] { return target.delta != 0; }));
    // Qt counts a wheel in eighths of a degree, so 120 is one notch of 15 degrees. The action is
    // used up by the scroll and reaches no handler.
    EXPECT_EQ(120, target.delta);
    EXPECT_TRUE(actions.handled.empty());

    // Knob turns: nothing without a slot, then the slot gets kind 0.
    interpreter->PostKnobEvent(2, 0x101);
    // The first turn has to be handled before the slot is connected; otherwise the owner would see
    // three turns instead of two.
    actions.settle();
    struct KnobSlotOwner {
        void turned(int kind, unsigned int knob, long positive) { seen.push_back({kind, int(knob), int(positive)}); }
        std::vector<std::array<int, 3>> seen;
    } owner;
    cSlot<KnobSlotOwner, void, int, unsigned int, long> slot;
    slot.bind(&owner, &KnobSlotOwner::turned);
    interpreter->m_knobSignal.connect(&slot);
    interpreter->PostKnobEvent(2, 0x101);
    interpreter->PostKnobEvent(3, 0);
    actions.settle();
    // The value 0x101 arrives as 1 and the value 0 as 0, after the kind and the knob number.
    EXPECT_EQ((std::vector<std::array<int, 3>>{{0, 2, 1}, {0, 3, 0}}), owner.seen);
    // The slot and its owner are locals that end with this test, before TearDown destroys the
    // interpreter, so the signal must let go of them here.
    interpreter->m_knobSignal.disconnectAll();
}

TEST_F(ConsoleInterpreterTest, PendingActionsDieWithTheWindow)
{
    interpreter->SetInputRestricted(false);
    interpreter->PostApplicationAction(kFreeze, 0);
    interpreter->PostZoneAction(kDepthInc, 0, 0);
    // Both messages are still queued at this point, as nothing has run the GUI thread since the
    // posts.
    interpreter.reset();
    EXPECT_TRUE(actions.settle().empty());
}

TEST(ConsoleUtilityTest, WithoutABoardThereIsNoInterpreterAndTheDevelopmentDriverStandsIn)
{
    ConsoleActionBench actions;
    // With no board and no development setting there is no interpreter, and the static calls
    // answer with 0, -1 or false.
    EXPECT_EQ(nullptr, ConsoleUtility::InitializeConsole());
    EXPECT_EQ(nullptr, ConsoleUtility::GetDriver());
    EXPECT_EQ(0, ConsoleUtility::PostApplicationAction(kFreeze, 0));
    EXPECT_EQ(-1, ConsoleUtility::GetModeID());
    int tgc[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(CConsoleInterpreter::GetTGC(tgc));

    // The setting is read by InitializeConsole, so it has to be in place before the second call.
    actions.bench.setProfile(L"System\\HW Options", L"DevelopmentConsoleDriver", 1);
    CConsoleInterpreter* interpreter = ConsoleUtility::InitializeConsole();
    ASSERT_NE(nullptr, interpreter);
    EXPECT_TRUE(CConsoleInterpreter::GetTGC(tgc));
    EXPECT_EQ(127, tgc[0]);
    EXPECT_EQ(127, tgc[7]);
    interpreter->SetInputRestricted(false);
    CConsoleInterpreter::HandleMouse(WM_RBUTTONDOWN, static_cast<int>(MK_CONTROL), CPoint(10, 20));
    // The first click must be handled before the measuring mode is toggled, so that the toggle
    // cannot change its outcome.
    EXPECT_TRUE(actions.waitForActions(1));
    actions.system.ToggleUserModeMeasurements();
    CConsoleInterpreter::HandleMouse(WM_RBUTTONDOWN, static_cast<int>(MK_CONTROL), CPoint(10, 20));
    CConsoleInterpreter::HandleMouse(WM_RBUTTONDOWN, 0, CPoint(10, 20));
    CConsoleInterpreter::HandleMouse(WM_LBUTTONDOWN, 0, CPoint(1, 2));
    // The click position is packed into one parameter with y in the upper 16 bits: (10, 20) gives
    // 0x14000A and (1, 2) gives 0x20001.
    EXPECT_EQ((std::vector<HandledAction>{app(kToggleMeasurements, 0), zone(82, 0x14000A), app(86, 0x14000A),
                                          zone(81, 0x20001), zone(83, 0x20001)}),
              actions.settle());
    ConsoleUtility::UninitializeConsole();
    EXPECT_EQ(nullptr, ConsoleUtility::GetInterpreter());
}

} // namespace console_interpreter_test
