#include "platform/UsbKitLibusb.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr std::chrono::seconds kCancelWait{5};
constexpr size_t kMaxStreamTransfers = 8;

int LIBUSB_CALL hotplugCallback(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* user)
{
    UsbKitLibusb::hotplugArrival(user, device, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    return 0;
}

} // namespace

// ---------------------------------------------------------------- device

struct UsbKitLibusb::Device {
    Device(libusb_device* d, libusb_device_handle* h) : device(libusb_ref_device(d)), handle(h) {}
    ~Device()
    {
        if (claimed)
            libusb_release_interface(handle, interfaceNumber);
        libusb_close(handle);
        libusb_unref_device(device);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    libusb_device* device;
    libusb_device_handle* handle;
    int interfaceNumber = 0;
    int alternateSetting = 0;
    bool claimed = false;
    libusb_device_descriptor descriptor{};
};

// ---------------------------------------------------------------- stream

// Read-ahead of an IN pipe into a ring buffer by up to eight transfers of
// rxSize bytes in flight; a transfer is only queued while the ring has room
// for its data, so nothing that arrives is dropped.
class UsbKitLibusb::Stream {
public:
    Stream(std::shared_ptr<Device> device, uint8_t pipe, uint32_t bufferSize, uint32_t rxSize, bool blocking,
           uint32_t timeoutMs)
        : device_(std::move(device)), pipe_(pipe), rxSize_(rxSize), blocking_(blocking), timeoutMs_(timeoutMs),
          ring_(bufferSize)
    {
        const size_t count = std::clamp<size_t>(bufferSize / rxSize, 1, kMaxStreamTransfers);
        for (size_t i = 0; i < count; ++i) {
            libusb_transfer* t = libusb_alloc_transfer(0);
            if (!t)
                break;
            buffers_.emplace_back(rxSize);
            libusb_fill_bulk_transfer(t, device_->handle, pipe_, buffers_.back().data(), static_cast<int>(rxSize),
                                      &Stream::completed, this, timeoutMs_);
            transfers_.push_back(t);
            idle_.push_back(t);
        }
    }

    ~Stream()
    {
        stop();
        std::lock_guard lock(mutex_);
        // A transfer the system never gave back must stay allocated.
        if (inFlight_ == 0) {
            for (libusb_transfer* t : transfers_)
                libusb_free_transfer(t);
        }
    }

    bool usable() const { return !transfers_.empty(); }

    uint32_t start()
    {
        std::lock_guard lock(mutex_);
        running_ = true;
        error_ = kUsbSuccess;
        return submitIdle();
    }

    uint32_t read(uint8_t* buffer, uint32_t length, uint32_t& transferred)
    {
        std::unique_lock lock(mutex_);
        const size_t wanted = blocking_ ? std::min<size_t>(length, ring_.size()) : 1;
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs_),
                          [&] { return size_ >= wanted || error_ != kUsbSuccess || !running_; });
        transferred = static_cast<uint32_t>(std::min<size_t>(length, size_));
        for (uint32_t i = 0; i < transferred; ++i) {
            buffer[i] = ring_[head_];
            head_ = (head_ + 1) % ring_.size();
        }
        size_ -= transferred;
        if (running_)
            submitIdle();
        if (transferred > 0)
            return kUsbSuccess;
        if (error_ != kUsbSuccess)
            return error_;
        return running_ ? kUsbTimeout : kUsbInvalidParameter;
    }

    uint32_t stop()
    {
        std::unique_lock lock(mutex_);
        running_ = false;
        for (libusb_transfer* t : transfers_) {
            if (std::find(idle_.begin(), idle_.end(), t) == idle_.end())
                libusb_cancel_transfer(t);
        }
        changed_.notify_all();
        return changed_.wait_for(lock, kCancelWait, [this] { return inFlight_ == 0; }) ? kUsbSuccess : kUsbTimeout;
    }

private:
    static void LIBUSB_CALL completed(libusb_transfer* t)
    {
        static_cast<Stream*>(t->user_data)->complete(t);
    }

    void complete(libusb_transfer* t)
    {
        std::lock_guard lock(mutex_);
        --inFlight_;
        idle_.push_back(t);
        if (t->status == LIBUSB_TRANSFER_COMPLETED || t->status == LIBUSB_TRANSFER_TIMED_OUT) {
            append(t->buffer, static_cast<size_t>(t->actual_length));
            if (running_)
                submitIdle();
        } else if (t->status != LIBUSB_TRANSFER_CANCELLED) {
            error_ = t->status == LIBUSB_TRANSFER_NO_DEVICE ? kUsbDeviceGone
                     : t->status == LIBUSB_TRANSFER_STALL  ? kUsbStall
                     : t->status == LIBUSB_TRANSFER_OVERFLOW ? kUsbOverflow
                                                             : kUsbIoError;
        }
        changed_.notify_all();
    }

    void append(const uint8_t* bytes, size_t n)
    {
        for (size_t i = 0; i < n && size_ < ring_.size(); ++i) {
            ring_[(head_ + size_) % ring_.size()] = bytes[i];
            ++size_;
        }
    }

    // Queues idle transfers while the ring can take what they bring.
    uint32_t submitIdle()
    {
        while (!idle_.empty() && error_ == kUsbSuccess && size_ + (inFlight_ + 1) * rxSize_ <= ring_.size()) {
            libusb_transfer* t = idle_.back();
            const int rc = libusb_submit_transfer(t);
            if (rc != LIBUSB_SUCCESS) {
                error_ = UsbKitLibusb::statusOf(rc);
                return error_;
            }
            idle_.pop_back();
            ++inFlight_;
        }
        return kUsbSuccess;
    }

    std::shared_ptr<Device> device_;
    uint8_t pipe_;
    uint32_t rxSize_;
    bool blocking_;
    uint32_t timeoutMs_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint8_t> ring_;
    size_t head_ = 0;
    size_t size_ = 0;
    std::vector<std::vector<uint8_t>> buffers_;
    std::vector<libusb_transfer*> transfers_;
    std::vector<libusb_transfer*> idle_;
    size_t inFlight_ = 0;
    bool running_ = false;
    uint32_t error_ = kUsbSuccess;
};

// ---------------------------------------------------------------- kit

UsbKitLibusb::UsbKitLibusb() = default;

UsbKitLibusb::~UsbKitLibusb()
{
    stop();
}

uint32_t UsbKitLibusb::statusOf(int libusbError)
{
    switch (libusbError) {
    case LIBUSB_SUCCESS: return kUsbSuccess;
    case LIBUSB_ERROR_TIMEOUT: return kUsbTimeout;
    case LIBUSB_ERROR_PIPE: return kUsbStall;
    case LIBUSB_ERROR_NO_DEVICE: return kUsbDeviceGone;
    case LIBUSB_ERROR_OVERFLOW: return kUsbOverflow;
    case LIBUSB_ERROR_NO_MEM: return kUsbInsufficientResources;
    case LIBUSB_ERROR_INVALID_PARAM: return kUsbInvalidParameter;
    case LIBUSB_ERROR_ACCESS:
    case LIBUSB_ERROR_NOT_FOUND:
    case LIBUSB_ERROR_NOT_SUPPORTED: return kUsbNotAvailable;
    default: return kUsbIoError;
    }
}

uint32_t UsbKitLibusb::start(const std::vector<UsbMatch>& table, UsbKitEvents events)
{
    stop();
    const int rc = libusb_init(&context_);
    if (rc != LIBUSB_SUCCESS) {
        context_ = nullptr;
        return kUsbNotAvailable;
    }
    {
        std::lock_guard lock(mutex_);
        matches_ = table;
        events_ = std::move(events);
        running_ = true;
    }
    handlingEvents_ = true;
    eventThread_ = std::thread([this] {
        while (handlingEvents_) {
            timeval tv{0, 100000};
            libusb_handle_events_timeout_completed(context_, &tv, nullptr);
        }
    });
    kitThread_ = std::thread([this] { deliverEvents(); });

    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(context_, &list);
        for (ssize_t i = 0; i < n; ++i) {
            if (matches(list[i]))
                queueArrival(list[i], true);
        }
        if (n >= 0)
            libusb_free_device_list(list, 1);
        return kUsbSuccess;
    }
    for (const UsbMatch& m : table) {
        libusb_hotplug_callback_handle handle = 0;
        const int events = LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
        const int r = libusb_hotplug_register_callback(
            context_, events, LIBUSB_HOTPLUG_ENUMERATE, m.vendorId ? m.vendorId : LIBUSB_HOTPLUG_MATCH_ANY,
            m.productId ? m.productId : LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, &hotplugCallback, this,
            &handle);
        if (r == LIBUSB_SUCCESS)
            hotplugHandles_.push_back(handle);
    }
    return kUsbSuccess;
}

void UsbKitLibusb::stop()
{
    if (!context_)
        return;
    for (const int handle : hotplugHandles_)
        libusb_hotplug_deregister_callback(context_, handle);
    hotplugHandles_.clear();
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        changed_.notify_all();
    }
    kitThread_.join();
    std::map<UsbStreamHandle, std::shared_ptr<Stream>> streams;
    std::map<UsbDeviceHandle, std::shared_ptr<Device>> devices;
    {
        std::lock_guard lock(mutex_);
        for (const Arrival& a : arrivals_)
            libusb_unref_device(a.device);
        arrivals_.clear();
        streams.swap(streams_);
        devices.swap(devices_);
        events_ = {};
    }
    streams.clear();
    devices.clear();
    handlingEvents_ = false;
    libusb_interrupt_event_handler(context_);
    eventThread_.join();
    libusb_exit(context_);
    context_ = nullptr;
}


void UsbKitLibusb::hotplugArrival(void* kit, libusb_device* device, bool arrived)
{
    static_cast<UsbKitLibusb*>(kit)->queueArrival(device, arrived);
}

void UsbKitLibusb::queueArrival(libusb_device* device, bool arrived)
{
    std::lock_guard lock(mutex_);
    if (!running_)
        return;
    arrivals_.push_back({arrived, libusb_ref_device(device)});
    changed_.notify_all();
}

bool UsbKitLibusb::matches(libusb_device* device) const
{
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(device, &d) != LIBUSB_SUCCESS)
        return false;
    return std::any_of(matches_.begin(), matches_.end(), [&](const UsbMatch& m) {
        return (m.vendorId == 0 || m.vendorId == d.idVendor) && (m.productId == 0 || m.productId == d.idProduct);
    });
}

void UsbKitLibusb::deliverEvents()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !running_ || !arrivals_.empty(); });
        if (!running_)
            return;
        const Arrival a = arrivals_.front();
        arrivals_.pop_front();
        lock.unlock();
        if (a.arrived)
            handleArrival(a.device);
        else
            handleDeparture(a.device);
        libusb_unref_device(a.device);
        lock.lock();
    }
}

void UsbKitLibusb::handleArrival(libusb_device* device)
{
    libusb_device_handle* raw = nullptr;
    if (libusb_open(device, &raw) != LIBUSB_SUCCESS)
        return;
    auto d = std::make_shared<Device>(device, raw);
    libusb_get_device_descriptor(device, &d->descriptor);
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) == LIBUSB_SUCCESS) {
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            d->interfaceNumber = config->interface[0].altsetting[0].bInterfaceNumber;
            d->alternateSetting = config->interface[0].altsetting[0].bAlternateSetting;
        }
        libusb_free_config_descriptor(config);
    }
    libusb_set_auto_detach_kernel_driver(raw, 1);
    d->claimed = libusb_claim_interface(raw, d->interfaceNumber) == LIBUSB_SUCCESS;

    UsbDeviceInfo info;
    info.vendorId = d->descriptor.idVendor;
    info.productId = d->descriptor.idProduct;
    info.interfaceNumber = static_cast<uint32_t>(d->interfaceNumber);
    info.alternateSetting = static_cast<uint32_t>(d->alternateSetting);
    std::function<bool(const UsbDeviceInfo&)> attach;
    {
        std::lock_guard lock(mutex_);
        info.handle = nextHandle_++;
        devices_[info.handle] = d;
        attach = events_.attach;
    }
    if (!attach || !attach(info)) {
        std::lock_guard lock(mutex_);
        devices_.erase(info.handle);
    }
}

void UsbKitLibusb::handleDeparture(libusb_device* device)
{
    UsbDeviceHandle handle = 0;
    std::function<void(UsbDeviceHandle)> detach;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [h, d] : devices_) {
            if (d->device == device)
                handle = h;
        }
        detach = events_.detach;
    }
    if (handle == 0)
        return;
    if (detach)
        detach(handle);
    std::lock_guard lock(mutex_);
    devices_.erase(handle);
}

std::shared_ptr<UsbKitLibusb::Device> UsbKitLibusb::deviceOf(UsbDeviceHandle handle) const
{
    std::lock_guard lock(mutex_);
    const auto it = devices_.find(handle);
    return it == devices_.end() ? nullptr : it->second;
}

std::shared_ptr<UsbKitLibusb::Stream> UsbKitLibusb::streamOf(UsbStreamHandle handle) const
{
    std::lock_guard lock(mutex_);
    const auto it = streams_.find(handle);
    return it == streams_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- transfers

uint32_t UsbKitLibusb::transfer(UsbDeviceHandle device, uint8_t pipe, bool read, uint8_t* buffer, uint32_t length,
                                uint32_t& transferred, uint32_t timeoutMs)
{
    transferred = 0;
    const auto d = deviceOf(device);
    if (!d)
        return kUsbInvalidHandle;
    if (read != ((pipe & LIBUSB_ENDPOINT_IN) != 0) || (buffer == nullptr && length > 0))
        return kUsbInvalidParameter;
    int actual = 0;
    const int rc = libusb_bulk_transfer(d->handle, pipe, buffer, static_cast<int>(length), &actual, timeoutMs);
    transferred = static_cast<uint32_t>(std::max(actual, 0));
    return statusOf(rc);
}

uint32_t UsbKitLibusb::transferDefaultPipe(UsbDeviceHandle device, bool read, uint8_t* buffer, uint32_t length,
                                           uint32_t& transferred, const SetupPacket& setup, uint32_t timeoutMs)
{
    transferred = 0;
    const auto d = deviceOf(device);
    if (!d)
        return kUsbInvalidHandle;
    const auto value = static_cast<uint16_t>(setup[2] | (setup[3] << 8));
    const auto index = static_cast<uint16_t>(setup[4] | (setup[5] << 8));
    const auto count = static_cast<uint16_t>(setup[6] | (setup[7] << 8));
    if (read != ((setup[0] & LIBUSB_ENDPOINT_IN) != 0) || count > length || (buffer == nullptr && count > 0))
        return kUsbInvalidParameter;
    const int rc = libusb_control_transfer(d->handle, setup[0], setup[1], value, index, buffer, count, timeoutMs);
    if (rc < 0)
        return statusOf(rc);
    transferred = static_cast<uint32_t>(rc);
    return kUsbSuccess;
}

uint32_t UsbKitLibusb::resetPipe(UsbDeviceHandle device, uint8_t pipe)
{
    const auto d = deviceOf(device);
    return d ? statusOf(libusb_clear_halt(d->handle, pipe)) : kUsbInvalidHandle;
}

uint32_t UsbKitLibusb::streamOpen(UsbDeviceHandle device, uint8_t pipe, uint32_t bufferSize, uint32_t rxSize,
                                  bool blocking, uint32_t timeoutMs, UsbStreamHandle& stream)
{
    stream = 0;
    const auto d = deviceOf(device);
    if (!d)
        return kUsbInvalidHandle;
    if ((pipe & LIBUSB_ENDPOINT_IN) == 0 || rxSize == 0 || bufferSize < rxSize)
        return kUsbInvalidParameter;
    auto s = std::make_shared<Stream>(d, pipe, bufferSize, rxSize, blocking, timeoutMs);
    if (!s->usable())
        return kUsbInsufficientResources;
    std::lock_guard lock(mutex_);
    stream = nextHandle_++;
    streams_[stream] = std::move(s);
    return kUsbSuccess;
}

uint32_t UsbKitLibusb::streamStart(UsbStreamHandle stream)
{
    const auto s = streamOf(stream);
    return s ? s->start() : kUsbInvalidHandle;
}

uint32_t UsbKitLibusb::streamRead(UsbStreamHandle stream, uint8_t* buffer, uint32_t length, uint32_t& transferred)
{
    transferred = 0;
    const auto s = streamOf(stream);
    return s ? s->read(buffer, length, transferred) : kUsbInvalidHandle;
}

uint32_t UsbKitLibusb::streamStop(UsbStreamHandle stream)
{
    const auto s = streamOf(stream);
    return s ? s->stop() : kUsbInvalidHandle;
}

uint32_t UsbKitLibusb::streamClose(UsbStreamHandle stream)
{
    std::shared_ptr<Stream> s;
    {
        std::lock_guard lock(mutex_);
        const auto it = streams_.find(stream);
        if (it == streams_.end())
            return kUsbInvalidHandle;
        s = std::move(it->second);
        streams_.erase(it);
    }
    return kUsbSuccess;
}

uint32_t UsbKitLibusb::deviceText(UsbDeviceHandle device, char* buffer, uint32_t& size)
{
    const auto d = deviceOf(device);
    if (!d)
        return kUsbInvalidHandle;
    if (buffer == nullptr || size == 0)
        return kUsbInvalidParameter;
    int n = -1;
    if (d->descriptor.iProduct != 0)
        n = libusb_get_string_descriptor_ascii(d->handle, d->descriptor.iProduct,
                                               reinterpret_cast<unsigned char*>(buffer), static_cast<int>(size));
    if (n < 0) {
        n = std::snprintf(buffer, size, "USB device %04x:%04x", d->descriptor.idVendor, d->descriptor.idProduct);
        n = std::min<int>(n, static_cast<int>(size) - 1);
    }
    n = std::min<int>(n, static_cast<int>(size) - 1);
    buffer[n] = '\0';
    size = static_cast<uint32_t>(n + 1);
    return kUsbSuccess;
}

} // namespace platform
