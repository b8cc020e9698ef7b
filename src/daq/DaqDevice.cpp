#include "daq/DaqDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace daq {

namespace {

constexpr uint8_t kCommandPipe = 0x01;
constexpr uint8_t kReplyPipe = 0x81;
constexpr uint8_t kDataPipe = 0x02;
constexpr uint8_t kStreamPipe = 0x86;
constexpr uint32_t kCommandTimeoutMs = 1000;
constexpr uint32_t kDrainTimeoutMs = 2000;
constexpr uint32_t kStreamTimeoutMs = 2000;
constexpr uint32_t kDeviceTextSize = 256;

constexpr uint8_t kRegisterWrite = 0x0B;
constexpr uint8_t kRegisterRead = 0x0C;
constexpr uint8_t kBlockWrite = 0x09;
constexpr uint8_t kConfigWrite = 0xA2;
constexpr uint8_t kStatusRead = 0xA3;
constexpr uint8_t kFiller = 0x55;

constexpr uint8_t kStatusPending = 23;
constexpr uint8_t kStatusBuffers = 35;
constexpr uint8_t kPendingBits = 0x0C;
constexpr uint8_t kConfigClock = 8;
constexpr uint8_t kConfigRxReset = 33;
constexpr uint8_t kConfigStatusSelect = 34;

// Appends a value of `bytes` bytes, most significant first.
uint8_t* putBigEndian(uint8_t* out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        *out++ = static_cast<uint8_t>(value >> (8 * i));
    return out;
}

// Common head of the register packets: code, 0, 0, 0, width, address, target.
uint8_t* registerHead(uint8_t* out, uint8_t code, uint8_t width, uint32_t address, uint8_t target)
{
    *out++ = code;
    out = putBigEndian(out, width, 4);
    out = putBigEndian(out, address, 3);
    *out++ = target;
    return out;
}

} // namespace

DaqDevice::DaqDevice(std::weak_ptr<DEVICE_CONTEXT> context, std::shared_ptr<platform::UsbKit> kit)
    : context_(std::move(context)), kit_(std::move(kit))
{
}

void DaqDevice::bind(const DaqDevice& fresh)
{
    closeStream();
    context_ = fresh.context_;
    kit_ = fresh.kit_;
    fpgaHealthPath_ = fresh.fpgaHealthPath_;
    streamBlockSize_ = fresh.streamBlockSize_;
    name_.clear();
    callback_ = nullptr;
    user_ = nullptr;
    startMode_ = nullptr;
    initializing_ = nullptr;
}

void DaqDevice::setCallback(DaqCallback callback, void* user)
{
    callback_ = callback;
    user_ = user;
}

void DaqDevice::setSlotFlags(const std::atomic<uint8_t>* startMode, const std::atomic<uint8_t>* initializing)
{
    startMode_ = startMode;
    initializing_ = initializing;
}

DaqDevice::Context DaqDevice::context() const
{
    return kit_ ? context_.lock() : nullptr;
}

uint16_t DaqDevice::productId() const
{
    const Context ctx = context();
    return ctx ? ctx->productId : 0;
}

std::string DaqDevice::name()
{
    const Context ctx = context();
    if (!ctx)
        return {};
    char text[kDeviceTextSize] = {};
    uint32_t size = kDeviceTextSize;
    kit_->deviceText(ctx->handle, text, size);
    text[kDeviceTextSize - 1] = '\0';
    name_ = text;
    return name_;
}

uint32_t DaqDevice::resetPipes()
{
    const Context ctx = context();
    if (!ctx)
        return kDaqStatusDeviceGone;
    uint32_t first = platform::kUsbSuccess;
    for (const uint8_t pipe : {kReplyPipe, kCommandPipe, kStreamPipe, kDataPipe}) {
        const uint32_t status = kit_->resetPipe(ctx->handle, pipe);
        if (first == platform::kUsbSuccess)
            first = status;
    }
    return first;
}

// ---------------------------------------------------------------- transfers

bool DaqDevice::write(const Context& ctx, uint8_t pipe, const uint8_t* bytes, size_t n)
{
    std::array<uint8_t, kDataBlockSize> buffer{};
    if (n > buffer.size())
        return false;
    std::copy_n(bytes, n, buffer.begin());
    uint32_t transferred = 0;
    std::lock_guard lock(ctx->exchangeLock);
    const uint32_t status = kit_->transfer(ctx->handle, pipe, false, buffer.data(), static_cast<uint32_t>(n),
                                           transferred, kCommandTimeoutMs);
    return status == platform::kUsbSuccess && transferred == n;
}

bool DaqDevice::sendCommandPacket(const uint8_t* bytes, size_t n)
{
    const Context ctx = context();
    return ctx && write(ctx, kCommandPipe, bytes, n);
}

bool DaqDevice::readReply(uint8_t code, uint8_t* buffer, size_t n, uint32_t timeoutMs)
{
    const Context ctx = context();
    if (!ctx || n > kMaxReply)
        return false;
    std::array<uint8_t, kMaxReply + 1> reply{};
    uint32_t transferred = 0;
    std::lock_guard lock(ctx->exchangeLock);
    const uint32_t status = kit_->transfer(ctx->handle, kReplyPipe, true, reply.data(),
                                           static_cast<uint32_t>(n + 1), transferred, timeoutMs);
    if (status != platform::kUsbSuccess || transferred != n + 1 || reply[0] != code)
        return false;
    std::copy_n(reply.begin() + 1, n, buffer);
    return true;
}

bool DaqDevice::writeDataBlock(const uint8_t* bytes, size_t n)
{
    const Context ctx = context();
    if (!ctx || n > kDataBlockSize)
        return false;
    std::array<uint8_t, kDataBlockSize> block{};
    std::copy_n(bytes, n, block.begin());
    return write(ctx, kDataPipe, block.data(), block.size());
}

bool DaqDevice::exchange(const uint8_t* packet, size_t packetLength, uint8_t code, uint8_t* reply, size_t n,
                         uint32_t timeoutMs)
{
    const Context ctx = context();
    if (!ctx)
        return false;
    std::lock_guard lock(ctx->exchangeLock);
    return write(ctx, kCommandPipe, packet, packetLength) && readReply(code, reply, n, timeoutMs);
}

// ---------------------------------------------------------------- packets

bool DaqDevice::controllerCommand(uint8_t code, const uint8_t* data, size_t n)
{
    if (n > kMaxCommandData)
        return false;
    std::array<uint8_t, kMaxCommandData + 2> packet{code, kFiller};
    if (n == 0)
        return sendCommandPacket(packet.data(), 2);
    packet[1] = static_cast<uint8_t>(n);
    std::copy_n(data, n, packet.begin() + 2);
    return sendCommandPacket(packet.data(), n + 2);
}

bool DaqDevice::controllerExchange(uint8_t code, const uint8_t* data, size_t dataLength, uint8_t* reply, size_t n,
                                   uint32_t timeoutMs)
{
    const Context ctx = context();
    if (!ctx)
        return false;
    std::lock_guard lock(ctx->exchangeLock);
    return controllerCommand(code, data, dataLength) && readReply(code, reply, n, timeoutMs);
}

DaqDevice::ExchangeHold DaqDevice::holdExchanges() const
{
    ExchangeHold hold;
    hold.context = context();
    if (hold.context)
        hold.lock = std::unique_lock(hold.context->exchangeLock);
    return hold;
}

bool DaqDevice::registerWrite(uint8_t target, uint32_t address, uint32_t value, bool byteMode)
{
    if (byteMode) {
        for (uint32_t k = 0; k < 4; ++k) {
            if (!registerWriteByte(target, address + k, static_cast<uint8_t>(value >> (8 * k))))
                return false;
        }
        return true;
    }
    std::array<uint8_t, 13> packet{};
    putBigEndian(registerHead(packet.data(), kRegisterWrite, 4, address, target), value, 4);
    return sendCommandPacket(packet.data(), packet.size());
}

bool DaqDevice::registerWriteByte(uint8_t target, uint32_t address, uint8_t value)
{
    std::array<uint8_t, 13> packet{};
    putBigEndian(registerHead(packet.data(), kRegisterWrite, 1, address, target), value, 4);
    return sendCommandPacket(packet.data(), packet.size());
}

bool DaqDevice::registerRead(uint8_t target, uint32_t address, uint32_t& value, bool littleEndian)
{
    std::array<uint8_t, 9> packet{};
    registerHead(packet.data(), kRegisterRead, 4, address, target);
    std::array<uint8_t, 4> reply{};
    if (!exchange(packet.data(), packet.size(), kRegisterRead, reply.data(), reply.size(), kReplyTimeoutMs))
        return false;
    if (littleEndian)
        std::reverse(reply.begin(), reply.end());
    value = (uint32_t{reply[0]} << 24) | (uint32_t{reply[1]} << 16) | (uint32_t{reply[2]} << 8) | reply[3];
    return true;
}

bool DaqDevice::statusByte(uint8_t number, uint8_t& value)
{
    return controllerExchange(kStatusRead, &number, 1, &value, 1, kReplyTimeoutMs);
}

bool DaqDevice::configWrite(uint8_t reg, uint8_t value)
{
    const std::array<uint8_t, 4> packet{kConfigWrite, 0x01, reg, value};
    return sendCommandPacket(packet.data(), packet.size());
}

bool DaqDevice::control(int line)
{
    switch (line) {
    case 0: return controllerCommand(0xA4, nullptr, 0);
    case 1: return configWrite(kConfigClock, 0x02);
    case 2: return configWrite(kConfigClock, 0x00);
    case 3: return configWrite(kConfigClock, 0x64);
    case 4: return configWrite(kConfigClock, 0x10);
    case 5: return configWrite(kConfigRxReset, 0);
    case 6: return configWrite(kConfigRxReset, 1);
    case 7: return configWrite(kConfigClock, 0x18);
    default: return false;
    }
}

// ---------------------------------------------------------------- block write

bool DaqDevice::blockWrite(uint8_t target, uint32_t address, const uint8_t* data, size_t length)
{
    // The box counts in 32-bit words and takes no empty or 4 GB write.
    if (length == 0 || length > 0xFFFFFFFCu)
        return false;
    size_t sent = std::min(length, kDataBlockSize);
    if (!writeDataBlock(data, sent))
        return false;
    std::array<uint8_t, 9> packet{};
    uint8_t* out = packet.data();
    *out++ = kBlockWrite;
    out = putBigEndian(out, static_cast<uint32_t>((length + 3) & ~size_t{3}), 4);
    out = putBigEndian(out, address, 3);
    *out = target;
    if (!sendCommandPacket(packet.data(), packet.size()))
        return false;
    while (sent < length) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const size_t n = std::min(length - sent, kDataBlockSize);
        if (!writeDataBlock(data + sent, n))
            return false;
        sent += n;
        if (target != kTargetRxBitstream)
            continue;
        reportProgress(sent, length);
        if (initializing_ && initializing_->load() == 0)
            return false;
    }
    return true;
}

void DaqDevice::reportProgress(size_t sent, size_t length) const
{
    if (!callback_)
        return;
    const auto share = static_cast<int32_t>(uint64_t{50} * sent / length);
    callback_(user_, 49 + share, eCallbackUpload);
}

// ---------------------------------------------------------------- streams

bool DaqDevice::startStream(int divisor, int boards, uint32_t& blockSize, bool blocking)
{
    if (divisor < 0 || divisor > 31 || boards <= 0)
        return false;
    const uint64_t perBoard = uint64_t{0x400000} >> divisor;
    const uint64_t size = std::min<uint64_t>(((static_cast<uint64_t>(boards) * perBoard) >> 7) << 9, kMaxStreamBlock);
    // A block size of 0 would read nothing for ever.
    if (size == 0)
        return false;
    const Context ctx = context();
    if (!ctx)
        return false;
    closeStream();
    streamBlockSize_ = static_cast<uint32_t>(size);
    blockSize = streamBlockSize_;
    if (kit_->resetPipe(ctx->handle, kStreamPipe) != platform::kUsbSuccess)
        return false;
    if (kit_->streamOpen(ctx->handle, kStreamPipe, kStreamBufferSize, streamBlockSize_, blocking, kStreamTimeoutMs,
                         stream_) != platform::kUsbSuccess) {
        stream_ = 0;
        return false;
    }
    if (kit_->streamStart(stream_) != platform::kUsbSuccess)
        return false;
    const std::array<uint8_t, 4> start{0x0D, kFiller, kFiller, kFiller};
    return write(ctx, kCommandPipe, start.data(), start.size());
}

bool DaqDevice::readStream(uint8_t* buffer, uint32_t& count)
{
    count = 0;
    const Context ctx = context();
    if (!ctx || stream_ == 0)
        return false;
    return kit_->streamRead(stream_, buffer, streamBlockSize_, count) == platform::kUsbSuccess;
}

bool DaqDevice::stopStream()
{
    if (stream_ == 0 || !kit_)
        return false;
    if (kit_->streamStop(stream_) != platform::kUsbSuccess)
        return false;
    kit_->streamClose(stream_);
    stream_ = 0;
    return true;
}

void DaqDevice::closeStream()
{
    if (stream_ == 0 || !kit_)
        return;
    kit_->streamStop(stream_);
    kit_->streamClose(stream_);
    stream_ = 0;
}

// ---------------------------------------------------------------- drain and buffer flags

bool DaqDevice::drain()
{
    const Context ctx = context();
    if (!ctx)
        return false;
    const std::array<uint8_t, 4> marker{0xFF, kFiller, kFiller, kFiller};
    if (!control(7) || !control(4) || !write(ctx, kCommandPipe, marker.data(), marker.size()) ||
        !configWrite(kConfigStatusSelect, 5))
        return false;
    bool ok = true;
    std::array<uint8_t, kDataBlockSize> block{};
    for (;;) {
        uint8_t pending = 0;
        if (!statusByte(kStatusPending, pending)) {
            ok = false;
            break;
        }
        if ((pending & kPendingBits) == 0)
            break;
        uint32_t transferred = 0;
        const uint32_t status = kit_->transfer(ctx->handle, kStreamPipe, true, block.data(),
                                               static_cast<uint32_t>(block.size()), transferred, kDrainTimeoutMs);
        if (status != platform::kUsbSuccess || transferred != block.size())
            break;
    }
    return configWrite(kConfigStatusSelect, 0) && ok;
}

bool DaqDevice::buffersFull(std::array<bool, 4>& flags)
{
    uint8_t status = 0;
    if (!statusByte(kStatusBuffers, status))
        return false;
    for (size_t k = 0; k < flags.size(); ++k)
        flags[k] = (status >> k) & 1;
    return true;
}

bool DaqDevice::buffersEmpty(std::array<bool, 4>& flags)
{
    const Context ctx = context();
    if (!ctx)
        return false;
    std::lock_guard lock(ctx->exchangeLock);
    uint8_t pending = 0;
    uint8_t buffers = 0;
    if (!configWrite(kConfigStatusSelect, 5) || !statusByte(kStatusPending, pending) ||
        !statusByte(kStatusBuffers, buffers))
        return false;
    const bool stillPending = (pending & kPendingBits) != 0;
    for (size_t k = 0; k < flags.size(); ++k)
        flags[k] = !stillPending && ((buffers >> (4 + k)) & 1);
    return configWrite(kConfigStatusSelect, 0);
}

} // namespace daq
