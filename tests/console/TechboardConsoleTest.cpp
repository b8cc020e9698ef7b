/*
 * Runs the serial console driver against a simulated techboard and checks the actions, log lines,
 * LED patterns and settings that result. A test changes the board's data reply, the driver's
 * polling thread fetches it with command 36, and the resulting actions are recorded on the GUI
 * thread. A changed sequence number or counter marks the new data in a reply. Most tests call
 * start() first, then send or press, then wait for actions or call settled() before counting them.
 * Key repeats follow a test clock that the tests move by hand, except in the shutdown test.
 */
#include "ConsoleActionBench.h"
#include "TechboardDataReply.h"
#include "sysutil/LogLineCapture.h"

#include "actions/IActionStateConsumer.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleInterpreter.h"
#include "console/ConsoleUtility.h"
#include "console/TovixSerialDriver.h"
#include "platform/gui/EnabledPopup.h"
#include "simulators/SerialSimulatedTechboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace techboard_console_test {

using Bytes = std::vector<uint8_t>;
constexpr const wchar_t* kRevisions = L"System\\Revisions";
constexpr const wchar_t* kHwOptions = L"System\\HW Options";
constexpr int kBoardPort = 4;
// The fixture's WQZ board has two encoders: its data reply is 15 bytes.
constexpr uint8_t kFreezeKey = 0x45;
// The key bytes here carry bit 0x40, which marks a press; the same byte without it, such as 0x06
// for this key, is the release.
constexpr uint8_t kIncreaseDepthKey = 0x46;
constexpr uint8_t kDeleteMeasurementKey = 0x47;
constexpr uint8_t kDownKey = 0x48;
constexpr uint8_t kPopupDeleteKey = 0x4D;
constexpr int kFreeze = 17;
constexpr int kDepthInc = 9;
constexpr int kDepthDec = 10;
constexpr int kMmtDelete = 73;
constexpr int kUpdateGainCurve = 89;

class TechboardConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        board.setSection(3);
        board.setFpgaLoaded(true);
        // Byte 0 is what the status report prints as the firmware version, and byte 14 is the
        // product id from which the model is chosen.
        board.setEeprom(0, 7);
        board.setEeprom(4, 9);
        board.setEeprom(14, 0);
        board.setDataReply(reply.bytes());
        actions.bench.mapPort(kBoardPort, board.slavePath());
        // While this handle is null, keys post their actions; once it is set, a key only lights
        // its LED and raises the tutorial signal.
        utilsOrvena::m_hwndTutorial = nullptr;
    }
    void TearDown() override
    {
        // Comes first because the polling thread still uses the board and the tutorial handle.
        // After the shutdown test this is a second call, with no interpreter left.
        ConsoleUtility::UninitializeConsole();
        utilsOrvena::m_hwndTutorial = nullptr;
        utilsOrvena::SetConsoleType(eConsoleUnknown);
    }
    // The console up on the board, taking every action.
    CTovixSerialDriver& start()
    {
        CConsoleInterpreter* interpreter = ConsoleUtility::InitializeConsole();
        EXPECT_NE(nullptr, interpreter);
        if (interpreter)
            interpreter->SetInputRestricted(false);
        auto* driver = dynamic_cast<CTovixSerialDriver*>(ConsoleUtility::GetDriver());
        EXPECT_NE(nullptr, driver);
        // The first replies' sliders run their control: the test starts after that.
        polls();
        actions.settle();
        actions.handled.clear();
        return *driver;
    }
    void send(const DataReply& next)
    {
        // Remembered so that the next press() counts on from this sequence number; a repeated
        // number would not be a new event.
        reply = next;
        board.setDataReply(reply.bytes());
    }
    // A key event: a new sequence number with one key pair.
    void press(uint8_t key)
    {
        DataReply next = reply;
        next.keyBytes = 2;
        // The byte wraps from 255 to 0, which still differs from the number before it.
        ++next.sequence;
        next.key = key;
        send(next);
    }
    // Waits until the driver polled the board a few more times.
    void polls(int count = 3)
    {
        // Command 36 is the data request. Several polls are awaited because one already under way
        // may still carry the previous reply.
        const int seen = board.count(36);
        EXPECT_TRUE(eventually([&] { return board.count(36) >= seen + count; }));
    }
    std::vector<HandledAction> settled()
    {
        // The order matters: the polling thread must first have read the reply and posted its
        // actions before the GUI side can drain them. The result holds everything since handled
        // was last cleared, not just the new actions.
        polls();
        return actions.settle();
    }

    TestTicks ticks;
    ConsoleActionBench actions;
    SerialSimulatedTechboard board{1, 2, 3};
    DataReply reply;
};

HandledAction app(int action, int parameter = 0)
{
    return {0, action, parameter, 0};
}
HandledAction zone(int action, int parameter = 0)
{
    return {1, action, parameter, 0};
}


TEST_F(TechboardConsoleTest, TheModelComesFromTheProductIdAndTheReloadFlagFromTheOutcome)
{
    struct Case {
        uint8_t productId;
        bool jxb;
        EConsoleType model;
        const wchar_t* line;
    };
    // Id 170 appears twice: the constructor's flag overrides it and gives JXB instead of Velmora.
    for (const Case& c : std::vector<Case>{{170, false, eConsoleVelmora, L"Detected Velmora Console"},
                                           {3, false, eConsoleWQZ, L"Detected WQZ Console"},
                                           {170, true, eConsoleJXB, L"Detected JXB Console"}}) {
        SCOPED_TRACE(static_cast<int>(c.productId));
        board.setEeprom(14, c.productId);
        // Created afresh in each pass, so the previous driver has gone and released the port
        // before this one connects.
        CTovixSerialDriver driver(c.jxb);
        int connected = 0;
        const auto lines = LogLineCapture::during([&] { connected = driver.Connect(); });
        EXPECT_EQ(1, connected);
        EXPECT_EQ(1u, linesWith(lines, c.line).size());
        EXPECT_EQ(c.model, utilsOrvena::GetConsoleType());
        // The default of 7 tells a written 0 from a missing entry; the later check for 1 uses 0 in
        // the same way.
        EXPECT_EQ(0, actions.bench.profile(kRevisions, L"ForceTechboardReload_Tovix", 7));
        EXPECT_EQ(kBoardPort, actions.bench.profile(kHwOptions, L"ConsoleSerialPort_Tovix", 0));
        EXPECT_EQ(CTovixSerialDriver::kRunning, driver.GetPollingThreadState());
        // Starting while the thread already runs still reports success.
        EXPECT_EQ(1, driver.StartPolling());
    }
    // The board's start-up sequence and, when the driver goes, its last two patterns.
    const Bytes patterns = board.ledPatterns();
    // Nine entries keep the seven checked at the front and the two at the end from overlapping.
    ASSERT_GE(patterns.size(), 9u);
    EXPECT_EQ((Bytes{4, 2, 0, 3, 0, 1, 0}), Bytes(patterns.begin(), patterns.begin() + 7));
    EXPECT_EQ((Bytes{0, 5}), Bytes(patterns.end() - 2, patterns.end()));

    // A board whose FPGA never reports loaded: no polling, and the next start reloads.
    board.setFault(SerialSimulatedTechboard::Fault::Silent, 44);
    CTovixSerialDriver driver(false);
    // Starts at 1 so that the 0 below can only come from Connect().
    int connected = 1;
    const auto lines = LogLineCapture::during([&] { connected = driver.Connect(); });
    EXPECT_EQ(0, connected);
    EXPECT_EQ(1, actions.bench.profile(kRevisions, L"ForceTechboardReload_Tovix", 0));
}

TEST_F(TechboardConsoleTest, TheSearchTriesTheSavedPortThenTwoPassesAndAForcedPortAlone)
{
    // Cuts the port out of each log line, from "COM" up to the next space. When no space follows,
    // the length is clamped and the rest of the line is taken.
    const auto tried = [](const std::vector<std::wstring>& lines) {
        std::vector<std::wstring> ports;
        for (const std::wstring& line : linesWith(lines, L"Attempting to open COM")) {
            const std::size_t at = line.find(L"COM");
            ports.push_back(line.substr(at, line.find(L' ', at) - at));
        }
        return ports;
    };
    actions.bench.mapPort(kBoardPort, "");
    CTovixSerialDriver driver(false);
    auto lines = LogLineCapture::during([&] { EXPECT_EQ(0, driver.Open()); });
    EXPECT_EQ(1u, linesWith(lines, L"Could not locate a serial console on the first pass.").size());
    // A pass is COM0 followed by COM1 to COM20, 21 attempts, so the two passes log 42.
    std::vector<std::wstring> pass{L"COM0"};
    for (int port = 1; port <= 20; ++port)
        pass.push_back(L"COM" + std::to_wstring(port));
    std::vector<std::wstring> both = pass;
    both.insert(both.end(), pass.begin(), pass.end());
    EXPECT_EQ(both, tried(lines));

    actions.bench.mapPort(7, board.slavePath());
    // With a saved port that answers, the search ends at its first attempt.
    actions.bench.setProfile(kHwOptions, L"ConsoleSerialPort_Tovix", 7);
    lines = LogLineCapture::during([&] { EXPECT_EQ(1, driver.Open()); });
    EXPECT_EQ((std::vector<std::wstring>{L"COM7"}), tried(lines));
    // An open driver refuses a second Open(); it has to be closed before the Connect() below can
    // move to another port.
    EXPECT_EQ(0, driver.Open());
    driver.Close();

    // A forced port is opened even when its device does not answer, and nothing else is tried.
    actions.bench.setProfile(kRevisions, L"ForceTechboardPort_Tovix", 9);
    actions.bench.mapPort(9, board.slavePath());
    // Command 39 asks for the board's section, the question by which an opened port is normally
    // accepted.
    board.setFault(SerialSimulatedTechboard::Fault::Silent, 39);
    lines = LogLineCapture::during([&] { driver.Connect(); });
    // COM7 is still saved and mapped, so a single attempt on COM9 shows that the forced port goes
    // before the saved one.
    EXPECT_EQ((std::vector<std::wstring>{L"COM9"}), tried(lines));
    EXPECT_EQ(1u, linesWith(lines, L"Forcing detection of serial console on COM9").size());
}

TEST_F(TechboardConsoleTest, AKeyOnTheBoardReachesItsHandlerOnTheGuiThreadOnce)
{
    start();
    press(kFreezeKey);
    ASSERT_TRUE(actions.waitForActions(1));
    EXPECT_EQ(app(kFreeze, 4), actions.handled[0]);
    EXPECT_EQ(platform::CurrentThreadId(), actions.handled[0].thread);

    // Garbage before every reply, a silent stretch and an LED send between
    // keys: each key still comes once.
    board.setGarbageBeforeReplies(true);
    press(kDownKey);
    ASSERT_TRUE(actions.waitForActions(2));
    board.setGarbageBeforeReplies(false);
    board.setFault(SerialSimulatedTechboard::Fault::Silent, 36);
    press(kFreezeKey);
    // The board counts requests, not answers, so this returns even while it is silent and proves
    // that the press went unanswered for a while.
    polls(2);
    board.setFault(SerialSimulatedTechboard::Fault::None, 36);
    ASSERT_TRUE(actions.waitForActions(3));
    LEDCommand led{"Freeze", 3};
    EXPECT_EQ(1, ConsoleUtility::SetLED(&led, 1));
    // A count byte far beyond the reply: only the pair inside it is read.
    DataReply wild = reply;
    wild.keyBytes = 200;
    ++wild.sequence;
    wild.key = kIncreaseDepthKey;
    std::vector<std::wstring> lines;
    // A failed ASSERT leaves just this lambda; the checks after it still run.
    lines = LogLineCapture::during([&] {
        send(wild);
        ASSERT_TRUE(actions.waitForActions(4));
        polls();
    });
    EXPECT_EQ((std::vector<HandledAction>{app(kFreeze, 4), zone(kDepthDec), app(kFreeze, 4), zone(kDepthInc, 7)}),
              actions.settle());
    // Reading past the one real pair would look up stray bytes as keys and log this line.
    EXPECT_TRUE(linesWith(lines, L"No map exists for key").empty());
    // The delete-key control without a pop-up open posts its action; with
    // one open it gives the focus widget the Delete key instead.
    press(kPopupDeleteKey);
    ASSERT_TRUE(actions.waitForActions(5));
    // The action equals the freeze key's, so only its place as the fifth tells it apart.
    EXPECT_EQ(app(kFreeze, 4), actions.handled[4]);

    class KeyTarget : public QWidget {
    public:
        int deletes = 0;

    protected:
        void keyPressEvent(QKeyEvent* event) override { deletes += event->key() == Qt::Key_Delete ? 1 : 0; }
    } target;
    // The Delete key goes to the application's focus widget, so the target must accept focus, be
    // visible and sit in the active window before the key is pressed.
    target.setFocusPolicy(Qt::StrongFocus);
    target.show();
    QApplication::setActiveWindow(&target);
    target.setFocus();
    ASSERT_TRUE(runQtUntil([&] { return QApplication::focusWidget() == &target; }));
    RecordingWindow popup;
    platform::gui::setEnabledPopup(actions.host.GetSafeHwnd(), {popup.GetSafeHwnd(), L"#32770", false});
    press(kPopupDeleteKey);
    EXPECT_TRUE(runQtUntil([&] { return target.deletes == 1; }, kConsolePatienceMs));
    // Still five: the key went to the widget and posted no action.
    EXPECT_EQ(5u, settled().size());
    // Unregistered before the local pop-up window is destroyed, so that the host does not keep its
    // handle.
    platform::gui::clearEnabledPopup(actions.host.GetSafeHwnd(), popup.GetSafeHwnd());
}

TEST_F(TechboardConsoleTest, AHeldKeyRepeatsAfterHalfASecondThenEvery50Milliseconds)
{
    start();
    // Set before the press, so that the delay counts from exactly 10000.
    TestTicks::set(10000);
    press(kIncreaseDepthKey);
    ASSERT_TRUE(actions.waitForActions(1));
    struct Step {
        uint32_t at;
        std::size_t events;
    };
    // The steps sit on a threshold or one millisecond before it: the first repeat is due at 500,
    // the next at 550 and 600. The counts include the press itself.
    for (const Step& step : {Step{499, 1}, Step{500, 2}, Step{549, 2}, Step{550, 3}, Step{600, 4}}) {
        SCOPED_TRACE(step.at);
        TestTicks::set(10000 + step.at);
        // Waits where a new event is due; settled() below then shows that no further one came.
        if (step.events > actions.handled.size()) {
            ASSERT_TRUE(actions.waitForActions(step.events));
        }
        EXPECT_EQ(step.events, settled().size());
    }
    // A new sequence without key bytes posts nothing and only restarts the delay.
    DataReply empty = reply;
    empty.keyBytes = 0;
    ++empty.sequence;
    send(empty);
    polls();
    // The empty reply arrived at 10600, so only 400 ms have passed since the delay restarted.
    // Without the restart, repeats would have been due from 10650 on.
    TestTicks::set(10000 + 1000);
    EXPECT_EQ(4u, settled().size());
    // A release stops the repeat.
    press(kIncreaseDepthKey & ~0x40);
    // The release must have been read before the clock jumps, or the driver would see two more
    // seconds of a held key.
    polls();
    TestTicks::set(10000 + 3000);
    EXPECT_EQ(4u, settled().size());
    for (const HandledAction& a : actions.handled)
        EXPECT_EQ(zone(kDepthInc, 7), a);

    // Other keys act on their first event only, the measurement delete on its repeats too.
    actions.handled.clear();
    TestTicks::set(20000);
    press(kFreezeKey);
    ASSERT_TRUE(actions.waitForActions(1));
    // 600 ms is past the repeat delay, yet the freeze key stays at one action.
    TestTicks::set(20600);
    EXPECT_EQ(1u, settled().size());
    press(kDeleteMeasurementKey);
    ASSERT_TRUE(actions.waitForActions(2));
    // Again 600 ms after the press; this repeat carries parameter 1 where the first event carried
    // 0.
    TestTicks::set(21200);
    ASSERT_TRUE(actions.waitForActions(3));
    EXPECT_EQ((std::vector<HandledAction>{app(kFreeze, 4), zone(kMmtDelete), zone(kMmtDelete, 1)}),
              std::vector<HandledAction>(actions.handled.begin(), actions.handled.begin() + 3));
}

TEST_F(TechboardConsoleTest, AStuckKeyIsReportedAtItsThreeHundredthEvent)
{
    // Nothing is connected here: the maps are loaded by hand and the key handler is called
    // directly with the event's number.
    CTovixSerialDriver driver(false);
    driver.LoadConsoleMaps(eConsoleWQZ, true);
    // The line is logged at exactly 300, so a key that stays stuck does not fill the log.
    for (unsigned repeat : {299u, 300u, 301u}) {
        const auto lines = LogLineCapture::during([&] { driver.OnKEYDataChange(repeat, kFreezeKey); });
        EXPECT_EQ(repeat == 300 ? 1u : 0u, linesWith(lines, L"The button for Freeze appears to be stuck").size());
    }
    const auto lines = LogLineCapture::during([&] { driver.OnKEYDataChange(1, 0x7F); });
    EXPECT_EQ(1u, linesWith(lines, L"No map exists for key with hex value 0x7F").size());
}

TEST_F(TechboardConsoleTest, EncodersStepTheirZoneActionAndTheSlidersRunTheirControl)
{
    CTovixSerialDriver& driver = start();
    // Taken after start(), so that resets sent while connecting do not count.
    const int resets = board.count(113);
    DataReply next = reply;
    ++next.encoderCounter;
    // Encoders rest at 128. 131 lies above it and gives one increase, not three; 126 then gives
    // one decrease.
    next.encoders[0] = 131;
    send(next);
    ASSERT_TRUE(actions.waitForActions(1));
    ++next.encoderCounter;
    next.encoders[0] = 126;
    send(next);
    ASSERT_TRUE(actions.waitForActions(2));
    // 201 is handled, then every encoder starts again at 128.
    ++next.encoderCounter;
    next.encoders[0] = 201;
    send(next);
    ASSERT_TRUE(actions.waitForActions(3));
    EXPECT_TRUE(eventually([&] { return board.count(113) == resets + 1; }));
    ++next.encoderCounter;
    // Above the restarted 128 this is an increase; measured from the old 201 it would have been a
    // decrease.
    next.encoders[0] = 130;
    send(next);
    ASSERT_TRUE(actions.waitForActions(4));
    EXPECT_EQ((std::vector<HandledAction>{zone(kDepthInc), zone(kDepthDec), zone(kDepthInc), zone(kDepthInc)}),
              settled());

    // New sliders without a new counter are not taken; a new counter takes all eight.
    actions.handled.clear();
    next.tgc = {1, 2, 3, 4, 5, 6, 7, 8};
    send(next);
    // Makes sure the driver has read the reply, so that the 0 below means the sliders were ignored
    // and not merely late.
    polls();
    unsigned char tgc[8] = {};
    driver.GetTGC(tgc);
    EXPECT_EQ(0, tgc[7]);
    ++next.tgcCounter;
    send(next);
    ASSERT_TRUE(actions.waitForActions(1));
    EXPECT_EQ((std::vector<HandledAction>{app(kUpdateGainCurve)}), settled());
    int values[8] = {};
    // Unlike the driver's own getter, this one goes through the interpreter and fills ints.
    EXPECT_TRUE(CConsoleInterpreter::GetTGC(values));
    EXPECT_EQ(8, values[7]);
    EXPECT_EQ(1, values[0]);
}

TEST_F(TechboardConsoleTest, TheKnobEncoderTurnsItsKnobAndTheTutorialOnlyLightsTheKey)
{
    CTovixSerialDriver& driver = start();
    struct KnobOwner {
        void turned(int kind, unsigned int knob, long positive) { seen.push_back({kind, int(knob), int(positive)}); }
        std::vector<std::array<int, 3>> seen;
    } owner;
    cSlot<KnobOwner, void, int, unsigned int, long> slot;
    slot.bind(&owner, &KnobOwner::turned);
    // The interpreter exists only after start(), so the slot cannot be connected earlier.
    ConsoleUtility::GetInterpreter()->m_knobSignal.connect(&slot);
    DataReply next = reply;
    ++next.encoderCounter;
    // The second encoder drives a knob instead of a zone action. 125 is below 128, so the last
    // value reported is 0, for a negative turn.
    next.encoders[1] = 125;
    send(next);
    EXPECT_TRUE(runQtUntil([&] { return !owner.seen.empty(); }, kConsolePatienceMs));
    EXPECT_EQ((std::vector<std::array<int, 3>>{{0, 2, 0}}), owner.seen);
    // The slot and its owner are locals and must not stay connected when the test ends.
    ConsoleUtility::GetInterpreter()->m_knobSignal.disconnectAll();

    // The signal comes on the polling thread.
    struct TutorialListener {
        void key(const std::wstring& name, const std::wstring&)
        {
            // The polling thread appends while the test thread reads through count(), so both take
            // the lock.
            std::lock_guard<std::mutex> guard(lock);
            names.push_back(name);
        }
        std::size_t count()
        {
            std::lock_guard<std::mutex> guard(lock);
            return names.size();
        }
        std::mutex lock;
        std::vector<std::wstring> names;
    } listener;
    cSlot<TutorialListener, void, const std::wstring&, const std::wstring&> tutorialSlot;
    tutorialSlot.bind(&listener, &TutorialListener::key);
    CTovixSerialDriver::m_consoleKeySignal.connect(&tutorialSlot);
    // The host sets the flag while the board's polling thread waits.
    driver.SuspendPolling();
    utilsOrvena::m_hwndTutorial = actions.host.GetSafeHwnd();
    driver.ResumePolling();
    actions.handled.clear();
    // Taken before the press, so that the check below can show that the key sent exactly one
    // pattern.
    const std::size_t patterns = board.ledPatterns().size();
    press(kFreezeKey);
    EXPECT_TRUE(eventually([&] { return listener.count() == 1 && board.leds()[41] == 0x80; }));
    EXPECT_TRUE(settled().empty());
    EXPECT_EQ(patterns + 1, board.ledPatterns().size());
    const auto leds = board.leds();
    EXPECT_EQ(0x80, leds[21]);
    EXPECT_EQ(0, leds[20]);
    EXPECT_EQ(0, leds[30]);
    // The signal is static and outlives the driver, so the local listener has to be disconnected.
    // Polling is suspended meanwhile so that no key is being signalled.
    driver.SuspendPolling();
    CTovixSerialDriver::m_consoleKeySignal.disconnectAll();
    driver.ResumePolling();
}

TEST_F(TechboardConsoleTest, TheStatusReportFillsWhatItIsGivenAndPollingStartsOnce)
{
    CTovixSerialDriver& driver = start();
    // Without a buffer the call returns the length of the text, not counting the terminator; the
    // full buffer below is therefore one longer.
    const UINT length = driver.GetStatus(nullptr, 0);
    EXPECT_GT(length, 100u);
    // Filled beforehand so that the terminator is seen to be written. A buffer of one has no room
    // for text, hence the 0.
    wchar_t one[1] = {L'#'};
    EXPECT_EQ(0u, driver.GetStatus(one, 1));
    EXPECT_EQ(L'\0', one[0]);
    std::vector<wchar_t> all(length + 1);
    EXPECT_EQ(length, driver.GetStatus(all.data(), length + 1));
    const std::wstring text(all.data());
    EXPECT_NE(std::wstring::npos, text.find(L"Polling Thread Status: Active\r\n"));
    EXPECT_NE(std::wstring::npos, text.find(L"Program State: Application Section (FPGA)\r\nCOM Port: 4\r\n"));
    EXPECT_NE(std::wstring::npos, text.find(L"\tFirmware Version: 7\r\n"));
    EXPECT_NE(std::wstring::npos, text.find(L"Last 10 Commands:\r\n1. "));
    EXPECT_EQ(std::wstring::npos, text.find(L"\n\n"));
    EXPECT_EQ(1, driver.StartPolling());
    EXPECT_EQ(CTovixSerialDriver::kRunning, driver.GetPollingThreadState());
    driver.ClosePolling();
    EXPECT_EQ(CTovixSerialDriver::kNoThread, driver.GetPollingThreadState());
    // Closing again, with no thread left, must simply return.
    driver.ClosePolling();
}

TEST_F(TechboardConsoleTest, ShuttingDownEndsThePollingBeforeTheWindowGoes)
{
    start();
    // Real time: a held key posts a repeat every 50 ms while the console goes.
    TickCount::SetSource(nullptr);
    press(kIncreaseDepthKey);
    // The press and two repeats, so the key is really repeating when the console is taken down.
    ASSERT_TRUE(actions.waitForActions(3));
    ConsoleUtility::UninitializeConsole();
    EXPECT_EQ(nullptr, ConsoleUtility::GetInterpreter());
    // Read after the shutdown; a thread that had survived would raise the count while settle()
    // runs the queue.
    const int polled = board.count(36);
    actions.settle();
    EXPECT_EQ(polled, board.count(36));
    const Bytes patterns = board.ledPatterns();
    EXPECT_EQ((Bytes{0, 5}), Bytes(patterns.end() - 2, patterns.end()));
}

} // namespace techboard_console_test
