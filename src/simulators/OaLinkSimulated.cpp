#include "simulators/OaLinkSimulated.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace {

constexpr size_t kImageInfoBytes = 66;
constexpr size_t kSystemInfoBytes = 144;
constexpr size_t kParamBytes = 98;
constexpr size_t kLaserStateBytes = 24;

// Writes value little-endian at offset, as the controller's records hold it.
template <typename T>
void put(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    using Bits = std::conditional_t<sizeof(T) == 8, uint64_t,
                                    std::conditional_t<sizeof(T) == 4, uint32_t, uint16_t>>;
    const Bits raw = std::bit_cast<Bits>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[offset + i] = static_cast<uint8_t>(raw >> (8 * i));
}

} // namespace

COALinkSimulated* COALinkSimulated::instance()
{
    static COALinkSimulated simulated;
    return &simulated;
}

COALinkSimulated::COALinkSimulated() : m_thread([this] { run(); })
{
    COALink::setInstance(this);
}

COALinkSimulated::~COALinkSimulated()
{
    COALink::setInstance(nullptr);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

int COALinkSimulated::record(Call call)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_counts[call];
    return m_results[call];
}

template <typename Callback>
int COALinkSimulated::registerCallback(Call call, Callback& slot, void*& slotContext, Callback callback, void* context)
{
    const int result = record(call);
    std::lock_guard<std::mutex> guard(m_lock);
    if (result == 0) {
        slot = callback;
        slotContext = callback ? context : nullptr;
    }
    return result;
}

int COALinkSimulated::setNewFrameCallback(FrameCallback callback, void* context)
{
    return registerCallback(CallNewFrameCallback, m_frameCallback, m_frameContext, callback, context);
}

int COALinkSimulated::setStatusCallback(StatusCallback callback, void* context)
{
    const int result = record(CallStatusCallback);
    std::unique_lock<std::mutex> guard(m_lock);
    // A caller off the delivery thread may free the old callback's context
    // as soon as this returns, so a delivery through it must be over first.
    // The delivery thread itself changing it from inside a callback must
    // not wait for itself.
    if (std::this_thread::get_id() != m_thread.get_id())
        m_changed.wait(guard, [this] { return !m_statusDelivering; });
    if (result == 0) {
        m_statusCallback = callback;
        m_statusContext = callback ? context : nullptr;
    }
    return result;
}

int COALinkSimulated::setColorTables(RGBQUAD* ox, RGBQUAD* hg)
{
    const int result = record(CallColorTables);
    std::lock_guard<std::mutex> guard(m_lock);
    if (result == 0) {
        m_ox = ox;
        m_hg = hg;
    }
    return result;
}

int COALinkSimulated::setParams(const OAParams* params)
{
    const int result = record(CallParams);
    std::lock_guard<std::mutex> guard(m_lock);
    if (result == 0 && params) {
        m_params.resize(kParamBytes);
        std::memcpy(m_params.data(), params, kParamBytes);
    }
    return result;
}

int COALinkSimulated::replayFrame(uint64_t frameId, uint32_t context)
{
    const int result = record(CallReplayFrame);
    std::optional<Frame> frame;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_replayRequests.push_back(frameId);
        if (result != 0)
            return result;
        const auto kept = m_replayFrames.find(static_cast<int64_t>(frameId));
        if (kept == m_replayFrames.end())
            return -1;
        if (m_replaySilent)
            return 0;
        frame = kept->second;
    }
    frame->replayId = static_cast<int32_t>(context);
    sendFrame(*frame);
    return 0;
}

void COALinkSimulated::setReplayFrame(const Frame& frame)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_replayFrames.insert_or_assign(frame.frameId, frame);
}

void COALinkSimulated::setReplaySilent(bool silent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_replaySilent = silent;
}

std::vector<uint64_t> COALinkSimulated::replayRequests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_replayRequests;
}

void COALinkSimulated::resetSimulation()
{
    waitIdle();
    std::lock_guard<std::mutex> guard(m_lock);
    m_frameCallback = nullptr;
    m_frameContext = nullptr;
    m_statusCallback = nullptr;
    m_statusContext = nullptr;
    m_ox = m_hg = nullptr;
    m_params.clear();
    m_replayFrames.clear();
    m_replayRequests.clear();
    m_replaySilent = false;
    m_results.fill(0);
    m_counts.fill(0);
}

void COALinkSimulated::setResult(Call call, int result)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_results[call] = result;
}

int COALinkSimulated::callCount(Call call) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_counts[call];
}

COALinkSimulated::FrameCallback COALinkSimulated::frameCallback() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frameCallback;
}

void* COALinkSimulated::frameContext() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frameContext;
}

std::array<RGBQUAD*, 2> COALinkSimulated::colorTables() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return {m_ox, m_hg};
}

std::vector<uint8_t> COALinkSimulated::lastParamBytes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_params;
}

std::vector<uint8_t> COALinkSimulated::imageInfoBytes(const Frame& frame)
{
    std::vector<uint8_t> bytes(kImageInfoBytes, 0);
    put(bytes, 4, frame.length.value_or(static_cast<int32_t>(frame.pixels.size())));
    put(bytes, 8, frame.width);
    put(bytes, 12, frame.height);
    put(bytes, 24, frame.bitsPerPixel);
    put(bytes, 28, frame.flags);
    put(bytes, 30, frame.frameId);
    put(bytes, 38, frame.replayId);
    put(bytes, 42, frame.energyShort);
    put(bytes, 46, frame.energyLong);
    put(bytes, 50, frame.temperature);
    put(bytes, 58, frame.frameRate);
    put(bytes, 64, frame.tag);
    return bytes;
}

std::vector<uint8_t> COALinkSimulated::systemInfoBytes(const SystemInfo& info)
{
    std::vector<uint8_t> bytes(kSystemInfoBytes, 0);
    put(bytes, 4, info.energyShort);
    put(bytes, 8, info.energyLong);
    put(bytes, 12, info.temperature);
    put(bytes, 16, info.waterFlow);
    put(bytes, 20, info.pulsesShort);
    put(bytes, 24, info.pulsesLong);
    put(bytes, 28, info.switches);
    put(bytes, 30, info.gain);
    put(bytes, 34, info.attenuatorShort);
    put(bytes, 38, info.attenuatorLong);
    const size_t textLength = std::min(info.laserState.size(), kLaserStateBytes - 1);
    std::memcpy(bytes.data() + 42, info.laserState.data(), textLength);
    return bytes;
}

void COALinkSimulated::sendFrame(const Frame& frame)
{
    Delivery delivery;
    delivery.isFrame = true;
    delivery.record = imageInfoBytes(frame);
    delivery.pixels = frame.pixels;
    enqueue(std::move(delivery));
}

void COALinkSimulated::sendStatus(oaStatusMsg kind)
{
    Delivery delivery;
    delivery.kind = kind;
    enqueue(std::move(delivery));
}

void COALinkSimulated::sendStatusText(oaStatusMsg kind, const std::string& text)
{
    Delivery delivery;
    delivery.kind = kind;
    delivery.data.emplace(text.begin(), text.end());
    delivery.data->push_back('\0');
    enqueue(std::move(delivery));
}

void COALinkSimulated::sendSystemInfo(const SystemInfo& info)
{
    Delivery delivery;
    delivery.kind = OA_STATUS_LASER_SYSINFO;
    const std::vector<uint8_t> bytes = systemInfoBytes(info);
    delivery.data.emplace(bytes.begin(), bytes.end());
    enqueue(std::move(delivery));
}

void COALinkSimulated::waitIdle()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return m_queue.empty() && !m_delivering; });
}

void COALinkSimulated::enqueue(Delivery delivery)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(std::move(delivery));
    }
    m_changed.notify_all();
}

void COALinkSimulated::run()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        Delivery delivery = std::move(m_queue.front());
        m_queue.pop_front();
        m_delivering = true;
        guard.unlock();
        deliver(delivery);
        guard.lock();
        m_delivering = false;
        m_changed.notify_all();
    }
}

// Runs on the controller's thread without its lock, so a callback may call
// back into the controller.
void COALinkSimulated::deliver(Delivery& delivery)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (delivery.isFrame) {
        const FrameCallback callback = m_frameCallback;
        void* const context = m_frameContext;
        guard.unlock();
        if (!callback)
            return;
        oaImageInfo info;
        std::memcpy(&info, delivery.record.data(), kImageInfoBytes);
        oaFrameData frame(&info, delivery.pixels.empty() ? nullptr : delivery.pixels.data());
        callback(context, &frame, frame.bits);
        return;
    }
    const StatusCallback callback = m_statusCallback;
    void* const context = m_statusContext;
    if (!callback)
        return;
    m_statusDelivering = true;
    guard.unlock();
    callback(context, delivery.kind, delivery.data ? delivery.data->data() : nullptr);
    guard.lock();
    m_statusDelivering = false;
    m_changed.notify_all();
}
