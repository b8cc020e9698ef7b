#pragma once

#include "platform/UsbKit.h"
#include "simulators/UsbSimulatedBox.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// A USB kit whose bus holds simulated boxes. Attach and detach events are
// delivered on the kit's own thread, in the order they happened.
class UsbSimulatedKit : public UsbKit {
public:
    UsbSimulatedKit() = default;
    ~UsbSimulatedKit() override;
    UsbSimulatedKit(const UsbSimulatedKit&) = delete;
    UsbSimulatedKit& operator=(const UsbSimulatedKit&) = delete;

    // Bus side, for tests and demonstrations.
    void plug(const std::shared_ptr<UsbSimulatedBox>& box);
    // The box stops answering at once; its detach event follows on the kit's
    // thread.
    void unplug(const std::shared_ptr<UsbSimulatedBox>& box);
    // Waits until every event so far has been delivered and its callback has
    // returned.
    bool waitIdle(std::chrono::milliseconds timeout);
    uint32_t detachesDelivered() const;
    uint32_t attachesDelivered() const;

    uint32_t start(const std::vector<UsbMatch>& matches, UsbKitEvents events) override;
    void stop() override;
    void waitForKnownEvents() override;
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

private:
    struct Event {
        bool attach = true;
        UsbDeviceInfo info;
    };
    struct Stream {
        UsbDeviceHandle device = 0;
        uint8_t pipe = 0;
        uint32_t timeoutMs = 0;
        bool started = false;
    };

    std::shared_ptr<UsbSimulatedBox> boxOf(UsbDeviceHandle device) const;
    bool matches(const UsbSimulatedBox& box) const;
    UsbDeviceHandle connect(const std::shared_ptr<UsbSimulatedBox>& box);
    void queueAttach(UsbDeviceHandle handle, const UsbSimulatedBox& box);
    void queueDetach(UsbDeviceHandle handle);
    void renumerate(const std::weak_ptr<UsbSimulatedBox>& box);
    void deliverEvents();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<UsbDeviceHandle, std::shared_ptr<UsbSimulatedBox>> bus_;
    std::map<UsbStreamHandle, Stream> streams_;
    std::vector<UsbMatch> matches_;
    UsbKitEvents events_;
    std::deque<Event> queue_;
    bool started_ = false;
    bool delivering_ = false;
    uint64_t nextHandle_ = 1;
    uint32_t attaches_ = 0;
    uint32_t detaches_ = 0;
    std::thread thread_;
};

} // namespace platform
