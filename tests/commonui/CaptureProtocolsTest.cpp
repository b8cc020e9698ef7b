/*
 * Runs the static capture protocol with timers that fire on demand and a clock the test sets, so a
 * run of a minute takes no time; the last test uses the real ones. Intervals and triggers are
 * written to the profile store before the start, and a new start picks up changed values. Results
 * are read from the frame count, the codes sent to the main window, the recording status and the
 * AVI file. Much of this state is static, so the fixture stops the protocol and resets it after
 * each test.
 */
#include "commonui/CaptureProtocols.h"

#include "commonui/CStageName.h"
#include "commonui/CStatusFactory.h"
#include "commonui/CStatusRecording.h"
#include "commonui/utilsOrvena.h"
#include "platform/Message.h"
#include "platform/MultimediaTimers.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/VideoProbe.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/GuiMessagePump.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace {

const wchar_t* const kSection = L"Settings\\Capture";

// Timers that run only when the test fires them.
class ManualTimers : public platform::ITimerService {
public:
    struct Timer {
        unsigned delay;
        unsigned resolution;
        bool periodic;
        Callback callback;
    };
    // Makes requests for one-shot timers fail, while periodic ones still succeed.
    bool refuseOneShot = false;
    std::map<unsigned, Timer> timers;
    std::vector<unsigned> killed;

    unsigned setEvent(unsigned delay, unsigned resolution, Callback callback, bool periodic) override
    {
        if (refuseOneShot && !periodic)
            return 0;
        timers[m_next] = Timer{delay, resolution, periodic, std::move(callback)};
        return m_next++;
    }
    // Notes the id even when no such timer exists; the result tells whether there was one. The
    // order of the notes is checked by the test for stopping.
    bool killEvent(unsigned id) override
    {
        killed.push_back(id);
        return timers.erase(id) > 0;
    }
    void fire(unsigned id)
    {
        // The callback is copied because its entry may go away before or during the call: a
        // one-shot is erased first, and a callback may kill its own timer. An unknown id throws
        // from at().
        const Callback callback = timers.at(id).callback;
        if (!timers.at(id).periodic)
            timers.erase(id);
        callback(id);
    }

private:
    // Starts at 1 because 0 is the answer for a refused timer.
    unsigned m_next = 1;
};

// The host's main window: shows a pattern, and records the codes of the
// protocol's messages.
class MainWindow : public CWnd {
public:
    std::mutex mutex;
    std::vector<WPARAM> codes;

    // Returns a copy made under the lock, so the caller can compare it while further messages
    // arrive.
    std::vector<WPARAM> received()
    {
        std::lock_guard lock(mutex);
        return codes;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 2) {
            // The lock ends with this block, before the base class handles the message.
            std::lock_guard lock(mutex);
            codes.push_back(wParam);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void OnPaint() override
    {
        std::lock_guard lock(bufferMutex());
        QImage& image = backBuffer();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40 + (y / 256) * 7));
    }
};

class CaptureProtocolsTest : public ::testing::Test {
protected:
    CaptureProtocolsTest()
    {
        // Comes before the settings are written, so that they land in the scratch folder.
        platform::ProfileStore::setFolder(scratch.path());
        kvzPath::setPath(kvzPath::UserSettings, scratch.path().wstring() + L"/");
        scratch.write("autolabels.xml", "<Labels/>");
        // Uncompressed frames keep the exact pixels, which the last test compares one by one.
        sysutil::WriteProfileStringW(kSection, L"RecordCodec", L"Uncompressed");
        CStatusFactory::addItem(CStatusRecording::createInstance());
        main.CreateEx(0, nullptr, L"main", WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0);
        // The protocol's messages go to the main window, so it must be set before a start.
        AfxSetMainWnd(&main);
        CaptureProtocols::SetTimerService(&manual);
        CaptureProtocols::SetClock([this] { return clock.load(); });
    }
    ~CaptureProtocolsTest() override
    {
        // The second condition also covers a writer that is left while the protocol is off.
        if (CaptureProtocols::IsOn() || CaptureProtocols::m_images)
            CaptureProtocols::Stop();
        // Follows the stop, which kills its timers through this service. The service and the
        // clock's lambda both refer to members of the fixture, so neither may stay installed.
        CaptureProtocols::SetTimerService(nullptr);
        CaptureProtocols::SetClock(nullptr);
        AfxSetMainWnd(nullptr);
        main.DestroyWindow();
        CStatusFactory::destroyInstance();
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
        // Labels of this test stay out of the next one.
        CStageName::m_names.RemoveAll();
        CStageName::m_currentLabel = CString();
        CStageName::m_enabled = false;
    }

    // The number d becomes part of the three keys: interval 2 writes ProtocolIntervalEnable2,
    // Start2 and End2. Start and end are seconds from the start of the run.
    static void interval(int d, int start, int end)
    {
        sysutil::WriteProfileInt(kSection, (L"ProtocolIntervalEnable" + std::to_wstring(d)).c_str(), 1);
        sysutil::WriteProfileInt(kSection, (L"ProtocolIntervalStart" + std::to_wstring(d)).c_str(), start);
        sysutil::WriteProfileInt(kSection, (L"ProtocolIntervalEnd" + std::to_wstring(d)).c_str(), end);
    }
    static void setting(const wchar_t* key, int value) { sysutil::WriteProfileInt(kSection, key, value); }
    bool start() { return CaptureProtocols::Start(CString(scratch.file("protocol.avi"))); }
    // Captures at that many seconds after the start; the frames written so far.
    int captureAt(int seconds, bool* result = nullptr)
    {
        clock = startTime + seconds;
        const bool captured = CaptureProtocols::Capture();
        if (result)
            *result = captured;
        // The count is the total of the run, not of this call, and -1 when there is no writer.
        return CaptureProtocols::m_images ? CaptureProtocols::m_images->GetStreamPosition() : -1;
    }
    std::vector<WPARAM> pumpedCodes()
    {
        // The condition never holds, so the event loop runs for its full limit and posted messages
        // can arrive. A test that expects no message needs this wait as well.
        runQtUntil([] { return false; }, 50);
        return main.received();
    }

    ScratchFolder scratch;
    // Members are built in order of declaration, and the application object must exist before the
    // window below.
    QApplication& app = qtTestApp();
    GuiMessagePump pump;
    MainWindow main;
    ManualTimers manual;
    const std::time_t startTime = 1'700'000'000;
    std::atomic<std::time_t> clock{startTime};
};

} // namespace

TEST_F(CaptureProtocolsTest, LengthIsTheLatestEnabledEndAndItsTimerAsksToStop)
{
    interval(0, 10, 20);
    interval(2, 30, 60);
    // Interval 1 has an end but is not enabled, so its 90 seconds must not count; the latest
    // enabled end is 60, hence 60000 milliseconds.
    setting(L"ProtocolIntervalEnd1", 90);
    ASSERT_TRUE(start());
    EXPECT_TRUE(CaptureProtocols::IsOn());
    ASSERT_EQ(manual.timers.size(), 1u) << "no capture timer for R waves";
    // Copies the entry, because firing a one-shot timer erases it from the map.
    const auto [id, timer] = *manual.timers.begin();
    EXPECT_EQ(timer.delay, 60000u);
    EXPECT_EQ(timer.resolution, 1000u);
    EXPECT_FALSE(timer.periodic);
    EXPECT_TRUE(pumpedCodes().empty());
    manual.fire(id);
    EXPECT_EQ(pumpedCodes(), std::vector<WPARAM>{77});
}

TEST_F(CaptureProtocolsTest, WithoutAOneShotTimerAPeriodicOneWatchesTheClock)
{
    interval(0, 10, 60);
    manual.refuseOneShot = true;
    ASSERT_TRUE(start());
    ASSERT_EQ(manual.timers.size(), 1u);
    const auto [id, timer] = *manual.timers.begin();
    EXPECT_EQ(timer.delay, 5000u);
    EXPECT_TRUE(timer.periodic);
    // With an end at 60, the tick at 55 stays silent and the one at 60 sends the code.
    clock = startTime + 55;
    manual.fire(id);
    EXPECT_TRUE(pumpedCodes().empty());
    clock = startTime + 60;
    manual.fire(id);
    EXPECT_EQ(pumpedCodes(), std::vector<WPARAM>{77});
}

TEST_F(CaptureProtocolsTest, NoEnabledIntervalStartsNothing)
{
    // An end without the enable setting, so the start fails before it creates a timer or a file.
    setting(L"ProtocolIntervalEnd0", 30);
    EXPECT_FALSE(start());
    EXPECT_FALSE(CaptureProtocols::IsOn());
    EXPECT_TRUE(manual.timers.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "protocol.avi"));
}

TEST_F(CaptureProtocolsTest, EveryNthRWaveCaptures)
{
    interval(0, 0, 60);
    struct Case {
        int cycles;
        const char* captures;
    };
    // With 3, waves 3, 6 and 9 capture; 0 behaves like 1 and takes each wave. The pattern begins
    // afresh in each run, so a start resets the count of waves.
    for (const Case c : {Case{3, "001001001"}, Case{0, "111111111"}, Case{1, "111111111"}}) {
        setting(L"ProtocolEcgCycles", c.cycles);
        ASSERT_TRUE(start());
        std::string seen;
        int frames = 0;
        for (int wave = 0; wave < 9; ++wave) {
            bool result = false;
            // Second 5 lies inside the interval, so only the wave count decides.
            frames = captureAt(5, &result);
            seen += result ? '1' : '0';
        }
        EXPECT_EQ(seen, c.captures) << c.cycles;
        EXPECT_EQ(frames, static_cast<int>(std::count(seen.begin(), seen.end(), '1'))) << c.cycles;
        CaptureProtocols::Stop();
    }
}

TEST_F(CaptureProtocolsTest, IntervalBoundsCountAsInside)
{
    interval(1, 10, 20);
    ASSERT_TRUE(start());
    struct Case {
        int seconds;
        int frames;
    };
    // Totals add up over the run: nothing at 9, one frame at 10, a second at 20, and still two at
    // 21.
    for (const Case c : {Case{9, 0}, Case{10, 1}, Case{20, 2}, Case{21, 2}})
        EXPECT_EQ(captureAt(c.seconds), c.frames) << c.seconds;
}

TEST_F(CaptureProtocolsTest, OverlappingIntervalsEachGrab)
{
    interval(0, 0, 10);
    interval(1, 5, 15);
    ASSERT_TRUE(start());
    // Second 7 lies in both 0 to 10 and 5 to 15 and gives two frames; second 12 lies in the latter
    // only and adds one.
    EXPECT_EQ(captureAt(7), 2);
    EXPECT_EQ(captureAt(12), 3);
}

TEST_F(CaptureProtocolsTest, ALaterIntervalAdvancesTheStageLabelOnce)
{
    scratch.write("autolabels.xml", "<L><Sequence name='s'><a>A</a><a>B</a><a>C</a></Sequence></L>");
    setting(L"CaptureLabels", 1);
    setting(L"CaptureLabelsInc", 1);
    interval(0, 0, 10);
    interval(2, 20, 30);
    ASSERT_TRUE(start());
    std::wstring labels;
    // Second 5 is in interval 0 and keeps A; 25 enters interval 2 and moves on to B, one label
    // although interval 1 is skipped. Staying at 26, going back to 5 and entering again at 25 all
    // leave B.
    for (const int seconds : {5, 25, 26, 5, 25}) {
        captureAt(seconds);
        labels += CStageName::GetCurrent().str();
    }
    EXPECT_EQ(labels, L"ABBBB");
}

TEST_F(CaptureProtocolsTest, RecordingItemBlinksWhileInsideAnInterval)
{
    interval(0, 10, 20);
    ASSERT_TRUE(start());
    // The item is on for the whole run; only the blinking depends on the interval, and each
    // capture call updates it.
    EXPECT_TRUE(CStatusRecording::getState());
    for (const auto& [seconds, inside] : std::vector<std::pair<int, bool>>{{5, false}, {10, true}, {15, true}, {25, false}}) {
        captureAt(seconds);
        EXPECT_EQ(CStatusRecording::isBlinking(), inside) << seconds;
    }
}

TEST_F(CaptureProtocolsTest, TimerTriggerNeedsAtLeastOneSecond)
{
    interval(0, 0, 60);
    setting(L"ProtocolTriggerMethod", 1);
    setting(L"ProtocolTimerSeconds", 0);
    ASSERT_TRUE(start());
    // The one timer is the one that ends the run. With 0 seconds no capture timer is made and its
    // id stays 0.
    EXPECT_EQ(manual.timers.size(), 1u);
    EXPECT_EQ(CaptureProtocols::m_timerCapture, 0u);
    CaptureProtocols::Stop();

    setting(L"ProtocolTimerSeconds", 2);
    ASSERT_TRUE(start());
    ASSERT_NE(CaptureProtocols::m_timerCapture, 0u);
    // A reference is enough here, since firing a periodic timer keeps its entry.
    const ManualTimers::Timer& timer = manual.timers.at(CaptureProtocols::m_timerCapture);
    EXPECT_EQ(timer.delay, 2000u);
    EXPECT_EQ(timer.resolution, 10u);
    EXPECT_TRUE(timer.periodic);
    clock = startTime + 2;
    manual.fire(CaptureProtocols::m_timerCapture);
    EXPECT_EQ(CaptureProtocols::m_images->GetStreamPosition(), 1);
}

TEST_F(CaptureProtocolsTest, AnEmptyPathRunsWithoutRecording)
{
    interval(0, 0, 10);
    ASSERT_TRUE(CaptureProtocols::Start(CString()));
    EXPECT_TRUE(CaptureProtocols::IsOn());
    EXPECT_TRUE(CaptureProtocols::GetFilePath().IsEmpty());
    EXPECT_EQ(manual.timers.size(), 1u);
    // Reports success although there is no writer to take a frame.
    EXPECT_TRUE(CaptureProtocols::Capture());
    CaptureProtocols::Stop();
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "protocol.avi"));
}

TEST_F(CaptureProtocolsTest, StopEndsEverythingAndReportsOnce)
{
    interval(0, 0, 10);
    setting(L"ProtocolTriggerMethod", 1);
    setting(L"ProtocolTimerSeconds", 1);
    ASSERT_TRUE(start());
    EXPECT_EQ(CaptureProtocols::GetFilePath().str(), scratch.file("protocol.avi"));
    // Both ids are noted before the stop, to compare them with the kills afterwards: the capture
    // timer goes first, then the one that ends the run.
    const unsigned stopTimer = CaptureProtocols::m_timerStop;
    const unsigned captureTimer = CaptureProtocols::m_timerCapture;
    CaptureProtocols::Stop();
    EXPECT_FALSE(CaptureProtocols::IsOn());
    EXPECT_FALSE(CStatusRecording::getState());
    EXPECT_EQ(CaptureProtocols::m_images, nullptr);
    EXPECT_TRUE(manual.timers.empty());
    EXPECT_EQ(manual.killed, (std::vector<unsigned>{captureTimer, stopTimer}));
    EXPECT_EQ(pumpedCodes(), std::vector<WPARAM>{1032});
    // Probed after the stop, when the writer is gone. One capture a second gives a rate of 1/1.
    EXPECT_EQ(videoprobe::stream(scratch.path() / "protocol.avi", "r_frame_rate"), "1/1");
}

TEST_F(CaptureProtocolsTest, AWriterThatCannotOpenLeavesTheProtocolOff)
{
    interval(0, 0, 10);
    // Also when it replaces a running protocol: its timers go too.
    ASSERT_TRUE(CaptureProtocols::Start(CString()));
    // The folder "missing" does not exist, so the file cannot be created. The protocol started
    // above is ended by this attempt and does not resume.
    EXPECT_FALSE(CaptureProtocols::Start(CString(scratch.file("missing/protocol.avi"))));
    EXPECT_FALSE(CaptureProtocols::IsOn());
    EXPECT_TRUE(manual.timers.empty());
    // With the protocol off, a capture does nothing and still returns true, and the stop after it
    // has nothing to end.
    EXPECT_TRUE(CaptureProtocols::Capture());
    CaptureProtocols::Stop();
    EXPECT_EQ(CaptureProtocols::m_images, nullptr);
}

TEST_F(CaptureProtocolsTest, ARealRunEndsOnTimeAndRecordsTheImagingArea)
{
    // Null brings back the real timers and the real clock in place of the fixture's.
    CaptureProtocols::SetTimerService(nullptr);
    CaptureProtocols::SetClock(nullptr);
    interval(0, 0, 1);
    // The window must have painted before the capture. The pattern's pixels have full alpha, so a
    // value other than 0 shows that this one was drawn.
    ASSERT_TRUE(runQtUntil([&] { return !main.backBuffer().isNull() && main.backBuffer().pixel(300, 200) != 0; }));
    ASSERT_TRUE(start());
    ASSERT_TRUE(CaptureProtocols::Capture());
    EXPECT_TRUE(runQtUntil([&] { return !main.received().empty(); }));
    EXPECT_EQ(main.received(), std::vector<WPARAM>{77});
    CaptureProtocols::Stop();

    const CSize size = utilsOrvena::GetImagingSize();
    const CPoint origin = utilsOrvena::CalculateSystemOrigin(CSize(-1, -1));
    const std::string decoded = videoprobe::decodedBgra(scratch.path() / "protocol.avi");
    // One capture in the run means exactly one frame of four bytes a pixel.
    ASSERT_EQ(decoded.size(), size_t(size.cx) * size.cy * 4);
    std::lock_guard lock(main.bufferMutex());
    const QImage area = main.backBuffer().copy(origin.x, origin.y, size.cx, size.cy).convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < size.cy; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(area.constScanLine(y));
        // Decoded rows follow each other without padding, so row y begins at y times the width. On
        // a little-endian machine the bytes B, G, R, A read as the same 32-bit value that
        // Format_RGB32 uses.
        const auto* got = reinterpret_cast<const uint32_t*>(decoded.data()) + size_t(y) * size.cx;
        for (int x = 0; x < size.cx; ++x)
            differing += (row[x] & 0xFFFFFFu) != (got[x] & 0xFFFFFFu);
    }
    EXPECT_EQ(differing, 0);
}
