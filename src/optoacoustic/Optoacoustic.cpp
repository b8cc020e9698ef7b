/*
 * Shares the controller's single frame callback among one live receiver and a list of replay
 * receivers, all kept in one static State. The set and remove functions change that state and then
 * let updateRegistration install or withdraw dispatch. dispatch runs for each incoming frame,
 * sorts it into live or replay and calls the matching receivers under the same lock. The status
 * callback bypasses the dispatcher and goes straight to the controller. The colour tables are
 * computed in init and stay owned by the state, while the controller gets plain pointers.
 */
#include "optoacoustic/Optoacoustic.h"

#include "platform/OaLink.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace Optoacoustic {

namespace {

struct ReplayEntry {
    int32_t replayId;
    void* context;
    FrameCallback callback;
};

// The callback fields are read and changed under CallbackGuard, except the status pair. registered
// holds what was last asked of the controller, so that updateRegistration can skip calls that
// change nothing.
struct State {
    FrameCallback live = nullptr;
    void* liveContext = nullptr;
    std::vector<ReplayEntry> replays;
    StatusCallback status = nullptr;
    void* statusContext = nullptr;
    COALink::FrameCallback registered = nullptr;
    std::unique_ptr<RGBQUAD[]> hg;
    std::unique_ptr<RGBQUAD[]> ox;
};

State& state()
{
    static State instance;
    return instance;
}

// Shared so that a dispatch under way keeps its mutex alive when
// resetCallbacks drops the lock.
std::atomic<std::shared_ptr<std::mutex>>& callbackLock()
{
    static std::atomic<std::shared_ptr<std::mutex>> lock;
    return lock;
}

// Holds the callback lock when one exists.
class CallbackGuard {
public:
    CallbackGuard() : m_mutex(callbackLock().load())
    {
        if (m_mutex)
            m_guard = std::unique_lock<std::mutex>(*m_mutex);
    }

private:
    // Declared before m_guard so that it is destroyed after it: the mutex is unlocked first, and
    // only then may its last reference go.
    std::shared_ptr<std::mutex> m_mutex;
    std::unique_lock<std::mutex> m_guard;
};

// A frame counts as live with replay id -1, or when width and height are both negative, whatever
// its replay id. One negative dimension alone is not enough.
bool isLiveFrame(const oaImageInfo& info)
{
    return info.replayId == -1 || (info.width < 0 && info.height < 0);
}

bool dispatch(void* /*context*/, oaFrameData* frame, uchar* bits)
{
    if (!frame)
        return true;
    // Held while the receivers run, so a remove call from another thread returns only after a
    // dispatch under way has finished. A receiver must not set or remove frame callbacks itself
    // while the lock exists, as the mutex is not recursive.
    CallbackGuard guard;
    State& s = state();
    if (isLiveFrame(frame->info)) {
        if (s.live)
            s.live(s.liveContext, frame, bits);
        return true;
    }
    // Every display that asked for this replay gets it, whichever of them
    // installed the dispatcher. A copy, as a callback may change the list
    // while no lock exists.
    const int32_t replayId = frame->info.replayId;
    std::vector<ReplayEntry> matching;
    std::copy_if(s.replays.begin(), s.replays.end(), std::back_inserter(matching),
                 [replayId](const ReplayEntry& entry) { return entry.replayId == replayId && entry.callback; });
    for (const ReplayEntry& entry : matching)
        entry.callback(entry.context, frame, bits);
    return true;
}

// Called with the callback lock held.
bool updateRegistration(void* context)
{
    State& s = state();
    const bool anyReplay = std::any_of(s.replays.begin(), s.replays.end(),
                                       [](const ReplayEntry& entry) { return entry.callback != nullptr; });
    // The dispatcher is wanted from the first receiver to the last. Adding a second replay, for
    // example, leaves wanted equal to registered and the controller is not called.
    const COALink::FrameCallback wanted = (s.live || anyReplay) ? &dispatch : nullptr;
    if (wanted == s.registered)
        return true;
    s.registered = wanted;
    return COALink::getInstance()->setNewFrameCallback(wanted, context) == 0;
}

// Rounds to nearest after clamping, so 127.5 becomes 128 and values outside 0 to 255 cannot wrap.
uint8_t toByte(double value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// 0 up to first, 255 from last, even steps between.
double ramp(int entry, int first, int last, double from)
{
    if (entry <= first)
        return entry < first ? 0.0 : from;
    if (entry >= last)
        return 255.0;
    // For green, with first 1536, last 3068 and from 0, entry 2302 gives 255 * 766 / 1532 = 127.5.
    // The checks above keep entry strictly between first and last, so the divisor is not zero.
    return from + (255.0 - from) * (entry - first) / (last - first);
}

// Black through red and yellow to white.
void fillHaemoglobin(RGBQUAD* table)
{
    for (int i = 0; i < kColorTableSize; ++i) {
        // Red starts at 1 rather than 0, so entry 0 is not quite black. Each colour begins to rise
        // only after the previous one has reached 255.
        table[i].rgbRed = toByte(ramp(i, 0, 1531, 1.0));
        table[i].rgbGreen = toByte(ramp(i, 1536, 3068, 0.0));
        table[i].rgbBlue = toByte(ramp(i, 3072, 4094, 0.0));
        table[i].rgbReserved = 255;
    }
}

// Full saturation and brightness; hue is in degrees and must not be negative. Hue 291.3 gives
// sector 4 with rising 0.855, hence blue 255, red 218 and green 0.
RGBQUAD fromHue(double hue)
{
    hue = std::fmod(hue, 360.0);
    const double sector = hue / 60.0;
    const double rising = sector - std::floor(sector);
    const double falling = 1.0 - rising;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(sector)) {
    case 0: r = 1; g = rising; break;
    case 1: r = falling; g = 1; break;
    case 2: g = 1; b = rising; break;
    case 3: g = falling; b = 1; break;
    case 4: r = rising; b = 1; break;
    default: r = 1; b = falling; break;
    }
    // RGBQUAD is filled in the order blue, green, red, reserved.
    return {toByte(b * 255.0), toByte(g * 255.0), toByte(r * 255.0), 255};
}

// A hue sweep from magenta-violet through red, yellow and green to cyan.
void fillOxygenation(RGBQUAD* table)
{
    constexpr double kFirstHue = 291.3;
    // Written past 360 so that the sweep runs upwards through red; fromHue takes it back to 178.6.
    constexpr double kLastHue = 360.0 + 178.6;
    for (int i = 0; i < kColorTableSize; ++i)
        table[i] = fromHue(kFirstHue + (kLastHue - kFirstHue) * i / (kColorTableSize - 1));
}

} // namespace

void init()
{
    State& s = state();
    s.hg = std::make_unique<RGBQUAD[]>(kColorTableSize);
    s.ox = std::make_unique<RGBQUAD[]>(kColorTableSize);
    fillHaemoglobin(s.hg.get());
    fillOxygenation(s.ox.get());
    COALink::getInstance()->setColorTables(s.ox.get(), s.hg.get());
}

void destroy()
{
    COALink::getInstance()->setColorTables(nullptr, nullptr);
}

RGBQUAD* getOAColorTableHG()
{
    return state().hg.get();
}

RGBQUAD* getOAColorTableOX()
{
    return state().ox.get();
}

void initCallbacks()
{
    callbackLock().store(std::make_shared<std::mutex>());
}

void resetCallbacks()
{
    callbackLock().store(nullptr);
}

bool setLiveCallback(FrameCallback callback, void* context)
{
    CallbackGuard guard;
    state().live = callback;
    state().liveContext = context;
    return updateRegistration(context);
}

bool removeLiveCallback(FrameCallback, void* context)
{
    CallbackGuard guard;
    State& s = state();
    // A context that no longer owns the live slot changes nothing and still succeeds, so a late
    // removal cannot drop the callback of the display that took over.
    if (s.liveContext != context)
        return true;
    s.live = nullptr;
    s.liveContext = nullptr;
    return updateRegistration(context);
}

bool setReplayCallback(FrameCallback callback, void* context, long replayId)
{
    CallbackGuard guard;
    // Entries are not checked for duplicates: a context that registers the same id twice is called
    // twice per frame. An id of 4294967301 is stored as 5.
    state().replays.push_back({static_cast<int32_t>(replayId), context, callback});
    return updateRegistration(context);
}

bool removeReplayCallback(void* context)
{
    CallbackGuard guard;
    // Drops every replay of this context, whatever the id.
    std::erase_if(state().replays, [context](const ReplayEntry& entry) { return entry.context == context; });
    return updateRegistration(context);
}

bool setStatusCallback(StatusCallback callback, void* context)
{
    state().status = callback;
    state().statusContext = context;
    return COALink::getInstance()->setStatusCallback(callback, context) == 0;
}

bool removeStatusCallback(void* context)
{
    State& s = state();
    if (s.statusContext != context)
        return true;
    s.status = nullptr;
    s.statusContext = nullptr;
    return COALink::getInstance()->setStatusCallback(nullptr, nullptr) == 0;
}

} // namespace Optoacoustic
