#pragma once

#include "daq/DeviceContext.h"
#include "daq/daq.h"
#include "platform/UsbKit.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace daq {

// Register targets of the command packets.
enum DaqTarget : uint8_t {
    kTargetMain = 0,
    kTargetSequenceMemory = 1,
    kTargetGainMemory = 2,
    kTargetBoard0 = 3,
    kTargetBoard1 = 6,
    kTargetBoard2 = 9,
    kTargetBoard3 = 12,
    kTargetRxConfigStart = 15,
    kTargetRxBitstream = 16,
    kTargetRxConfigEnd = 17,
    kTargetAllBoards = 18,
};

// Statuses of resetPipes beyond the kit's own.
inline constexpr uint32_t kDaqStatusDeviceGone = 0x20000001;

// The way to one attached box. Every operation first takes the box's context
// and fails without sending anything when the box is gone.
class DaqDevice {
public:
    static constexpr uint32_t kReplyTimeoutMs = 1000;
    static constexpr size_t kMaxCommandData = 62;
    static constexpr size_t kMaxReply = 63;
    static constexpr size_t kDataBlockSize = 512;
    static constexpr uint32_t kMaxStreamBlock = 8192;
    static constexpr uint32_t kStreamBufferSize = 5120000;

    DaqDevice() = default;
    DaqDevice(std::weak_ptr<DEVICE_CONTEXT> context, std::shared_ptr<platform::UsbKit> kit);

    // Takes over another object's box: a stream still open here is closed
    // and the name, callback and slot flags are forgotten.
    void bind(const DaqDevice& fresh);
    void setCallback(DaqCallback callback, void* user);
    void setSlotFlags(const std::atomic<uint8_t>* startMode, const std::atomic<uint8_t>* initializing);

    uint16_t productId() const;
    std::string name();
    uint32_t resetPipes();

    bool sendCommandPacket(const uint8_t* bytes, size_t n);
    bool readReply(uint8_t code, uint8_t* buffer, size_t n, uint32_t timeoutMs);
    bool writeDataBlock(const uint8_t* bytes, size_t n);
    bool controllerCommand(uint8_t code, const uint8_t* data, size_t n);
    // A controller command and its reply of n bytes after the code, as one
    // exchange that no other thread can come between.
    bool controllerExchange(uint8_t code, const uint8_t* data, size_t dataLength, uint8_t* reply, size_t n,
                            uint32_t timeoutMs);

    // Keeps other threads' exchanges off the box while a caller sends a
    // command and reads its reply as separate steps. Holds nothing when the
    // box is gone.
    struct ExchangeHold {
        std::shared_ptr<DEVICE_CONTEXT> context;  // outlives the lock
        std::unique_lock<std::recursive_mutex> lock;
    };
    ExchangeHold holdExchanges() const;

    bool registerWrite(uint8_t target, uint32_t address, uint32_t value, bool byteMode = false);
    bool registerWriteByte(uint8_t target, uint32_t address, uint8_t value);
    bool registerRead(uint8_t target, uint32_t address, uint32_t& value, bool littleEndian = false);
    bool statusByte(uint8_t number, uint8_t& value);
    bool configWrite(uint8_t reg, uint8_t value);
    bool blockWrite(uint8_t target, uint32_t address, const uint8_t* data, size_t length);
    bool control(int line);

    bool startStream(int divisor, int boards, uint32_t& blockSize, bool blocking);
    bool readStream(uint8_t* buffer, uint32_t& count);
    bool stopStream();
    bool drain();
    bool buffersFull(std::array<bool, 4>& flags);
    bool buffersEmpty(std::array<bool, 4>& flags);

    bool fpgaHealthPath() const { return fpgaHealthPath_; }
    void setFpgaHealthPath(bool on) { fpgaHealthPath_ = on; }
    uint32_t streamBlockSize() const { return streamBlockSize_; }
    uint8_t startMode() const { return startMode_ ? startMode_->load() : 0; }

private:
    using Context = std::shared_ptr<DEVICE_CONTEXT>;

    Context context() const;
    bool write(const Context& context, uint8_t pipe, const uint8_t* bytes, size_t n);
    bool exchange(const uint8_t* packet, size_t packetLength, uint8_t code, uint8_t* reply, size_t n,
                  uint32_t timeoutMs);
    void reportProgress(size_t sent, size_t length) const;
    void closeStream();

    std::weak_ptr<DEVICE_CONTEXT> context_;
    std::shared_ptr<platform::UsbKit> kit_;
    platform::UsbStreamHandle stream_ = 0;
    bool fpgaHealthPath_ = false;
    uint32_t streamBlockSize_ = 0;
    std::string name_;
    DaqCallback callback_ = nullptr;
    void* user_ = nullptr;
    const std::atomic<uint8_t>* startMode_ = nullptr;
    const std::atomic<uint8_t>* initializing_ = nullptr;
};

} // namespace daq
