/*
 * Checks how frames, status messages and colour tables pass between the optoacoustic manager and a
 * simulated controller. Tests register callbacks, send frames or statuses through the simulated
 * link, wait until it is idle and compare what the callbacks noted. A frame's replay id and size
 * decide whether it goes to the live callback or to replay entries. The callbacks write to shared
 * lists under one mutex, since they run on the controller's side. Call counts on the link show
 * when the manager really registers or unregisters its dispatcher.
 */
#include "optoacoustic/Optoacoustic.h"

#include "simulators/OaLinkSimulated.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One callback run as the tests compare it. The first pixel is -1 if the frame came without
// pixels, a value no real pixel can have.
struct Delivered {
    std::string who;
    void* context;
    int64_t frameId;
    int firstPixel;

    bool operator==(const Delivered&) const = default;
};

// Guards the delivered frames here and the status records further down. It must not be held while
// waiting for the link, as a callback still to run needs it.
std::mutex g_lock;
std::vector<Delivered> g_delivered;

void note(const char* who, void* context, const oaFrameData* frame, const uchar* bits)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_delivered.push_back({who, context, frame->info.frameId, bits ? bits[0] : -1});
}

bool liveCallback(void* context, oaFrameData* frame, uchar* bits)
{
    note("live", context, frame, bits);
    return true;
}

bool replayFirst(void* context, oaFrameData* frame, uchar* bits)
{
    note("first", context, frame, bits);
    return true;
}

bool replaySecond(void* context, oaFrameData* frame, uchar* bits)
{
    note("second", context, frame, bits);
    return true;
}

class FrameDispatchTest : public ::testing::Test {
protected:
    // The manager's state is shared by all tests, so each starts from a fresh simulation with the
    // manager's callback lock in place and an empty list.
    void SetUp() override
    {
        link()->resetSimulation();
        Optoacoustic::initCallbacks();
        std::lock_guard<std::mutex> guard(g_lock);
        g_delivered.clear();
    }

    void TearDown() override
    {
        // Forced results go back to success first, so that the removals below do not fail because
        // of what a test left set.
        link()->setResult(COALinkSimulated::CallNewFrameCallback, 0);
        link()->setResult(COALinkSimulated::CallStatusCallback, 0);
        for (void* context : {displayA, displayB, displayC}) {
            Optoacoustic::removeLiveCallback(&liveCallback, context);
            Optoacoustic::removeReplayCallback(context);
        }
        // Lets running dispatches finish before resetCallbacks takes the lock away.
        link()->waitIdle();
        Optoacoustic::resetCallbacks();
        link()->resetSimulation();
    }

    static COALinkSimulated* link() { return COALinkSimulated::instance(); }

    // The first pixel is the low byte of the frame id, which lets a test see that pixels and
    // header belong together: frame 5 arrives with pixel 5. A replay id of -1 marks a live frame.
    static void send(int64_t id, int32_t replayId, int32_t width = 64, int32_t height = 32)
    {
        COALinkSimulated::Frame frame;
        frame.frameId = id;
        frame.replayId = replayId;
        frame.width = width;
        frame.height = height;
        frame.flags = OA_IMAGE_COMBINED;
        frame.pixels = {static_cast<uint8_t>(id), 0, 0};
        link()->sendFrame(frame);
    }

    // Waits for the frames already sent before it takes the mutex. In the other order a pending
    // callback would block on the mutex and the link would never become idle.
    static std::vector<Delivered> delivered()
    {
        link()->waitIdle();
        std::lock_guard<std::mutex> guard(g_lock);
        return g_delivered;
    }

    // Only the addresses are used, as three distinct contexts.
    int a = 0, b = 0, c = 0;
    void* displayA = &a;
    void* displayB = &b;
    void* displayC = &c;
};

} // namespace

TEST_F(FrameDispatchTest, DispatcherIsRegisteredExactlyWhileACallbackExists)
{
    ASSERT_TRUE(Optoacoustic::setLiveCallback(&liveCallback, displayA));
    EXPECT_EQ(link()->callCount(COALinkSimulated::CallNewFrameCallback), 1);
    EXPECT_NE(link()->frameCallback(), nullptr);
    EXPECT_EQ(link()->frameContext(), displayA);

    // None of these three steps reaches the controller: a callback is already registered before
    // each, and the replay entry still remains after the live one is removed.
    ASSERT_TRUE(Optoacoustic::setReplayCallback(&replayFirst, displayB, 5));
    ASSERT_TRUE(Optoacoustic::setLiveCallback(&liveCallback, displayA));
    EXPECT_TRUE(Optoacoustic::removeLiveCallback(&liveCallback, displayA));
    EXPECT_EQ(link()->callCount(COALinkSimulated::CallNewFrameCallback), 1);

    EXPECT_TRUE(Optoacoustic::removeReplayCallback(displayB));
    // Removing the last entry makes the second call, which clears the controller's callback.
    EXPECT_EQ(link()->callCount(COALinkSimulated::CallNewFrameCallback), 2);
    EXPECT_EQ(link()->frameCallback(), nullptr);
}

TEST_F(FrameDispatchTest, RemovingTheLiveCallbackOfAnotherContextChangesNothing)
{
    ASSERT_TRUE(Optoacoustic::setLiveCallback(&liveCallback, displayA));
    // Reports success although there was nothing to remove; a false result is kept for a
    // controller call that fails.
    EXPECT_TRUE(Optoacoustic::removeLiveCallback(&liveCallback, displayB));
    send(1, -1);
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{"live", displayA, 1, 1}}));
    EXPECT_EQ(link()->callCount(COALinkSimulated::CallNewFrameCallback), 1);
}

TEST_F(FrameDispatchTest, FramesReachTheCallbacksTheirReplayIdSelects)
{
    ASSERT_TRUE(Optoacoustic::setLiveCallback(&liveCallback, displayA));
    ASSERT_TRUE(Optoacoustic::setReplayCallback(&replayFirst, displayB, 7));
    ASSERT_TRUE(Optoacoustic::setReplayCallback(&replaySecond, displayB, 7));
    ASSERT_TRUE(Optoacoustic::setReplayCallback(&replayFirst, displayC, 7));
    // A context may hold several entries. This one is kept beside C's entry for 7, as frames 2 and
    // 5 show.
    ASSERT_TRUE(Optoacoustic::setReplayCallback(&replayFirst, displayC, 8));

    send(1, -1);           // live, also while replay entries exist
    send(2, 7);            // both entries of B in order, and C's
    send(3, 9);            // no entry asked for it
    send(4, 7, -1, -1);    // negative size: live whatever the replay id
    send(5, 8);
    send(6, 7, -1, 10);    // one negative side is not enough

    // Six frames give 1 + 3 + 0 + 1 + 1 + 3 = 9 deliveries. Within one frame, entries are served
    // in the order they were set.
    const std::vector<Delivered> expected{
        {"live", displayA, 1, 1},  {"first", displayB, 2, 2}, {"second", displayB, 2, 2},
        {"first", displayC, 2, 2}, {"live", displayA, 4, 4},  {"first", displayC, 5, 5},
        {"first", displayB, 6, 6}, {"second", displayB, 6, 6}, {"first", displayC, 6, 6},
    };
    EXPECT_EQ(delivered(), expected);
}

TEST_F(FrameDispatchTest, ReplaysOfASecondDisplayAreServed)
{
    ASSERT_TRUE(Optoacoustic::setReplayCallback(&replayFirst, displayA, 1));
    ASSERT_TRUE(Optoacoustic::setReplayCallback(&replayFirst, displayB, 2));
    // The controller only knows the context that came first. The frame must still reach B, so the
    // dispatcher has to choose by replay id and not by the registered context.
    ASSERT_EQ(link()->frameContext(), displayA);
    send(10, 2);
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{"first", displayB, 10, 10}}));
}

TEST_F(FrameDispatchTest, AReplayRequestSendsTheKeptFrameToItsReplayEntryUnlessSilent)
{
    ASSERT_TRUE(Optoacoustic::setLiveCallback(&liveCallback, displayA));
    ASSERT_TRUE(Optoacoustic::setReplayCallback(&replayFirst, displayB, 42));
    COALinkSimulated::Frame kept;
    kept.frameId = 20;
    kept.width = 4;
    kept.height = 2;
    kept.flags = OA_IMAGE_COMBINED;
    kept.pixels = {20, 0};
    link()->setReplayFrame(kept);

    // The kept frame goes out under the replay id of the request, 42, and so finds B's entry. The
    // live callback of A does not see it.
    EXPECT_EQ(link()->replayFrame(20, 42), 0);
    EXPECT_EQ(link()->replayFrame(21, 42), -1); // nothing kept for it
    link()->setReplaySilent(true);
    // A silent controller accepts the request and returns 0 but sends no frame, so success does
    // not promise a delivery.
    EXPECT_EQ(link()->replayFrame(20, 42), 0);
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{"first", displayB, 20, 20}}));
    // The refused request is counted and listed too.
    EXPECT_EQ(link()->callCount(COALinkSimulated::CallReplayFrame), 3);
    EXPECT_EQ(link()->replayRequests(), (std::vector<uint64_t>{20, 21, 20}));
}

TEST_F(FrameDispatchTest, ControllerFailuresGiveFalseAndKeepTheManagersState)
{
    link()->setResult(COALinkSimulated::CallNewFrameCallback, -1);
    // The callback is stored despite the false result, which the removals below depend on.
    EXPECT_FALSE(Optoacoustic::setLiveCallback(&liveCallback, displayA));
    // The manager counts the dispatcher as registered: a second callback
    // does not try again.
    EXPECT_TRUE(Optoacoustic::setReplayCallback(&replayFirst, displayA, 3));
    EXPECT_EQ(link()->callCount(COALinkSimulated::CallNewFrameCallback), 1);
    EXPECT_EQ(link()->frameCallback(), nullptr);

    // Succeeds without a controller call, as the live entry is still there. Removing that one is
    // what makes the second call, and it fails.
    EXPECT_TRUE(Optoacoustic::removeReplayCallback(displayA));
    EXPECT_FALSE(Optoacoustic::removeLiveCallback(&liveCallback, displayA));
    EXPECT_EQ(link()->callCount(COALinkSimulated::CallNewFrameCallback), 2);
    link()->setResult(COALinkSimulated::CallNewFrameCallback, 0);

    // Any nonzero result checked here, positive or negative, counts as a failure.
    link()->setResult(COALinkSimulated::CallStatusCallback, 2);
    EXPECT_FALSE(Optoacoustic::setStatusCallback([](void*, oaStatusMsg, char*) { return true; }, displayA));
    // B's context does not match the stored one, so the controller is not called. The failed set
    // did store A, and its removal makes the second call.
    EXPECT_TRUE(Optoacoustic::removeStatusCallback(displayB));
    EXPECT_EQ(link()->callCount(COALinkSimulated::CallStatusCallback), 1);
    EXPECT_FALSE(Optoacoustic::removeStatusCallback(displayA));
    EXPECT_EQ(link()->callCount(COALinkSimulated::CallStatusCallback), 2);
}

namespace {

// Text is filled only for the kinds that carry a string, while hasData tells for each kind whether
// a pointer came along.
struct StatusSeen {
    oaStatusMsg kind;
    std::string text;
    bool hasData;
};

std::vector<StatusSeen> g_status;
oaSystemInfo g_systemInfo;

bool statusCallback(void*, oaStatusMsg kind, char* data)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // The system information is a binary record, so it is copied as bytes and never read as a
    // string.
    if (kind == OA_STATUS_LASER_SYSINFO && data)
        std::memcpy(&g_systemInfo, data, sizeof(g_systemInfo));
    const bool isText = kind == OA_STATUS_STATE_TEXT || kind == OA_STATUS_TRIGGER || kind == OA_STATUS_LASER_TEXT;
    // A null pointer is replaced by an empty string, since building a std::string from null is
    // undefined.
    g_status.push_back({kind, isText && data ? data : "", data != nullptr});
    return true;
}

} // namespace

TEST_F(FrameDispatchTest, StatusMessagesOfEveryKindReachTheStatusCallback)
{
    // SetUp does not clear this list. Doing it before the callback is registered means no other
    // thread is adding to it.
    g_status.clear();
    ASSERT_TRUE(Optoacoustic::setStatusCallback(&statusCallback, displayA));
    for (oaStatusMsg kind : {OA_STATUS_UNDEFINED, OA_STATUS_INITIALIZING, OA_STATUS_CONNECTED, OA_STATUS_RUNNING,
                             OA_STATUS_STOPPED, OA_STATUS_DISCONNECTED, OA_STATUS_ERROR})
        link()->sendStatus(kind);
    link()->sendStatusText(OA_STATUS_STATE_TEXT, "Warming up");
    link()->sendStatusText(OA_STATUS_TRIGGER, "2");
    link()->sendStatusText(OA_STATUS_LASER_TEXT, "Laser armed");
    COALinkSimulated::SystemInfo info;
    info.temperature = 31.5f;
    info.pulsesLong = 4242;
    info.switches = 0x10;
    info.laserState = "FIRING";
    link()->sendSystemInfo(info);
    link()->waitIdle();

    ASSERT_TRUE(Optoacoustic::removeStatusCallback(displayA));
    // Sent after the removal, so it must leave no record: 7 plain kinds, 3 texts and 1 system
    // record make the 11 expected below.
    link()->sendStatus(OA_STATUS_STOPPED);
    link()->waitIdle();

    std::lock_guard<std::mutex> guard(g_lock);
    ASSERT_EQ(g_status.size(), 11u);
    EXPECT_EQ(g_status[0].kind, OA_STATUS_UNDEFINED);
    EXPECT_EQ(g_status[6].kind, OA_STATUS_ERROR);
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(g_status[i].hasData) << i;
    EXPECT_EQ(g_status[7].text, "Warming up");
    EXPECT_EQ(g_status[8].text, "2");
    EXPECT_EQ(g_status[9].text, "Laser armed");
    EXPECT_EQ(g_status[10].kind, OA_STATUS_LASER_SYSINFO);
    // The braces hand the macro a temporary copy instead of a reference into the record, and they
    // refuse a narrowing conversion should the field's type grow.
    EXPECT_FLOAT_EQ(float{g_systemInfo.temperature}, 31.5f);
    EXPECT_EQ(uint32_t{g_systemInfo.pulsesLong}, 4242u);
    EXPECT_EQ(g_systemInfo.switches, 0x10);
    EXPECT_STREQ(g_systemInfo.laserState, "FIRING");
}

namespace {

// A live callback that changes the callbacks from inside the dispatch.
bool reentrantCallback(void* context, oaFrameData* frame, uchar* bits)
{
    note("live", context, frame, bits);
    // Adds an entry and takes it away again, so the callbacks end as they began. Both calls need
    // the lock that a dispatch normally holds.
    Optoacoustic::setReplayCallback(&replayFirst, context, 99);
    Optoacoustic::removeReplayCallback(context);
    return true;
}

} // namespace

TEST_F(FrameDispatchTest, CallbacksRunUnlockedBetweenResetAndInit)
{
    // Takes away the lock that SetUp put in place, so the callback can change entries during its
    // own dispatch.
    Optoacoustic::resetCallbacks();
    ASSERT_TRUE(Optoacoustic::setLiveCallback(&reentrantCallback, displayA));
    send(1, -1);
    // With the lock in place this dispatch could never finish.
    EXPECT_EQ(delivered(), (std::vector<Delivered>{{"live", displayA, 1, 1}}));
    // Puts the lock back for the removals in TearDown.
    Optoacoustic::initCallbacks();
}

namespace {

// Points to a promise local to the running test. A promise can be fulfilled only once, so that
// test may let just one frame reach the callback.
std::promise<void>* g_entered = nullptr;
std::shared_future<void> g_release;

bool blockingCallback(void* context, oaFrameData* frame, uchar* bits)
{
    g_entered->set_value();
    g_release.wait();
    note("live", context, frame, bits);
    return true;
}

} // namespace

TEST_F(FrameDispatchTest, ChangesWaitForARunningDispatch)
{
    std::promise<void> entered;
    std::promise<void> release;
    // Both globals must be set before the callback is registered, because it uses them on another
    // thread.
    g_entered = &entered;
    g_release = release.get_future().share();
    ASSERT_TRUE(Optoacoustic::setLiveCallback(&blockingCallback, displayA));
    send(1, -1);
    // From here on the dispatch is known to be inside the callback, so the change below is sure to
    // meet it.
    entered.get_future().wait();

    // Needs a thread of its own: a deferred task would not start until get(), and wait_for would
    // not report a timeout.
    auto change = std::async(std::launch::async,
                             [this] { return Optoacoustic::setReplayCallback(&replayFirst, displayB, 4); });
    // A thread that starts late also ends in a timeout, so a busy machine cannot make this check
    // fail.
    EXPECT_EQ(change.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // Must come before get(), which would otherwise wait forever.
    release.set_value();
    EXPECT_TRUE(change.get());
    EXPECT_EQ(delivered().size(), 1u);
}

TEST_F(FrameDispatchTest, ColourTablesHaveTheirShapesAndGoToTheController)
{
    Optoacoustic::init();
    RGBQUAD* hg = Optoacoustic::getOAColorTableHG();
    RGBQUAD* ox = Optoacoustic::getOAColorTableOX();
    ASSERT_NE(hg, nullptr);
    ASSERT_NE(ox, nullptr);
    // The controller lists the OX table first and the HG table second.
    EXPECT_EQ(link()->colorTables(), (std::array<RGBQUAD*, 2>{ox, hg}));

    struct Entry {
        int index;
        int red, green, blue;
    };
    // Red rises first, then green, then blue, so the colours run from almost black through red and
    // yellow to white.
    for (const Entry& e : std::vector<Entry>{{0, 1, 0, 0}, {1531, 255, 0, 0}, {1536, 255, 0, 0},
                                             {3068, 255, 255, 0}, {3072, 255, 255, 0}, {4094, 255, 255, 255},
                                             {4095, 255, 255, 255}}) {
        EXPECT_EQ(hg[e.index].rgbRed, e.red) << e.index;
        EXPECT_EQ(hg[e.index].rgbGreen, e.green) << e.index;
        EXPECT_EQ(hg[e.index].rgbBlue, e.blue) << e.index;
    }
    // Starts at 1 because each entry is compared with the one before it: brightness may stay level
    // but must not fall.
    for (int i = 1; i < Optoacoustic::kColorTableSize; ++i) {
        EXPECT_GE(hg[i].rgbRed + hg[i].rgbGreen + hg[i].rgbBlue,
                  hg[i - 1].rgbRed + hg[i - 1].rgbGreen + hg[i - 1].rgbBlue) << i;
        ASSERT_EQ(hg[i].rgbReserved, 255);
        ASSERT_EQ(ox[i].rgbReserved, 255);
    }
    EXPECT_EQ(hg[766].rgbRed, 128);

    const auto rgb = [](const RGBQUAD& q) { return std::vector<int>{q.rgbRed, q.rgbGreen, q.rgbBlue}; };
    // The OX table walks round the hue circle from violet through red, yellow and green to cyan.
    // Pure red, yellow and green are 60 degrees apart, about 993 entries each: 1138, 2131, 3125.
    EXPECT_EQ(rgb(ox[0]), (std::vector<int>{218, 0, 255}));
    EXPECT_EQ(rgb(ox[4095]), (std::vector<int>{0, 255, 249}));
    EXPECT_EQ(rgb(ox[1138]), (std::vector<int>{255, 0, 0}));     // 360 degrees
    EXPECT_EQ(rgb(ox[2131]), (std::vector<int>{255, 255, 0}));   // yellow
    EXPECT_EQ(rgb(ox[3125]), (std::vector<int>{0, 255, 0}));     // green

    // The controller is given null pointers, but the manager keeps its table at the same address.
    Optoacoustic::destroy();
    EXPECT_EQ(link()->colorTables(), (std::array<RGBQUAD*, 2>{nullptr, nullptr}));
    EXPECT_EQ(Optoacoustic::getOAColorTableHG(), hg);
}
