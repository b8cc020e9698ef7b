/*
 * Runs the console of the Quarro kind against a simulated serial touch board and looks at both
 * ends: the actions, knob turns, layouts and mouse messages that come out, and the commands the
 * board receives. Keys and encoders travel in the board's poll replies and reach the GUI thread as
 * posted messages, so the tests run the event loop before they look at results. Calls made
 * straight on the console, such as OnKeyCommand, take effect before they return. The tests after
 * the first use start(), which brings the console to the B Mode layout with an empty list of
 * actions.
 */
#include "CommonConsoleBench.h"
#include "ConsoleHostDoubles.h"
#include "ReportDialogAnswer.h"

#include "actions/IActionStateConsumer.h"
#include "commonui/LocalizedText.h"
#include "console/ConsoleReportDlg.h"
#include "console/HalcyrConsole.h"
#include "platform/gui/EnabledPopup.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>
#include <vector>

namespace halcyr_console_test {

using Bytes = std::vector<uint8_t>;

constexpr const wchar_t* kHwOptions = L"System\\HW Options";
constexpr int kFreeze = 17;
constexpr int kToggleMeasurements = 19;
constexpr int kDepthInc = 9;
constexpr int kUpdateGainCurve = 89;
constexpr uint8_t kLedCommand = 33;

const ActionStateInfo kCheck(L"Console Test", ActionStateType(1), L"Freeze");
const ActionStateInfo kEnable(L"Console Test", ActionStateType(3), L"Freeze");
const ActionStateInfo kHighlight(L"Console Test", ActionStateType(4), L"Freeze");

// A window that keeps the mouse buttons it gets, in client coordinates.
class MouseRecorder : public CWnd {
public:
    MouseRecorder() { CreateEx(0, nullptr, L"target", 0, CRect(0, 0, 64, 64), nullptr, 0); }
    ~MouseRecorder() override { DestroyWindow(); }
    std::vector<std::pair<UINT, CPoint>> messages;

protected:
    // Coordinates are read as signed numbers, so a point left of or above this window stays
    // negative. Noted messages still go on to the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
            messages.emplace_back(message, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The poll reply: stamp, five encoder positions, key byte count, key stamp
// and key byte.
Bytes pollReply(uint8_t stamp, uint8_t encoder2, uint8_t keyStamp, uint8_t key)
{
    // 128 is an encoder at rest; just the third one can be moved here. The count 2 covers the key
    // stamp and the key byte.
    return {stamp, 128, 128, encoder2, 128, 128, 2, keyStamp, key};
}

HandledAction app(int action, int parameter = 0)
{
    return {0, action, parameter, 0};
}

HandledAction zone(int action, int parameter = 0)
{
    return {1, action, parameter, 0};
}

// The Quarro console on the LCD and touch board of the FPGA kind, its key
// file in the settings folder.
class HalcyrConsoleTest : public ::testing::Test {
protected:
    HalcyrConsoleTest()
        : bench({L"touch", false, false, 1024, 0, 800, 600})
    {
        SerialSimulatedTouchBoard& board = bench.touchBoard;
        board.setFpgaBoard(true);
        board.setEeprom(0, 203);
        board.setEeprom(256, 7);
        // The FPGA is in flash and its records say where.
        for (const auto& [address, value] : std::vector<std::pair<unsigned, uint8_t>>{
                 {260, 1}, {263, 0}, {261, 0x20}, {262, 0x00}, {269, 0}, {267, 0}, {268, 16}})
            board.setEeprom(address, value);
        board.setPollReply(pollReply(0, 128, 0, 0));
    }
    CHalcyrConsole& start()
    {
        bench.findTouchBoard();
        console = std::make_unique<CHalcyrConsole>();
        EXPECT_TRUE(console->Initialize());
        console->SetInputRestricted(false);
        raiseImagingMode(0);
        EXPECT_EQ(CString(L"B Mode"), bench.current());
        // Actions raised by the start are waited for and then cleared, so that a test sees its own
        // alone.
        bench.actions.settle();
        bench.actions.handled.clear();
        return *console;
    }
    // The key byte as the board reports it in its next poll reply.
    void press(uint8_t key)
    {
        // The board repeats its reply at each poll. A new stamp marks the key as new; without it
        // the reply would pass for the one already handled. The byte is the key's code, plus 0x40
        // while it is pressed: 0x46 is key 6 down.
        bench.touchBoard.setPollReply(pollReply(0, 128, ++keyStamp, key));
        EXPECT_TRUE(polledAgain());
    }
    std::vector<HandledAction> handled() { return bench.actions.settle(); }
    // Waits until the board answered a poll more after now, so that what an
    // earlier reply made is posted.
    bool polledAgain(int times = 2)
    {
        // Command 36 is the poll. After two more requests the console has come back for another
        // following at least one whole answer, so the current reply has been read.
        const int polls = bench.touchBoard.count(36);
        return runQtUntil([&] { return bench.touchBoard.count(36) >= polls + times; }, kConsolePatienceMs);
    }
    std::vector<Bytes> ledCommands() const { return bench.touchBoard.requestData(kLedCommand); }

    CommonConsoleBench bench;
    TestView3D view;
    TestReportOverlay report;
    // Declared after the bench, the view and the report, so it is destroyed before the things it
    // uses.
    std::unique_ptr<CHalcyrConsole> console;
    uint8_t keyStamp = 0;
};

TEST_F(HalcyrConsoleTest, TheQuarroRowMakesARunningHalcyrConsoleAndAMissingKeyFileDropsIt)
{
    const ConsoleFactory::ConsoleRow* row = ConsoleFactory::FindRow(203, false);
    ASSERT_NE(nullptr, row);
    EXPECT_STREQ(L"default_quarro", row->layoutFolder);
    const std::filesystem::path suite = bench.actions.bench.scratch().path() / "Protocols" / "default_quarro";
    std::filesystem::create_directories(suite);
    std::filesystem::copy_file(kvztest::dataFolder() / "console" / "touch" / "suites" / "console-layouts.xml",
                               suite / "layouts.xml");

    CConsole* made = CConsole::GetInstance();
    ASSERT_NE(nullptr, dynamic_cast<CHalcyrConsole*>(made));
    EXPECT_EQ(eConsoleQuarro, utilsOrvena::GetConsoleType());
    EXPECT_EQ(eResolution800x600, made->GetResolution());
    EXPECT_NE(nullptr, made->GetTouchWindow());
    // Default timers, LED pattern 2 and the encoder recentring, then polling.
    EXPECT_EQ(1, bench.touchBoard.count(105));
    EXPECT_EQ((std::vector<Bytes>{{2}}), bench.touchBoard.requestData(112));
    EXPECT_EQ((Bytes{0x85}), bench.touchBoard.requestData(113).at(0));
    EXPECT_TRUE(polledAgain());
    int tgc[8] = {};
    EXPECT_FALSE(made->GetTGC(tgc));
    // A reconnect makes the overlay afresh and sets the board up again.
    const HWND first = made->GetTouchWindow();
    ASSERT_TRUE(made->Initialize());
    EXPECT_NE(first, made->GetTouchWindow());
    EXPECT_EQ(2, bench.touchBoard.count(105));
    // The instance is dropped so that the next GetInstance has to build one; with the settings
    // path on a folder without the key file it returns null.
    CConsole::DestroyInstance();

    kvzPath::setPath(kvzPath::Settings, bench.actions.bench.scratch().path().wstring());
    EXPECT_EQ(nullptr, CConsole::GetInstance());
}

TEST_F(HalcyrConsoleTest, TheKeyFileKeepsCodedKeysAndTheLaterOfTwoWithOneCode)
{
    CHalcyrConsole& halcyr = start();
    std::vector<int> codes;
    for (const auto& [code, entry] : halcyr.Keys())
        codes.push_back(code);
    // Keys without a code are missing from the list, and of the two entries for code 6 the later
    // one stands. An LED of -1 means that the key has none.
    EXPECT_EQ((std::vector<int>{3, 5, 6, 8, 10, 11}), codes);
    EXPECT_EQ("Replacing", halcyr.Keys().at(6)->state->m_name);
    EXPECT_EQ(4, halcyr.Keys().at(8)->led);
    EXPECT_EQ(-1, halcyr.Keys().at(5)->led);

    // Pressed keys of the board: the first action of the key's set, or a push
    // of its knob; a released key and an unknown code do nothing.
    press(0x46);
    ASSERT_TRUE(bench.actions.waitForActions(1));
    press(0x0B);
    press(0x4B);
    press(0x5F);
    press(0x43);
    // Key 3 is the last one sent, so its push of knob 1 shows that the four before it are through.
    // 0x0B is a release and 0x5F is code 31, which no key has; neither adds an action.
    ASSERT_TRUE(runQtUntil([] { return !NotingPage::pushes.empty(); }, kConsolePatienceMs));
    EXPECT_TRUE(polledAgain());
    EXPECT_EQ((std::vector<HandledAction>{{8, 1, 0, 0}, app(kUpdateGainCurve)}), handled());
    EXPECT_EQ((std::vector<int>{1}), NotingPage::pushes);
}

TEST_F(HalcyrConsoleTest, KeysPassPopupsAndKeepTheReportOnlyAsTheirCodeSays)
{
    CHalcyrConsole& halcyr = start();
    bench.actions.params.view3D = &view;
    bench.actions.params.reportOverlay = &report;
    bench.actions.update();
    // A handled key logs two lines, a repeat just its start line, and a key dropped under a popup
    // none. The report stays for codes 10 and 11 pressed, while 0x0B, code 11 released, closes it
    // as other keys do.
    struct Case {
        const char* what;
        bool popup;
        int repeat;
        uint8_t key;
        std::vector<HandledAction> actions;
        int closes;
        std::size_t logLines;
    };
    const std::vector<Case> cases{
        {"a pressed key closes the report", false, 1, 0x45, {app(kToggleMeasurements)}, 1, 2},
        {"code 10 keeps it", false, 1, 0x4A, {zone(kDepthInc, 7)}, 0, 2},
        {"code 11 keeps it", false, 1, 0x4B, {app(kUpdateGainCurve)}, 0, 2},
        {"code 11 released is no longer one", false, 1, 0x0B, {}, 1, 2},
        {"a repeat closes it and does nothing more", false, 2, 0x45, {}, 1, 1},
        {"a release closes it and presses nothing", false, 1, 0x05, {}, 1, 2},
        {"code 8 passes a popup", true, 1, 0x48, {app(kFreeze, 4)}, 1, 2},
        {"other keys are dropped under a popup", true, 1, 0x45, {}, 0, 0},
    };
    RecordingWindow dialog;
    const HWND owner = AfxGetMainWnd()->GetSafeHwnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bench.actions.handled.clear();
        report.closes = 0;
        report.ShowWindow(SW_SHOW);
        if (c.popup)
            platform::gui::setEnabledPopup(owner, {dialog.GetSafeHwnd(), L"Dialog", false});
        const auto lines = LogLineCapture::during([&] { halcyr.OnKeyCommand(c.repeat, c.key); });
        platform::gui::clearEnabledPopup(owner, dialog.GetSafeHwnd());
        EXPECT_EQ(c.actions, bench.actions.handled);
        EXPECT_EQ(c.closes, report.closes);
        EXPECT_EQ(c.logLines, linesWith(lines, L"OnKeyCommand (").size());
        const std::wstring start = L"OnKeyCommand (" + std::to_wstring(c.key) + L") start";
        EXPECT_EQ(c.logLines > 0 ? 1u : 0u, linesWith(lines, start).size());
    }

    // While input is restricted a key is dropped only while the 3-D view
    // exists and is inactive.
    halcyr.SetInputRestricted(true);
    bench.actions.handled.clear();
    // The first call is dropped, since the view exists and is inactive; the second finds it active
    // and the third finds none, which leaves two actions.
    halcyr.OnKeyCommand(1, 0x45);
    view.active = true;
    halcyr.OnKeyCommand(1, 0x45);
    bench.actions.params.view3D = nullptr;
    bench.actions.update();
    halcyr.OnKeyCommand(1, 0x45);
    EXPECT_EQ((std::vector<HandledAction>{app(kToggleMeasurements), app(kToggleMeasurements)}),
              bench.actions.handled);
    bench.actions.params.reportOverlay = nullptr;
    bench.actions.update();
}

TEST_F(HalcyrConsoleTest, EncodersTurnTheLayoutsKnobsAndStaleMessagesAreDropped)
{
    start();
    bench.touchBoard.setPollReply(pollReply(1, 127, 0, 0));
    ASSERT_TRUE(runQtUntil([] { return !NotingPage::knobs.empty(); }, kConsolePatienceMs));
    EXPECT_EQ((std::pair<int, int>{2, 0}), NotingPage::knobs.at(0));

    // Posted, then held on the GUI thread past 2000 ms: gone when handled.
    bench.touchBoard.setPollReply(pollReply(2, 128, ++keyStamp, 0x45));
    // The loop sleeps without running the event loop, so the key message stays in the queue while
    // its age grows past the limit. Two polls make sure that it has been posted before the clock
    // moves.
    const int polls = bench.touchBoard.count(36);
    while (bench.touchBoard.count(36) < polls + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    TestTicks::advance(2001);
    EXPECT_TRUE(handled().empty());
    EXPECT_EQ(1u, NotingPage::knobs.size());
    press(0x45);
    EXPECT_TRUE(bench.actions.waitForActions(1));
    EXPECT_EQ((std::vector<HandledAction>{app(kToggleMeasurements)}), handled());
}

TEST_F(HalcyrConsoleTest, ATouchReportBecomesMouseInputOnTheOverlay)
{
    start();
    MouseRecorder target;
    CTouchOverlay::SetDragee(&target);
    // The board's touch reports reach the console's window and go on to the
    // overlay: a press at the top left corner, then the release.
    bench.touchBoard.sendTouch(1, 0, 255);
    // The board's y counts upwards, so 255 in the press is the top. The release reports 0, 0, yet
    // the button goes up at the point of the press: a release carries no place of its own.
    bench.touchBoard.sendTouch(0, 0, 0);
    ASSERT_TRUE(runQtUntil([&] { return target.messages.size() >= 2; }, kConsolePatienceMs));
    CTouchOverlay::SetDragee(nullptr);
    POINT origin{1024, 0};
    target.ScreenToClient(&origin);
    EXPECT_EQ((std::vector<std::pair<UINT, CPoint>>{{WM_LBUTTONDOWN, CPoint(origin)}, {WM_LBUTTONUP, CPoint(origin)}}),
              target.messages);
}

TEST_F(HalcyrConsoleTest, TheLedsFollowTheKeysActionStatesInOneCommand)
{
    CHalcyrConsole& halcyr = start();
    struct Case {
        int enabled, checked, highlighted;
        Bytes freezeLed;
    };
    // Freeze's LED on channels 4 and 5, low byte first; the gain key's LED
    // (channels 10 and 11) follows no state and shows enabled, not checked.
    const std::vector<Case> cases{
        {0, 1, 1, {0x00, 4, 0x00, 5}},
        {1, 0, 1, {0x80, 4, 0x80, 5}},
        {1, 1, 0, {0x00, 4, 0x80, 5}},
        {1, 0, 0, {0x80, 4, 0x00, 5}},
    };
    // The bytes are pairs of value and channel: enabled alone lights channel 4, checked without
    // highlighted lights 5, highlighted without checked lights both, and a disabled action lights
    // neither.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled * 100 + c.checked * 10 + c.highlighted);
        IActionStateConsumer::ActionStateSignal(kEnable, c.enabled);
        IActionStateConsumer::ActionStateSignal(kCheck, c.checked);
        IActionStateConsumer::ActionStateSignal(kHighlight, c.highlighted);
        // The signals above can send LED commands themselves, so the count is taken after them;
        // RefreshLEDs must then add one command that holds the channels of both keys.
        const std::size_t before = ledCommands().size();
        EXPECT_EQ(1, halcyr.RefreshLEDs());
        const std::vector<Bytes> sent = ledCommands();
        ASSERT_EQ(before + 1, sent.size());
        Bytes expected = c.freezeLed;
        expected.insert(expected.end(), {0x80, 10, 0x00, 11});
        EXPECT_EQ(expected, sent.back());
    }

    // A feedback change refreshes at once, unless the LEDs are held.
    std::size_t before = ledCommands().size();
    IActionStateConsumer::ActionStateSignal(kCheck, 1);
    EXPECT_GT(ledCommands().size(), before);
    EXPECT_EQ((Bytes{0x00, 4, 0x80, 5, 0x80, 10, 0x00, 11}), ledCommands().back());
    EXPECT_EQ(1, halcyr.HoldLEDs());
    before = ledCommands().size();
    IActionStateConsumer::ActionStateSignal(kCheck, 0);
    IActionStateConsumer::ActionStateSignal(kHighlight, 1);
    EXPECT_EQ(before, ledCommands().size());
    // RefreshLEDs sends one command and ends the hold, so the next signal sends again: at least
    // two more than before.
    halcyr.RefreshLEDs();
    IActionStateConsumer::ActionStateSignal(kHighlight, 0);
    EXPECT_GT(ledCommands().size(), before + 1);
    EXPECT_EQ((Bytes{0x80, 4, 0x00, 5, 0x80, 10, 0x00, 11}), ledCommands().back());
}

TEST_F(HalcyrConsoleTest, ImagingStartsOnTheLayoutOfTheFreezeAndThe3DState)
{
    // The suite's layouts with one of each type the imaging start opens.
    const std::filesystem::path layouts(kvzPath::getPath(kvzPath::BaseProtocol, L"layouts.xml"));
    std::ifstream in(layouts);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The same path is written below, so the reader is closed first. The writer is a temporary
    // that closes at the end of its statement, before start() makes the console.
    in.close();
    text.replace(text.find("</Layouts>"), 0,
                 R"(<Layout name="Live" type="16"/><Layout name="Live 3D" type="18"/>)"
                 R"(<Layout name="Frozen" type="10"/><Layout name="Frozen 3D" type="19"/>)");
    std::ofstream(layouts) << text;
    start();
    bench.actions.params.view3D = &view;
    bench.actions.update();
    struct Case {
        bool frozen;
        int state3D;
        const wchar_t* layout;
    };
    for (const Case& c : std::vector<Case>{{false, 0, L"Live"}, {false, 2, L"Live 3D"}, {true, 1, L"Frozen"},
                                           {true, 2, L"Frozen 3D"}}) {
        SCOPED_TRACE(c.frozen * 10 + c.state3D);
        raiseSystemState(7, c.frozen);
        // Freeze and 3-D state have to be in place before state 5 starts imaging, which picks the
        // layout at that moment. State 2 selects a 3-D layout, 0 and 1 the plain one.
        view.state = c.state3D;
        raiseSystemState(5, true);
        EXPECT_EQ(CString(c.layout), bench.current());
    }
    // The view still says 2, but once it is taken away it no longer counts, and the plain frozen
    // layout opens.
    bench.actions.params.view3D = nullptr;
    bench.actions.update();
    raiseSystemState(5, true);
    EXPECT_EQ(CString(L"Frozen"), bench.current());
}

TEST_F(HalcyrConsoleTest, SimulatedKeysMouseButtonsAndTheStatusReport)
{
    CHalcyrConsole& halcyr = start();
    bench.actions.bench.setProfile(kHwOptions, L"SimulateKey", 67);
    bench.actions.bench.setProfile(kHwOptions, L"SimulateKeyMessage", 0);
    bench.actions.bench.setProfile(kHwOptions, L"SimulateKeyLPARAM", 0);
    // System state 15 makes the console play one key from the profile. 72 gives the same action as
    // the board's byte 0x48, while 67 turns knob 2 where the board's 0x43 pushes knob 1.
    raiseSystemState(15, true);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 0}}), NotingPage::knobs);
    bench.actions.bench.setProfile(kHwOptions, L"SimulateKey", 72);
    raiseSystemState(15, true);
    EXPECT_EQ((std::vector<HandledAction>{app(kFreeze, 4)}), handled());
    // Only the Quarro console type simulates keys.
    bench.actions.handled.clear();
    utilsOrvena::SetConsoleType(eConsoleWQZ);
    raiseSystemState(15, true);
    EXPECT_TRUE(handled().empty());
    utilsOrvena::SetConsoleType(eConsoleQuarro);

    // y is in the high word and x in the low one: 20 * 65536 + 10 = 1310730. The three actions
    // carry it; one of the four mouse messages yields none.
    const int point = (20 << 16) | 10;
    halcyr.HandleMouse(WM_LBUTTONDOWN, 0, CPoint(10, 20));
    raiseUserMode(1);
    halcyr.HandleMouse(WM_LBUTTONDOWN, 0, CPoint(10, 20));
    halcyr.HandleMouse(WM_LBUTTONUP, 0, CPoint(10, 20));
    halcyr.HandleMouse(WM_RBUTTONDOWN, 0, CPoint(10, 20));
    EXPECT_EQ((std::vector<HandledAction>{zone(81, point), zone(83, point), app(86, point)}), handled());

    CString text;
    // Set up before ShowStatusReport, because the answer is given while the dialog is open; the
    // cancel closes it so that the call can come back.
    answerReportDialog([&](CConsoleReportDlg& dialog) {
        text = dialog.GetDlgItem(CConsoleReportDlg::kReportId)->GetWindowText();
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    halcyr.ShowStatusReport();
    EXPECT_EQ(GetStr("console.nostatusreport"), text);
}

} // namespace halcyr_console_test
