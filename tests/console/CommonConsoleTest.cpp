/*
 * Runs a CCommonConsole against simulated boards and checks how it answers application signals,
 * touch actions, knob turns and driver requests. The fixture's start method plugs in the boards,
 * initialises the console and clears the actions handled so far. A test then raises a signal or
 * changes a board, and reads the result from the current layout, the visible panels, the handled
 * actions or the board's log. Driver replies and posted actions arrive later, so tests that depend
 * on them settle or wait first. The console type is a program-wide setting that several tests
 * change halfway.
 */
#include "CommonConsoleBench.h"
#include "ConsoleHostDoubles.h"
#include "ReportDialogAnswer.h"

#include "console/CommonConsole.h"
#include "console/ConsoleReportDlg.h"
#include "console/ConsoleUtility.h"
#include "console/StelvoConsole.h"
#include "foundation/KvzTString.h"
#include "platform/ScratchFolder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace common_console_test {

constexpr const wchar_t* kHwOptions = L"System\\HW Options";
// This key makes the driver raise the action kFreeze below.
constexpr uint8_t kFreezeKey = 0x45;
constexpr int kFreeze = 17;

// A focusable widget that keeps the key presses it gets, with their modifiers.
class KeyCatcher : public QWidget {
public:
    // Keys go to the focused widget, and focus needs a shown, active window. Processing the events
    // here completes the activation before the test raises its signal.
    KeyCatcher()
    {
        setFocusPolicy(Qt::StrongFocus);
        resize(40, 40);
        show();
        activateWindow();
        setFocus();
        QCoreApplication::processEvents();
    }
    std::vector<std::pair<int, int>> presses;

protected:
    // Each press is kept as key and modifier flags, so both the order and the held modifiers can
    // be compared.
    void keyPressEvent(QKeyEvent* event) override { presses.emplace_back(event->key(), int(event->modifiers())); }
};

class CommonConsoleTest : public ::testing::Test {
protected:
    // The display is 640 by 480 and starts at x 1024; its size is where the resolution checked in
    // the first test comes from.
    CommonConsoleTest()
        : bench({L"touch", false, false, 1024, 0, 640, 480})
    {
    }
    // The console up on both boards, taking every action.
    CCommonConsole& start()
    {
        // Both boards must be reachable before Initialize, which looks for them.
        bench.plugTechboard();
        bench.findTouchBoard();
        console = std::make_unique<CCommonConsole>();
        EXPECT_TRUE(console->Initialize());
        console->SetInputRestricted(false);
        bench.actions.settle();
        // Actions raised while starting up are settled and dropped, so a test sees just those it
        // caused.
        bench.actions.handled.clear();
        return *console;
    }
    std::vector<HandledAction> handled() { return bench.actions.settle(); }

    // The console is declared last and therefore destroyed first, while the bench and the view it
    // may use are still there.
    CommonConsoleBench bench;
    TestView3D view;
    std::unique_ptr<CCommonConsole> console;
};

// An action of type 1, as it arrives at the handlers from the touch panel.
HandledAction zone(int action, int parameter = 0)
{
    return {1, action, parameter, 0};
}


// The first half makes a Stelvo console straight from its row. The second lets the singleton
// choose by display type, with and without a techboard.
TEST_F(CommonConsoleTest, TheConsoleRowsAreRegisteredAndAConsoleWithoutTechboardIsDropped)
{
    for (int lcdType : {171, 187, 192}) {
        const ConsoleFactory::ConsoleRow* row = ConsoleFactory::FindRow(lcdType, false);
        ASSERT_NE(nullptr, row) << lcdType;
        ASSERT_NE(nullptr, ConsoleFactory::ConsoleMakerFor(*row)) << lcdType;
    }
    EXPECT_STREQ(L"default_wqz", ConsoleFactory::FindRow(187, false)->layoutFolder);
    EXPECT_STREQ(L"default_stelvo", ConsoleFactory::FindRow(192, false)->layoutFolder);
    std::unique_ptr<CCommonConsole> stelvo(
        dynamic_cast<CCommonConsole*>(ConsoleFactory::ConsoleMakerFor(*ConsoleFactory::FindRow(192, false))()));
    // Making the console also sets the program-wide type, which the next check reads.
    EXPECT_NE(nullptr, dynamic_cast<StelvoConsole*>(stelvo.get()));
    EXPECT_EQ(eConsoleStelvo, utilsOrvena::GetConsoleType());
    // Released before the singleton is asked for, so that two consoles do not exist side by side.
    stelvo.reset();

    // The override picks the row for 187, but with no techboard plugged in the console is given
    // up, and neither overlay nor interpreter may remain.
    bench.actions.bench.setProfile(kHwOptions, L"OverrideLcdType", 187);
    EXPECT_EQ(nullptr, CConsole::GetInstance());
    EXPECT_EQ(nullptr, CTouchOverlay::peekInstance());
    EXPECT_EQ(nullptr, ConsoleUtility::GetInterpreter());

    bench.plugTechboard();
    // The same call succeeds once the board is there, so the earlier failure is not remembered.
    CConsole* made = CConsole::GetInstance();
    ASSERT_NE(nullptr, dynamic_cast<CCommonConsole*>(made));
    EXPECT_EQ(nullptr, dynamic_cast<StelvoConsole*>(made));
    EXPECT_NE(nullptr, made->GetTouchWindow());
    EXPECT_NE(nullptr, ConsoleUtility::GetInterpreter());
    EXPECT_EQ(eResolution640x480, made->GetResolution());
    CConsole::DestroyInstance();
    EXPECT_EQ(nullptr, CTouchOverlay::peekInstance());
}

TEST_F(CommonConsoleTest, FreezeAndTheUserModesPickTheModesLayout)
{
    // Without a window only the flags follow.
    {
        // This console is never initialised and has no layouts. Entering mode 1 freezes it,
        // leaving mode 1 does not change the stored mode, and returning to mode 0 does not
        // unfreeze it.
        CCommonConsole bare;
        raiseUserMode(1);
        EXPECT_TRUE(bare.IsFrozen());
        EXPECT_EQ(UserMode(1), bare.GetUserMode());
        raiseUserMode(1, eUserModeLeft);
        EXPECT_EQ(UserMode(1), bare.GetUserMode());
        raiseUserMode(0);
        EXPECT_TRUE(bare.IsFrozen());
        EXPECT_EQ(UserMode(0), bare.GetUserMode());
    }

    bench.actions.params.view3D = &view;
    bench.actions.update();
    start();
    raiseSystemState(7, true);
    EXPECT_EQ(CString(L"B Mode Freeze"), bench.current());
    // Choosing an imaging mode while frozen gives that mode's freeze layout, not its live one.
    raiseImagingMode(0);
    EXPECT_EQ(CString(L"B Mode Freeze"), bench.current());
    EXPECT_TRUE(bench.panelShown(L"Params"));

    raiseUserMode(1);
    EXPECT_EQ(CString(L"Measurements"), bench.current());
    // Back to imaging with the 3-D view not running: the frozen layout again.
    raiseUserMode(0);
    EXPECT_EQ(CString(L"B Mode Freeze"), bench.current());
    EXPECT_TRUE(console->IsFrozen());
    // Ending the freeze brings the live layout back without a new imaging mode being raised.
    raiseSystemState(7, false);
    EXPECT_EQ(CString(L"B Mode"), bench.current());
    EXPECT_FALSE(console->IsFrozen());
    // Every panel shown by a handler was shown under its redraw suspension.
    ASSERT_FALSE(NotingPage::showScopes.empty());
    // A zero here would mean a panel shown outside a redraw scope. The count after the loop proves
    // that the scopes were closed again.
    for (int scopes : NotingPage::showScopes)
        EXPECT_GT(scopes, 0);
    EXPECT_EQ(0, CTouchOverlay::RedrawHelper::ActiveCount());
}

// The numbers are the codes of system states: 8 opens and closes the probes, 6 switched off closes
// the parameters and 11 opens the protocol panel.
TEST_F(CommonConsoleTest, TheSystemStatesOpenTheirPanelsAndLayouts)
{
    start();
    raiseImagingMode(0);
    raiseSystemState(8, true);
    EXPECT_TRUE(bench.panelShown(L"Probes"));
    raiseSystemState(8, false);
    EXPECT_FALSE(bench.panelShown(L"Probes"));

    raiseSystemState(6, false);
    EXPECT_FALSE(bench.panelShown(L"Params"));
    raiseSystemState(11, true);
    EXPECT_TRUE(bench.panelShown(L"Protocol"));

    // The patient window still there: nothing changes.
    raiseSystemState(7, true);
    // The keyboard is opened first so that both effects of state 16, hiding it and returning to
    // the mode's layout, can be seen to happen or not.
    console->ShowKeyboard(true);
    RecordingWindow patient;
    bench.actions.params.patientWnd = patient.GetSafeHwnd();
    bench.actions.update();
    raiseSystemState(16, true);
    EXPECT_EQ(CString(L"B Mode Freeze"), bench.current());
    EXPECT_TRUE(bench.panelShown(L"Keyboard"));
    bench.actions.params.patientWnd = nullptr;
    bench.actions.update();
    // The report layout is opened so that the return to the frozen layout is a visible change;
    // without it the check would pass even if nothing happened.
    console->OpenLayout(L"Report");
    raiseSystemState(16, true);
    EXPECT_EQ(CString(L"B Mode Freeze"), bench.current());
    EXPECT_FALSE(bench.panelShown(L"Keyboard"));

    // The keyboard states act on the Quarro and Stelvo consoles only.
    utilsOrvena::SetConsoleType(eConsoleWQZ);
    for (int code : {12, 17}) {
        raiseSystemState(code, true);
        EXPECT_FALSE(bench.panelShown(L"Keyboard")) << code;
    }
    // The same two codes that did nothing on the WQZ console now show the keyboard when switched
    // on and hide it when switched off.
    utilsOrvena::SetConsoleType(eConsoleQuarro);
    for (int code : {12, 17}) {
        raiseSystemState(code, true);
        EXPECT_TRUE(bench.panelShown(L"Keyboard")) << code;
        raiseSystemState(code, false);
        EXPECT_FALSE(bench.panelShown(L"Keyboard")) << code;
    }
}

TEST_F(CommonConsoleTest, TextInputShowsTheKeyboardAndSendsTheChordToTheFocusedWidget)
{
    start();
    KeyCatcher field;
    // The chord goes to whatever has the focus, so the test stops here if the catcher did not get
    // it.
    ASSERT_EQ(&field, QApplication::focusWidget());
    // On a WQZ console text input shows no keyboard and sends no keys.
    utilsOrvena::SetConsoleType(eConsoleWQZ);
    raiseSystemState(13, true);
    EXPECT_FALSE(bench.panelShown(L"Keyboard"));
    EXPECT_TRUE(field.presses.empty());

    utilsOrvena::SetConsoleType(eConsoleStelvo);
    // Starting from the report layout shows that text input also returns to the mode's layout.
    console->OpenLayout(L"Report");
    raiseSystemState(13, true);
    EXPECT_EQ(CString(L"B Mode"), bench.current());
    EXPECT_TRUE(bench.panelShown(L"Keyboard"));
    // The chord is Shift, Control and S pressed in turn: Shift arrives with no modifier, Control
    // with Shift held, and S with both.
    const int both = int(Qt::ShiftModifier | Qt::ControlModifier);
    // A modifier key's own event does not count it among the held ones.
    EXPECT_EQ((std::vector<std::pair<int, int>>{
                  {Qt::Key_Shift, 0}, {Qt::Key_Control, int(Qt::ShiftModifier)}, {Qt::Key_S, both}}),
              field.presses);
    raiseSystemState(13, false);
    EXPECT_FALSE(bench.panelShown(L"Keyboard"));
}

// Three attempts: no key in the profile, a key but the wrong console type, and finally both right.
// Only the last may produce an action.
TEST_F(CommonConsoleTest, TheSimulatedKeyGoesToTheTechboardDriverOnAWqzConsoleOnly)
{
    start();
    ASSERT_EQ(eConsoleWQZ, utilsOrvena::GetConsoleType());
    raiseSystemState(15, true);
    EXPECT_TRUE(handled().empty());
    // The profile value is 0x100 | 0x45 = 0x145, and the driver turns it into the freeze action.
    bench.actions.bench.setProfile(kHwOptions, L"SimulateWqzKey", 0x100 | kFreezeKey);
    utilsOrvena::SetConsoleType(eConsoleStelvo);
    raiseSystemState(15, true);
    EXPECT_TRUE(handled().empty());
    utilsOrvena::SetConsoleType(eConsoleWQZ);
    raiseSystemState(15, true);
    // The action comes through the driver and not straight from the signal, so the test waits for
    // it before looking at the list.
    ASSERT_TRUE(bench.actions.waitForActions(1));
    EXPECT_EQ(kFreeze, bench.actions.handled[0].action);
    EXPECT_EQ(0, bench.actions.handled[0].type);
}

// State 2 belongs to the patient layout, 3 to the report and 5 to typing. Phase 1 opens the layout
// and phase 2 returns to the imaging mode's.
TEST_F(CommonConsoleTest, TheApplicationStatesSwitchLayoutsOnce)
{
    start();
    raiseImagingMode(0);
    raiseAppState(2, 1);
    EXPECT_EQ(CString(L"Patient"), bench.current());
    EXPECT_TRUE(bench.panelShown(L"Keyboard"));
    raiseAppState(2, 2);
    EXPECT_EQ(CString(L"B Mode"), bench.current());

    // The report closing goes back only from the report's layout.
    raiseAppState(3, 1);
    EXPECT_EQ(CString(L"Report"), bench.current());
    raiseAppState(3, 2);
    EXPECT_EQ(CString(L"B Mode"), bench.current());
    // The second closing finds the mode's layout already open and must leave it there.
    raiseAppState(3, 2);
    EXPECT_EQ(CString(L"B Mode"), bench.current());

    // The keyboard is hidden first, so that its appearance can be put down to the typing state.
    console->ShowKeyboard(false);
    raiseAppState(5, 1);
    EXPECT_EQ(CString(L"Typing"), bench.current());
    EXPECT_TRUE(bench.panelShown(L"Keyboard"));
    // With the typing layout already current, raising the state again does nothing, so a keyboard
    // the user has hidden stays hidden.
    console->ShowKeyboard(false);
    raiseAppState(5, 1);
    EXPECT_FALSE(bench.panelShown(L"Keyboard"));
    raiseAppState(5, 2);
    EXPECT_EQ(CString(L"B Mode"), bench.current());
    raiseAppState(5, 2);
    EXPECT_EQ(CString(L"B Mode"), bench.current());
}

TEST_F(CommonConsoleTest, TouchActionsRunLayoutCommandsAndColourModesRefreshTheLeds)
{
    start();
    raiseImagingMode(0);
    console->OpenLayout(L"Report");
    struct Case {
        ActionInfo info;
        const wchar_t* layout;
    };
    // The cases run in sequence, each starting from the layout the one before left. Parameter -1
    // returns from the report to the current mode, 3 picks a layout by number, and a name wins
    // over the number. The last case has an action the console does not take, so Measurements
    // stays.
    const std::vector<Case> cases{
        {ActionInfo(ActionType(6), 0, -1, L""), L"B Mode"},
        {ActionInfo(ActionType(6), 0, 3, L""), L"Pulsed Wave Doppler Mode"},
        {ActionInfo(ActionType(6), 0, 3, L"Measurements"), L"Measurements"},
        {ActionInfo(ActionType(6), 9, 0, L"Report"), L"Measurements"},
    };
    for (const Case& c : cases) {
        bench.overlay()->GetActionSignal()(c.info);
        EXPECT_EQ(CString(c.layout), bench.current()) << c.info.actionParam;
    }
    // A panel can be given by number or by name: 6 opens the probes, and the name then closes
    // them.
    bench.overlay()->GetActionSignal()(ActionInfo(ActionType(6), 3, 6, L""));
    EXPECT_TRUE(bench.panelShown(L"Probes"));
    bench.overlay()->GetActionSignal()(ActionInfo(ActionType(6), 3, 0, L"Probes"));
    EXPECT_FALSE(bench.panelShown(L"Probes"));
    // Layout commands are carried out by the console itself and do not reach the action handlers.
    EXPECT_TRUE(handled().empty());

    // A refresh sends the driver's LED image again, over what was set by hand.
    const auto sentAfter = [&](int action) {
        // Switching an LED by hand first makes the board differ from the driver's image. Command
        // 33 is then counted before and after the action, and the difference is what the refresh
        // sent.
        LEDCommand off{"Select", 0};
        console->SetLED(&off, 1);
        const int before = bench.techboard.count(33);
        bench.overlay()->GetActionSignal()(ActionInfo(ActionType(1), action, 7, L""));
        // The count is read after settling, since the LED commands go out later than the signal.
        bench.actions.settle();
        return bench.techboard.count(33) - before;
    };
    // Action 50 is the control: it is handled like the others but sends no LEDs, unlike 92 and 93.
    EXPECT_EQ(0, sentAfter(50));
    EXPECT_GT(sentAfter(92), 0);
    EXPECT_GT(sentAfter(93), 0);
    // Refreshing the LEDs does not use up the action: all three still arrive at the handlers, in
    // order.
    EXPECT_EQ((std::vector<HandledAction>{zone(50, 7), zone(92, 7), zone(93, 7)}), bench.actions.handled);
}

TEST_F(CommonConsoleTest, AKnobTurnOnTheTechboardReachesTheLayoutsKnobGroup)
{
    start();
    raiseImagingMode(0);
    ASSERT_EQ(CString(L"B Mode"), bench.current());
    // A copy of the last reply is changed, so the encoder is the one thing that differs. The
    // counter is raised together with it, as part of the same reply.
    DataReply next = bench.reply;
    ++next.encoderCounter;
    next.encoders[1] = 125;
    bench.send(next);
    // The driver reads the board in its own time, so the test runs the event loop until a page has
    // noted a turn.
    ASSERT_TRUE(runQtUntil([] { return !NotingPage::knobs.empty(); }, kConsolePatienceMs));
    // The encoder at index 1 arrives as knob 2, with 0 for the direction.
    EXPECT_EQ((std::pair<int, int>{2, 0}), NotingPage::knobs[0]);
}

TEST_F(CommonConsoleTest, RestoringTheDefaultsWritesTheRegistersAfterAFailedEeprom)
{
    start();
    // With command 43 unanswered the call reports 0, yet the count of register writes must still
    // grow: the failed EEPROM step does not stop the rest.
    bench.touchBoard.setFault(SerialSimulatedTouchBoard::Fault::Silent, 43);
    const std::size_t writes = bench.touchBoard.registerWrites().size();
    EXPECT_EQ(0, console->RestoreDefaults());
    EXPECT_GT(bench.touchBoard.registerWrites().size(), writes);
    bench.touchBoard.setFault(SerialSimulatedTouchBoard::Fault::None, 43);
    EXPECT_EQ(1, console->RestoreDefaults());

    // Written and read back through the console, so the level makes the full trip to the board.
    console->WriteBacklight(77);
    unsigned char level = 0;
    EXPECT_EQ(1, console->ReadBacklight(&level));
    EXPECT_EQ(77, level);
    console->Shutdown();
    // A second shutdown finds nothing left to do and must be harmless.
    console->Shutdown();
    EXPECT_EQ(nullptr, console->GetTouchWindow());
    EXPECT_EQ(nullptr, CTouchOverlay::peekInstance());
    EXPECT_EQ(0, console->HoldLEDs());
    // After the shutdown there is no driver to ask, so the call returns false and leaves the
    // caller's array alone: the 5 is still there.
    int tgc[8] = {5};
    EXPECT_FALSE(console->GetTGC(tgc));
    EXPECT_EQ(5, tgc[0]);
}

TEST_F(CommonConsoleTest, TheStatusReportShowsTheDriversStatusOrThatThereIsNone)
{
    ScratchFolder strings;
    // The table is program-wide, so it is unloaded again at the end of the test.
    KvzTString::loadStringTable(strings
                                    .store("strings.txt", "console.orvenaphrasepluginnotactive=No console driver\n"
                                                          "consolereportdlg.commenttemplate=%s\n")
                                    .wstring());
    kvzPath::setPath(kvzPath::Logs, strings.path().wstring());
    // The answer is set up before the report is shown, because the dialog holds the call until it
    // is closed. The text is copied out first and the dialog then cancelled.
    const auto reported = [](CConsole& shown) {
        std::wstring text;
        answerReportDialog([&](CConsoleReportDlg& dialog) {
            text = dialog.GetDlgItem(CConsoleReportDlg::kReportId)->GetWindowText();
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        shown.ShowStatusReport();
        return text;
    };
    {
        // A console that was never initialised has no driver, so the report falls back to the
        // phrase from the string table.
        CCommonConsole bare;
        EXPECT_EQ(L"No console driver", reported(bare));
    }
    start();
    const std::wstring status = reported(*console);
    EXPECT_NE(std::wstring::npos, status.find(L"Product ID: 3"));
    // Port 4 is where the bench maps the techboard, so the report describes the simulated board.
    EXPECT_NE(std::wstring::npos, status.find(L"COM Port: 4"));
    // The log path points into the test's scratch folder, so it is cleared before that folder goes
    // away.
    kvzPath::setPath(kvzPath::Logs, L"");
    KvzTString::unloadStringTable();
}

} // namespace common_console_test
