/*
 * Keeps a simulated USB bus that maps handles to boxes and turns plugging, unplugging and
 * renumeration into attach and detach events. Bus changes push events onto a queue under mutex_,
 * and one thread started by start() hands them to the client's callbacks with the lock released.
 * Transfers look up the box by handle under the lock, then run in the box without it. Streams are
 * small records kept beside the bus whose reads become ordinary transfers. stop() ends the thread
 * before it drops streams and callbacks.
 */
#include "simulators/UsbSimulatedKit.h"

#include <algorithm>
#include <cstring>

namespace platform {

UsbSimulatedKit::~UsbSimulatedKit()
{
    stop();
}

// ---------------------------------------------------------------- bus side

void UsbSimulatedKit::plug(const std::shared_ptr<UsbSimulatedBox>& box)
{
    // The hook holds a weak pointer because the box stores the hook; a shared pointer would make
    // the box own itself.
    std::weak_ptr<UsbSimulatedBox> weak = box;
    box->setRenumerateHook([this, weak] { renumerate(weak); });
    std::lock_guard lock(mutex_);
    const UsbDeviceHandle handle = connect(box);
    // Before start() the box is only placed on the bus; start() then queues its attach event.
    if (started_ && matches(*box))
        queueAttach(handle, *box);
}

void UsbSimulatedKit::unplug(const std::shared_ptr<UsbSimulatedBox>& box)
{
    // Done for a box that is not on the bus too; such a box just causes no event.
    box->disconnect();
    std::lock_guard lock(mutex_);
    for (auto it = bus_.begin(); it != bus_.end(); ++it) {
        if (it->second != box)
            continue;
        if (started_ && matches(*box))
            queueDetach(it->first);
        bus_.erase(it);
        return;
    }
}

// The controller left the bus to start its firmware and comes back under a
// new handle with its new identifier.
void UsbSimulatedKit::renumerate(const std::weak_ptr<UsbSimulatedBox>& weak)
{
    const std::shared_ptr<UsbSimulatedBox> box = weak.lock();
    if (!box)
        return;
    std::lock_guard lock(mutex_);
    for (auto it = bus_.begin(); it != bus_.end(); ++it) {
        if (it->second != box)
            continue;
        // Unlike unplug(), this does not ask matches(): the box already reports its new
        // identifier, which says nothing about the old handle. A client can therefore get a detach
        // for a handle it was not told about.
        if (started_)
            queueDetach(it->first);
        bus_.erase(it);
        break;
    }
    const UsbDeviceHandle handle = connect(box);
    if (started_ && matches(*box))
        queueAttach(handle, *box);
}

UsbDeviceHandle UsbSimulatedKit::connect(const std::shared_ptr<UsbSimulatedBox>& box)
{
    // Streams draw from the same counter, and a box that returns gets a fresh number, so its old
    // handle finds nothing in bus_.
    const UsbDeviceHandle handle = nextHandle_++;
    bus_[handle] = box;
    return handle;
}

// Zero in a table entry accepts any value: {0x04B4, 0} takes the box under whatever product
// identifier it shows. An empty table matches nothing. The caller holds mutex_, which guards
// matches_.
bool UsbSimulatedKit::matches(const UsbSimulatedBox& box) const
{
    const uint16_t product = box.productId();
    return std::any_of(matches_.begin(), matches_.end(), [&](const UsbMatch& m) {
        return (m.vendorId == 0 || m.vendorId == box.vendorId()) && (m.productId == 0 || m.productId == product);
    });
}

void UsbSimulatedKit::queueAttach(UsbDeviceHandle handle, const UsbSimulatedBox& box)
{
    queue_.push_back({true, UsbDeviceInfo{handle, box.vendorId(), box.productId(), 0, 0}});
    changed_.notify_all();
}

void UsbSimulatedKit::queueDetach(UsbDeviceHandle handle)
{
    queue_.push_back({false, UsbDeviceInfo{handle, 0, 0, 0, 0}});
    changed_.notify_all();
}

bool UsbSimulatedKit::waitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, since the last event may still be in its callback. Called from
    // a callback, this would run into its timeout.
    return changed_.wait_for(lock, timeout, [this] { return queue_.empty() && !delivering_; });
}

uint32_t UsbSimulatedKit::detachesDelivered() const
{
    std::lock_guard lock(mutex_);
    return detaches_;
}

uint32_t UsbSimulatedKit::attachesDelivered() const
{
    std::lock_guard lock(mutex_);
    return attaches_;
}

// ---------------------------------------------------------------- kit thread

uint32_t UsbSimulatedKit::start(const std::vector<UsbMatch>& table, UsbKitEvents events)
{
    // Ends an earlier run first, outside the lock because stop() takes mutex_ itself. The delivery
    // counters carry on across runs.
    stop();
    std::lock_guard lock(mutex_);
    matches_ = table;
    events_ = std::move(events);
    started_ = true;
    for (const auto& [handle, box] : bus_) {
        if (matches(*box))
            queueAttach(handle, *box);
    }
    thread_ = std::thread([this] { deliverEvents(); });
    return kUsbSuccess;
}

void UsbSimulatedKit::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!started_)
            return;
        started_ = false;
        // Events not yet handed out are dropped without being counted; a callback already running
        // finishes before join() returns.
        queue_.clear();
        changed_.notify_all();
    }
    // The lock must be free here, as the thread needs it to wake and see started_ cleared.
    // Callbacks must not call stop(), which would join their own thread.
    thread_.join();
    std::lock_guard lock(mutex_);
    streams_.clear();
    // Only after the join, because deliverEvents() reads events_ without the lock.
    events_ = {};
}

void UsbSimulatedKit::waitForKnownEvents()
{
    // Generous: only a stalled kit thread takes this long.
    waitIdle(std::chrono::seconds(10));
}

void UsbSimulatedKit::deliverEvents()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !started_ || !queue_.empty(); });
        if (!started_)
            return;
        const Event event = queue_.front();
        queue_.pop_front();
        delivering_ = true;
        // Callbacks run unlocked so that they can call back into the kit, for example to start a
        // transfer.
        lock.unlock();
        if (event.attach && events_.attach)
            events_.attach(event.info);
        if (!event.attach && events_.detach)
            events_.detach(event.info.handle);
        lock.lock();
        delivering_ = false;
        // Counted after the callback returns, and also when no callback is set.
        ++(event.attach ? attaches_ : detaches_);
        changed_.notify_all();
    }
}

// ---------------------------------------------------------------- transfers

std::shared_ptr<UsbSimulatedBox> UsbSimulatedKit::boxOf(UsbDeviceHandle device) const
{
    // The returned shared pointer keeps the box alive through a transfer even if it is unplugged
    // meanwhile, and a waiting transfer does not hold up the bus.
    std::lock_guard lock(mutex_);
    const auto it = bus_.find(device);
    return it == bus_.end() ? nullptr : it->second;
}

uint32_t UsbSimulatedKit::transfer(UsbDeviceHandle device, uint8_t pipe, bool read, uint8_t* buffer,
                                   uint32_t length, uint32_t& transferred, uint32_t timeoutMs)
{
    transferred = 0;
    const auto box = boxOf(device);
    return box ? box->transfer(pipe, read, buffer, length, transferred, timeoutMs) : kUsbInvalidHandle;
}

uint32_t UsbSimulatedKit::transferDefaultPipe(UsbDeviceHandle device, bool read, uint8_t* buffer,
                                              uint32_t length, uint32_t& transferred, const SetupPacket& setup,
                                              uint32_t /*timeoutMs*/)
{
    transferred = 0;
    const auto box = boxOf(device);
    return box ? box->controlTransfer(setup, read, buffer, length, transferred) : kUsbInvalidHandle;
}

uint32_t UsbSimulatedKit::resetPipe(UsbDeviceHandle device, uint8_t pipe)
{
    const auto box = boxOf(device);
    return box ? box->resetPipe(pipe) : kUsbInvalidHandle;
}

uint32_t UsbSimulatedKit::streamOpen(UsbDeviceHandle device, uint8_t pipe, uint32_t bufferSize, uint32_t rxSize,
                                     bool /*blocking*/, uint32_t timeoutMs, UsbStreamHandle& stream)
{
    stream = 0;
    // Bit 7 of the pipe marks the device-to-host direction: 0x86 passes, 0x02 is refused.
    if ((pipe & 0x80) == 0 || rxSize == 0 || bufferSize < rxSize)
        return kUsbInvalidParameter;
    std::lock_guard lock(mutex_);
    if (bus_.find(device) == bus_.end())
        return kUsbInvalidHandle;
    stream = nextHandle_++;
    streams_[stream] = Stream{device, pipe, timeoutMs, false};
    return kUsbSuccess;
}

uint32_t UsbSimulatedKit::streamStart(UsbStreamHandle stream)
{
    std::lock_guard lock(mutex_);
    const auto it = streams_.find(stream);
    if (it == streams_.end())
        return kUsbInvalidHandle;
    it->second.started = true;
    return kUsbSuccess;
}

uint32_t UsbSimulatedKit::streamRead(UsbStreamHandle stream, uint8_t* buffer, uint32_t length,
                                     uint32_t& transferred)
{
    transferred = 0;
    Stream s;
    {
        std::lock_guard lock(mutex_);
        const auto it = streams_.find(stream);
        if (it == streams_.end())
            return kUsbInvalidHandle;
        // Works on a copy so the lock is not held while the read waits. A streamStop() or
        // streamClose() in the meantime affects later reads, not this one.
        s = it->second;
    }
    if (!s.started)
        return kUsbInvalidParameter;
    // Uses the timeout given at opening. Once the device has left the bus, the stream entry
    // remains but reads return kUsbInvalidHandle.
    return transfer(s.device, s.pipe, true, buffer, length, transferred, s.timeoutMs);
}

uint32_t UsbSimulatedKit::streamStop(UsbStreamHandle stream)
{
    std::lock_guard lock(mutex_);
    const auto it = streams_.find(stream);
    if (it == streams_.end())
        return kUsbInvalidHandle;
    it->second.started = false;
    return kUsbSuccess;
}

uint32_t UsbSimulatedKit::streamClose(UsbStreamHandle stream)
{
    std::lock_guard lock(mutex_);
    return streams_.erase(stream) == 1 ? kUsbSuccess : kUsbInvalidHandle;
}

uint32_t UsbSimulatedKit::deviceText(UsbDeviceHandle device, char* buffer, uint32_t& size)
{
    const auto box = boxOf(device);
    if (!box)
        return kUsbInvalidHandle;
    if (buffer == nullptr || size == 0)
        return kUsbInvalidParameter;
    const std::string text = box->description();
    // On entry size is the buffer's capacity, on return the bytes used with the terminator.
    // "Acquisition box" has 15 characters: capacity 64 gives size 16, while capacity 8 gives
    // "Acquisi" and size 8, still reported as success.
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    size = static_cast<uint32_t>(n + 1);
    return kUsbSuccess;
}

} // namespace platform
