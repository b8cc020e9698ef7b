#pragma once

#include "platform/UsbKit.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

struct libusb_context;
struct libusb_device;

namespace platform {

// The USB kit over libusb-1.0: hotplug events (or one enumeration where the
// system has no hotplug support), synchronous bulk and control transfers and
// read streams made of queued asynchronous transfers. libusb's events are
// handled on one thread; attach and detach callbacks run on another, the
// kit's own, so that a detach may wait for transfers still in flight.
class UsbKitLibusb : public UsbKit {
public:
    UsbKitLibusb();
    ~UsbKitLibusb() override;
    UsbKitLibusb(const UsbKitLibusb&) = delete;
    UsbKitLibusb& operator=(const UsbKitLibusb&) = delete;

    uint32_t start(const std::vector<UsbMatch>& matches, UsbKitEvents events) override;
    void stop() override;
    uint32_t transfer(UsbDeviceHandle device, uint8_t pipe, bool read, uint8_t* buffer, uint32_t length,
                      uint32_t& transferred, uint32_t timeoutMs) override;
    uint32_t transferDefaultPipe(UsbDeviceHandle device, bool read, uint8_t* buffer, uint32_t length,
                                 uint32_t& transferred, const SetupPacket& setup, uint32_t timeoutMs) override;
    uint32_t resetPipe(UsbDeviceHandle device, uint8_t pipe) override;
    uint32_t streamOpen(UsbDeviceHandle device, uint8_t pipe, uint32_t bufferSize, uint32_t rxSize,
                        bool blocking, uint32_t timeoutMs, UsbStreamHandle& stream) override;
    uint32_t streamStart(UsbStreamHandle stream) override;
    uint32_t streamRead(UsbStreamHandle stream, uint8_t* buffer, uint32_t length, uint32_t& transferred) override;
    uint32_t streamStop(UsbStreamHandle stream) override;
    uint32_t streamClose(UsbStreamHandle stream) override;
    uint32_t deviceText(UsbDeviceHandle device, char* buffer, uint32_t& size) override;

    // libusb's error code as a kit status.
    static uint32_t statusOf(int libusbError);

    struct Device;
    class Stream;
    // Entry from libusb's hotplug callback.
    static void hotplugArrival(void* kit, libusb_device* device, bool arrived);

private:
    struct Arrival {
        bool arrived = true;
        libusb_device* device = nullptr;
    };

    void queueArrival(libusb_device* device, bool arrived);
    bool matches(libusb_device* device) const;
    void deliverEvents();
    void handleArrival(libusb_device* device);
    void handleDeparture(libusb_device* device);
    std::shared_ptr<Device> deviceOf(UsbDeviceHandle handle) const;
    std::shared_ptr<Stream> streamOf(UsbStreamHandle handle) const;

    libusb_context* context_ = nullptr;
    std::vector<UsbMatch> matches_;
    UsbKitEvents events_;
    std::vector<int> hotplugHandles_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Arrival> arrivals_;
    std::map<UsbDeviceHandle, std::shared_ptr<Device>> devices_;
    std::map<UsbStreamHandle, std::shared_ptr<Stream>> streams_;
    uint64_t nextHandle_ = 1;
    bool running_ = false;

    std::atomic<bool> handlingEvents_{false};
    std::thread eventThread_;
    std::thread kitThread_;
};

} // namespace platform
