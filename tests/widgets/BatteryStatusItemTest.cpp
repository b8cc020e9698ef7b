// The battery item of the status bar with a fake power monitor, a timer
// service the test ticks, simulated sound output and fake volume controls.
#include "widgets/CStatusBattery.h"

#include "commonui/StatusItemFixture.h"
#include "foundation/KvzTString.h"
#include "platform/IVolumeControl.h"
#include "platform/MultimediaTimers.h"
#include "platform/SystemSounds.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/GuiMessagePump.h"
#include "simulators/WaveOutMemorySink.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <vector>

namespace {

// A timer service whose timers fire when the test says.
class ManualTimers : public platform::ITimerService {
public:
    // Ignores the delay and the repeat flag: a timer stays until killEvent and fires once per
    // tick. Ids start at 1 because the counter is raised first, which leaves 0 free as a value
    // that stands for no timer.
    unsigned setEvent(unsigned, unsigned, Callback callback, bool) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_timers[++m_next] = std::move(callback);
        return m_next;
    }
    // Returns false for an id that is unknown or was already killed.
    bool killEvent(unsigned id) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_timers.erase(id) != 0;
    }
    size_t running()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_timers.size();
    }
    // Fires each running timer once per round, on the calling thread, so the effects are complete
    // when this returns.
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            std::map<unsigned, Callback> timers;
            {
                // The timers are copied and the lock is released before the calls, because a
                // callback may itself start or kill a timer and the mutex cannot be locked twice
                // by one thread. A timer killed during a round may therefore still fire in that
                // round, and a new one first fires in the next.
                std::lock_guard<std::mutex> g(m_lock);
                timers = m_timers;
            }
            for (auto& [id, callback] : timers)
                callback(id);
        }
    }

private:
    std::mutex m_lock;
    std::map<unsigned, Callback> m_timers;
    unsigned m_next = 0;
};

// A monitor whose answers the test sets; shared with the test because the
// item owns and deletes it.
struct FakePowerState {
    // The fields are atomic because the item's thread reads them while the test changes them. The
    // two enumerations are kept as int and cast back in GetCurrentStatus.
    std::atomic<bool> answers{true};
    std::atomic<int> level{50};
    std::atomic<int> source{IPowerMonitor::OnMains};
    std::atomic<int> warning{IPowerMonitor::NoWarning};
    // Counted by the test's factory, not by the monitor, so calls that return no monitor count
    // too.
    std::atomic<int> created{0};
};

class FakePowerMonitor : public IPowerMonitor {
public:
    // Keeps a reference only, so the state has to outlive the monitor.
    explicit FakePowerMonitor(FakePowerState& state) : m_state(state) {}
    bool IsBatteryModule() const override { return true; }
    // Fills in the outputs even when it returns false, so a caller that ignored the result would
    // show a plausible state and the fault test would fail. The text is a literal and stays valid
    // after the call.
    bool GetCurrentStatus(EPowerSource& source, int& level, const wchar_t*& text, WarningLevel& warning) override
    {
        source = static_cast<EPowerSource>(m_state.source.load());
        level = m_state.level;
        text = L"fake";
        warning = static_cast<WarningLevel>(m_state.warning.load());
        return m_state.answers;
    }

private:
    FakePowerState& m_state;
};

// Accepts every volume and just remembers it. The range of 0 to 65535 is reported but not
// enforced.
struct FakeVolume : IVolumeControl {
    explicit FakeVolume(unsigned v) : volume(v) {}
    bool isValid() const override { return true; }
    unsigned getVolume() const override { return volume; }
    bool setVolume(unsigned v) override { volume = v; return true; }
    bool getMute() const override { return false; }
    bool setMute(bool) override { return true; }
    unsigned getMin() const override { return 0; }
    unsigned getMax() const override { return 65535; }
    std::atomic<unsigned> volume;
};

// Returns the lowest size bytes of value, least significant first, as RIFF files need: 8000 is
// 0x1F40 and with size 4 becomes 40 1F 00 00. The size must not exceed 4, since a 32-bit value
// cannot be shifted by 32 or more.
std::string batteryItemLe(std::uint32_t value, int size)
{
    std::string out;
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    return out;
}

std::string batteryItemWave(const std::string& samples)
{
    // In order: PCM, one channel, 8000 samples per second, 16000 bytes per second, 2 bytes per
    // sample frame, 16 bits per sample. The fields depend on each other: 8000 x 2 is 16000.
    const std::string fmt = batteryItemLe(1, 2) + batteryItemLe(1, 2) + batteryItemLe(8000, 4) +
                            batteryItemLe(16000, 4) + batteryItemLe(2, 2) + batteryItemLe(16, 2);
    std::string body = "WAVE";
    body += "fmt " + batteryItemLe(16, 4) + fmt;
    // The samples need an even number of bytes, because one sample takes two and RIFF would want a
    // padding byte after an odd chunk.
    body += "data" + batteryItemLe(static_cast<std::uint32_t>(samples.size()), 4) + samples;
    // The outer size covers all that follows it. With two sample bytes that is 4 + 24 + 10 = 38,
    // and the file is 46 bytes long.
    return "RIFF" + batteryItemLe(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// Keeps the main window's WM_APP+2 commands.
class CommandWindow : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 0x8002)
            commands.emplace_back(wParam, lParam);
        // The base class still gets each message, the kept ones included, so the window behaves
        // normally otherwise.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// One 16-bit sample per sound is enough. The bytes differ between the two sounds, so the played
// data tells which file was used.
const std::string kInformationSample("\x31\x32", 2);
const std::string kShutdownSample("\x41\x42", 2);
// Compared exactly by redRightNow(), so the colours of the icons below must stay different from
// it.
constexpr QRgb kWarningRed = 0xFFFF1414;

// Replaces everything the battery item reaches outside itself and creates the item only on the
// first call of item(). A test can therefore still change the monitor factory, the poll interval
// or the settings before the item's thread starts.
class BatteryItem : public StatusItems {
protected:
    BatteryItem()
    {
        KvzTString::loadStringTable(scratch.write("strings.txt", "zones.status.upswarning1=Shutdown in %d s\n"
                                                                 "zones.status.upswarning2=Very low\n"
                                                                 "zones.status.upswarning3=Battery low\n"));
        // Each image has its own colour and each kind its own width: 10 for the battery, 12 for
        // the fault, 8 for the power images. Tests recognise what was drawn by the returned width
        // and by single pixels.
        icon("battery1.png", 10, 20, 0xFF000011);
        icon("battery2.png", 10, 20, 0xFF000022);
        icon("battery5.png", 10, 20, 0xFF000055);
        icon("batteryfault.png", 12, 20, 0xFF00FF00);
        icon("ac.png", 8, 20, 0xFF0000AA);
        icon("noac.png", 8, 20, 0xFF0000BB);
        scratch.store("sounds/Windows XP Information Bar.wav", batteryItemWave(kInformationSample));
        scratch.store("sounds/Windows XP Shutdown.wav", batteryItemWave(kShutdownSample));
        platform::setSystemSoundFolder((scratch.path() / "sounds").string());
        platform::setWaveOutBackend(&sink);
        // The machine's own volumes stay untouched unless a test gives fakes.
        IVolumeControl::setFactory({});
        CStatusBattery::setTimerService(&timers);
        CStatusBattery::setMonitorFactory([] { return static_cast<IPowerMonitor*>(nullptr); });
        // Driven through setState alone unless a test polls.
        CStatusBattery::setPollInterval(3600 * 1000);
        AfxSetMainWnd(&mainWindow);
        // The window has to be really created to receive the commands that the item sends to the
        // main window.
        mainWindow.CreateEx(0, L"Main", L"", 0, CRect(0, 0, 100, 100), nullptr, 0);
    }
    ~BatteryItem() override
    {
        // The item goes first, because its thread and timer use the services that are taken away
        // in the lines below.
        CStatusFactory::destroyInstance();
        AfxSetMainWnd(nullptr);
        CStatusBattery::setTimerService(nullptr);
        CStatusBattery::setMonitorFactory(nullptr);
        CStatusBattery::setPollInterval(5000);
        IVolumeControl::setFactory({});
        // Stops a sound that may still be playing before its output is removed.
        platform::PlaySound(nullptr, 0);
        platform::setWaveOutBackend(nullptr);
        platform::setSystemSoundFolder("");
        KvzTString::unloadStringTable();
    }
    IStatusItem& item()
    {
        // Added once and then reused, so item() serves both to start the item and to reach it
        // later.
        if (!m_item)
            m_item = &add<CStatusBattery>();
        return *m_item;
    }
    // Draws into a new bitmap each time, so red left over from an earlier call cannot be found.
    // Edge pixels blended with another colour do not count.
    bool redRightNow()
    {
        Gdiplus::Bitmap target(300, 24);
        draw(item(), target, CRect(0, 0, 300, 24));
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 300; ++x)
                if (at(target, x, y) == kWarningRed)
                    return true;
        return false;
    }
    // Empty as long as no output device was opened, which saves the tests a null check.
    std::string played() const { return sink.device() ? sink.device()->played() : std::string(); }
    size_t commandsAfterPumping()
    {
        // The condition is never true, so messages are handled for the full 50 ms. Without this
        // the commands would still wait in the queue. The result is the total since the start, not
        // the number of new commands.
        runQtUntil([] { return false; }, 50);
        return mainWindow.commands.size();
    }

    // Outlives the item, whose thread polls the fake monitor until the end.
    FakePowerState power;
    ManualTimers timers;
    WaveOutMemorySink sink{true};
    GuiMessagePump pump;
    CommandWindow mainWindow;
    IStatusItem* m_item = nullptr;
};

TEST_F(BatteryItem, LowChargeBlinksTheWarningAndPlaysTheInformationSound)
{
    item();
    CStatusBattery::setState(CStatusBattery::LineOffline, 30, CStatusBattery::BatteryLow);
    // A low battery starts exactly one timer, which drives both the blinking and the sound.
    ASSERT_EQ(1u, timers.running());
    EXPECT_TRUE(redRightNow());
    timers.tick();
    // The warning is drawn at first, hidden after one tick and drawn again after the second. An
    // even number of ticks thus ends in the visible phase.
    EXPECT_FALSE(redRightNow());
    EXPECT_EQ(kInformationSample, played());
    // Silences the first sound before the next tick is due to start it again.
    platform::PlaySound(nullptr, 0);
    timers.tick();
    EXPECT_TRUE(redRightNow());
    EXPECT_EQ(kInformationSample, played()) << "every tick";
}

TEST_F(BatteryItem, CriticalCountsDownSteadilyThenAsksTheMainWindowEveryTick)
{
    item();
    CStatusBattery::setState(CStatusBattery::LineOffline, 5, CStatusBattery::BatteryCritical);
    // One tick short of the 120 of the countdown. The number is also odd, so a blinking warning
    // would be hidden now; finding red shows that this one stays on.
    timers.tick(119);
    EXPECT_TRUE(redRightNow()) << "no blinking";
    EXPECT_EQ(kShutdownSample, played());
    EXPECT_EQ(0u, commandsAfterPumping());
    // Tick 120 sends the first command and tick 121 the second, so the request is repeated until
    // the state changes.
    timers.tick();
    ASSERT_EQ(1u, commandsAfterPumping());
    EXPECT_EQ((std::pair<WPARAM, LPARAM>(7, 22)), mainWindow.commands[0]);
    timers.tick();
    EXPECT_EQ(2u, commandsAfterPumping());
}

TEST_F(BatteryItem, MainsStopsTheTimerAndVeryLowRestartsTheCountdown)
{
    item();
    CStatusBattery::setState(CStatusBattery::LineOffline, 5, CStatusBattery::BatteryCritical);
    timers.tick(50);
    // Leaving the critical state has to forget the 50 ticks already counted. Otherwise the 119
    // ticks below would bring the total to 169 and a command would be sent.
    CStatusBattery::setState(CStatusBattery::LineOffline, 15, CStatusBattery::BatteryVeryLow);
    CStatusBattery::setState(CStatusBattery::LineOffline, 5, CStatusBattery::BatteryCritical);
    timers.tick(119);
    EXPECT_EQ(0u, commandsAfterPumping()) << "the countdown starts from 120 again";
    // The countdown stands at 119 here. If mains power did not reset it, the first tick after the
    // next critical state would already send the command.
    CStatusBattery::setState(CStatusBattery::LineOnline, 5, CStatusBattery::BatteryNormal);
    EXPECT_EQ(0u, timers.running());
    EXPECT_FALSE(redRightNow());
    CStatusBattery::setState(CStatusBattery::LineOffline, 5, CStatusBattery::BatteryCritical);
    timers.tick(119);
    EXPECT_EQ(0u, commandsAfterPumping()) << "mains reset the countdown";
    EXPECT_TRUE(redRightNow()) << "blinking starts drawn";
}

TEST_F(BatteryItem, TheSameStateAsksNoRedraw)
{
    item();
    CStatusBattery::setState(CStatusBattery::LineOnline, 60, CStatusBattery::BatteryNormal);
    // Taken after the first call, which may cause a redraw itself, so just the two later calls are
    // measured.
    const int before = redraws;
    CStatusBattery::setState(CStatusBattery::LineOnline, 60, CStatusBattery::BatteryNormal);
    EXPECT_EQ(before, redraws.load());
    CStatusBattery::setState(CStatusBattery::LineOnline, 61, CStatusBattery::BatteryNormal);
    EXPECT_EQ(before + 1, redraws.load());
}

TEST_F(BatteryItem, ImagesByChargeAndTheWarningTakesThePowerImagesRoom)
{
    // The settings have to be in place before updateVisibleState() is called to take them over.
    setting(L"BatteryLevel", 1);
    setting(L"Power", 1);
    item().updateVisibleState();
    const struct {
        int level;
        QRgb colour;
    } cases[] = {{19, 0xFF000011}, {20, 0xFF000022}, {80, 0xFF000055}};
    // The levels 19 and 20 lie on both sides of an image change. The returned 18 is the battery's
    // 10 plus the power image's 8.
    for (const auto& c : cases) {
        CStatusBattery::setState(CStatusBattery::LineOnline, c.level, CStatusBattery::BatteryNormal);
        Gdiplus::Bitmap target(100, 20);
        EXPECT_EQ(18, draw(item(), target, CRect(0, 0, 100, 20)));
        // The images are placed from the right: the battery covers columns 90 to 99 and the mains
        // image 82 to 89, so 95 and 85 each lie inside one of them.
        EXPECT_EQ(c.colour, at(target, 95, 10)) << c.level;
        EXPECT_EQ(0xFF0000AAu, at(target, 85, 10)) << "mains image left of the battery";
    }
    CStatusBattery::setState(CStatusBattery::LineOffline, 30, CStatusBattery::BatteryLow);
    Gdiplus::Bitmap target(100, 20);
    // The warning takes the full width it is offered, so the result is 100 instead of 18.
    EXPECT_EQ(100, draw(item(), target, CRect(0, 0, 100, 20)));
    for (int x = 0; x < 100; ++x)
        ASSERT_NE(0xFF0000BBu, at(target, x, 10)) << "no power image beside the warning";
}

TEST_F(BatteryItem, ASilentMonitorShowsTheFaultImageAndNoPowerImage)
{
    power.answers = false;
    CStatusBattery::setMonitorFactory([this]() -> IPowerMonitor* { return new FakePowerMonitor(power); });
    // With one millisecond between polls the item's thread reports within the wait. The factory
    // and the interval are set before item() creates the item.
    CStatusBattery::setPollInterval(1);
    setting(L"BatteryLevel", 0);
    setting(L"Power", 1);
    item().updateVisibleState();
    // A monitor that exists but does not answer still counts as available hardware. That is what
    // separates this case from having no monitor at all.
    ASSERT_TRUE(runQtUntil([] { return CStatusBattery::isUpsAvailable(); }));
    Gdiplus::Bitmap target(100, 20);
    // A width of 12 is the fault image alone; a power image beside it would make 20. The charge
    // image is switched off here, and the fault shows all the same.
    ASSERT_TRUE(runQtUntil([&] { return draw(item(), target, CRect(0, 0, 100, 20)) == 12; }));
    EXPECT_EQ(0xFF00FF00u, at(target, 95, 10));
    EXPECT_FALSE(CStatusBattery::isOnBattery());
    EXPECT_EQ(1, sysutil::GetProfileIntW(L"Settings\\Status", L"HasBattery", 0));
}

TEST_F(BatteryItem, AnAnsweringMonitorSetsTheState)
{
    power.source = IPowerMonitor::OnBattery;
    power.warning = IPowerMonitor::WarningVeryLow;
    CStatusBattery::setMonitorFactory([this]() -> IPowerMonitor* { return new FakePowerMonitor(power); });
    CStatusBattery::setPollInterval(1);
    item();
    ASSERT_TRUE(runQtUntil([] { return CStatusBattery::isOnBattery(); }));
    EXPECT_TRUE(CStatusBattery::isBatteryModule());
    // The timer is started as a result of the poll, so it may come a little later than the change
    // of isOnBattery() and needs its own wait.
    ASSERT_TRUE(runQtUntil([&] { return timers.running() == 1; }));
    // Only the source changes while the warning stays at very low, so mains power by itself has to
    // stop the timer.
    power.source = IPowerMonitor::OnMains;
    ASSERT_TRUE(runQtUntil([&] { return !CStatusBattery::isOnBattery() && timers.running() == 0; }));
}

TEST_F(BatteryItem, TheTickSavesAndRaisesTheVolumes)
{
    IVolumeControl::setFactory([](IVolumeControl::VolumeType type) -> std::unique_ptr<IVolumeControl> {
        // The two controls start at different volumes, so saving one under the name of the other
        // would show.
        return std::make_unique<FakeVolume>(type == IVolumeControl::Master ? 1000 : 2000);
    });
    item();
    CStatusBattery::setState(CStatusBattery::LineOffline, 30, CStatusBattery::BatteryLow);
    timers.tick();
    // The default of -1 cannot be a volume, so it reveals a value that was not saved.
    EXPECT_EQ(1000, sysutil::GetProfileIntW(L"System\\HW Options", L"MasterVolume", -1));
    EXPECT_EQ(2000, sysutil::GetProfileIntW(L"System\\HW Options", L"WavVolume", -1));
    timers.tick();
    EXPECT_EQ(1000, sysutil::GetProfileIntW(L"System\\HW Options", L"MasterVolume", -1)) << "raised the first time";
}

TEST_F(BatteryItem, WithoutHardwareTheThreadGivesUpAfterFiveMisses)
{
    CStatusBattery::setMonitorFactory([this]() -> IPowerMonitor* {
        ++power.created;
        return nullptr;
    });
    CStatusBattery::setPollInterval(1);
    const auto lines = LogLineCapture::during([&] {
        item();
        // Here too a failed ASSERT leaves just the lambda. The call count after the capture then
        // fails as well.
        ASSERT_TRUE(runQtUntil([&] { return power.created == 6; }));
        // At one attempt per millisecond, a thread that had not given up would call the factory
        // many more times in these 50 ms, and the count of 6 below would be exceeded.
        runQtUntil([] { return false; }, 50);
        // The item is destroyed inside the capture so that the lines of its shutdown are recorded.
        // The fixture's destructor calls this again.
        CStatusFactory::destroyInstance();
    });
    EXPECT_EQ(6, power.created.load());
    std::vector<std::wstring> order;
    // Collects the marks in the order in which they were logged. "MonitorStatus [1]" is searched
    // for but missing from the expected list, so the test also fails if that line appears.
    for (const std::wstring& line : lines)
        for (const wchar_t* mark : {L"MonitorStatus [1]", L"MonitorStatus [5]", L"Terminate 2", L"Terminate 3",
                                    L"Terminate 4", L"Terminate 5", L"Terminate 6", L"Terminate 7", L"Terminate 8"})
            if (line.find(mark) != std::wstring::npos)
                order.push_back(mark);
    EXPECT_EQ((std::vector<std::wstring>{L"MonitorStatus [5]", L"Terminate 2", L"Terminate 3", L"Terminate 4",
                                         L"Terminate 5", L"Terminate 6", L"Terminate 7", L"Terminate 8"}),
              order);
}

} // namespace
