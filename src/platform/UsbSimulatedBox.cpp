#include "platform/UsbSimulatedBox.h"

#include <algorithm>

namespace platform {

namespace {

constexpr uint8_t kCommandPipe = 0x01;
constexpr uint8_t kDataPipe = 0x02;
constexpr uint8_t kReplyPipe = 0x81;
constexpr uint8_t kStreamPipe = 0x86;
constexpr uint32_t kMaxCommandLength = 64;
constexpr uint8_t kFiller = 0x55;

constexpr uint8_t kTargetMain = 0;
constexpr uint8_t kTargetSequenceMemory = 1;
constexpr uint8_t kTargetGainMemory = 2;
constexpr uint8_t kTargetAllBoards = 18;
constexpr uint8_t kTargetRxConfigStart = 15;
constexpr uint8_t kTargetRxBitstream = 16;
constexpr uint8_t kTargetRxConfigEnd = 17;

constexpr uint8_t kStatusPending = 23;
constexpr uint8_t kStatusConfig = 34;
constexpr uint8_t kRxDoneBits = 0xF0;

uint16_t productWithFirmware(UsbSimulatedBox::Version v) { return v == UsbSimulatedBox::Version::V1_0 ? 0x1004 : 0x1006; }
uint16_t productWithoutFirmware(UsbSimulatedBox::Version v) { return v == UsbSimulatedBox::Version::V1_0 ? 0x0082 : 0x0083; }
bool isFirmwareProduct(uint16_t p) { return p == 0x1004 || p == 0x1006; }

uint32_t bigEndian(const uint8_t* p, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | p[i];
    return value;
}

uint16_t littleEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool allEqual(const uint8_t* p, int count, uint8_t value)
{
    return std::all_of(p, p + count, [value](uint8_t b) { return b == value; });
}

// Receive board of a board target (3, 6, 9, 12), or -1.
int boardOfTarget(uint8_t target)
{
    if (target == 0 || target > 12 || target % 3 != 0)
        return -1;
    return target / 3 - 1;
}

// Controller commands that carry no data, and the length of their reply
// after the code (0: no reply).
const std::map<uint8_t, size_t>& plainCommands()
{
    static const std::map<uint8_t, size_t> commands = {
        {0xA0, 0}, {0xA4, 0}, {0xA5, 0}, {0xA6, 1}, {0xA9, 0}, {0xAA, 0},
        {0xAB, 57}, {0xAD, 9}, {0xAE, 33}, {0xAF, 33}, {0xB0, 4},
    };
    return commands;
}

} // namespace

UsbSimulatedBox::UsbSimulatedBox(Version version, bool firmwareRunning)
    : version_(version), firmwareRunning_(firmwareRunning),
      productId_(firmwareRunning ? productWithFirmware(version) : productWithoutFirmware(version)),
      productAfterFirmware_(productWithFirmware(version))
{
    controllerReplies_[0xB0] = {0xAB, 0x00, 0x00, 0xBB};
}

uint16_t UsbSimulatedBox::productId() const
{
    return locked(productId_);
}

bool UsbSimulatedBox::firmwareRunning() const
{
    return locked(firmwareRunning_);
}

// ---------------------------------------------------------------- record

uint32_t UsbSimulatedBox::record(UsbSimulatedTransfer entry)
{
    if (entry.status != kUsbSuccess)
        ++refused_;
    const uint32_t status = entry.status;
    record_.push_back(std::move(entry));
    changed_.notify_all();
    return status;
}

bool UsbSimulatedBox::nextTransferFails()
{
    if (failAt_ == 0)
        return false;
    if (++transfersSinceFailSet_ != failAt_)
        return false;
    failAt_ = 0;
    return true;
}

// ---------------------------------------------------------------- bus side

uint32_t UsbSimulatedBox::transfer(uint8_t pipe, bool read, uint8_t* buffer, uint32_t length,
                                   uint32_t& transferred, uint32_t timeoutMs)
{
    Lock lock(mutex_);
    transferred = 0;
    UsbSimulatedTransfer entry{pipe, read, false, {}, {}, kUsbSuccess};
    if (!read)
        entry.data.assign(buffer, buffer + length);
    const bool readPipe = pipe == kReplyPipe || pipe == kStreamPipe;
    if (!connected_)
        entry.status = kUsbDeviceGone;
    else if (nextTransferFails())
        entry.status = kUsbIoError;
    else if (!firmwareRunning_ || read != readPipe || buffer == nullptr)
        entry.status = kUsbStall;
    else if (pipe == kCommandPipe)
        entry.status = writeCommand(buffer, length);
    else if (pipe == kDataPipe)
        entry.status = writeDataBlock(buffer, length);
    else if (pipe == kReplyPipe)
        entry.status = readReply(lock, buffer, length, transferred, timeoutMs);
    else if (pipe == kStreamPipe)
        entry.status = readStream(lock, buffer, length, transferred, timeoutMs);
    else
        entry.status = kUsbStall;
    if (entry.status == kUsbSuccess && !read)
        transferred = length;
    if (read)
        entry.data.assign(buffer, buffer + transferred);
    return record(std::move(entry));
}

uint32_t UsbSimulatedBox::controlTransfer(const UsbKit::SetupPacket& setup, bool read, uint8_t* buffer,
                                          uint32_t length, uint32_t& transferred)
{
    bool renumerate = false;
    std::function<void()> hook;
    uint32_t status;
    {
        Lock lock(mutex_);
        transferred = 0;
        UsbSimulatedTransfer entry{0, read, false, {}, {}, kUsbSuccess};
        std::copy(setup, setup + UsbKit::kSetupPacketSize, entry.setup.begin());
        if (!read && buffer)
            entry.data.assign(buffer, buffer + length);
        const bool wellFormed = !read && buffer != nullptr && setup[0] == 0x40 &&
                                littleEndian16(setup + 4) == 0 && littleEndian16(setup + 6) == length;
        if (!connected_)
            entry.status = kUsbDeviceGone;
        else if (nextTransferFails())
            entry.status = kUsbIoError;
        else if (!wellFormed)
            entry.status = kUsbStall;
        else
            entry.status = vendorRequest(setup[1], littleEndian16(setup + 2), buffer, length, renumerate);
        if (entry.status == kUsbSuccess)
            transferred = length;
        status = record(std::move(entry));
        if (renumerate)
            hook = renumerate_;
    }
    if (hook)
        hook();
    return status;
}

uint32_t UsbSimulatedBox::vendorRequest(uint8_t request, uint32_t address, const uint8_t* data,
                                        uint32_t length, bool& renumerate)
{
    if (request == 0xA0) {
        if (address == kCpucsAddress && length == 1) {
            renumerate = setCpu((data[0] & 1) != 0);
            return kUsbSuccess;
        }
        if (!cpuHeld_ || address + length > 0x2000)
            return kUsbStall;
        std::copy(data, data + length, controllerMemory_.begin() + address);
        for (uint32_t i = 0; i < length; ++i)
            lowWritten_.set(address + i);
        return kUsbSuccess;
    }
    if (request == 0xA3) {
        if (!bootstrapRunning_ || cpuHeld_ || address < 0x2000 || address + length > 0x10000)
            return kUsbStall;
        std::copy(data, data + length, controllerMemory_.begin() + address);
        ++highWrites_;
        return kUsbSuccess;
    }
    return kUsbStall;
}

// Returns true when the controller leaves the bus to start its firmware.
bool UsbSimulatedBox::setCpu(bool hold)
{
    if (hold) {
        cpuHeld_ = true;
        lowWritten_.reset();
        return false;
    }
    if (!cpuHeld_)
        return false;
    cpuHeld_ = false;
    const size_t written = lowWritten_.count();
    bool bootstrapShape = written == kBootstrapSize && highWrites_ == 0;
    for (uint32_t i = 0; bootstrapShape && i < kBootstrapSize; ++i)
        bootstrapShape = lowWritten_.test(i);
    if (bootstrapShape) {
        bootstrapRunning_ = true;
        return false;
    }
    if (written == 0 && highWrites_ == 0)
        return false;
    bootstrapRunning_ = false;
    productId_ = productAfterFirmware_;
    firmwareRunning_ = isFirmwareProduct(productId_);
    return true;
}

uint32_t UsbSimulatedBox::resetPipe(uint8_t pipe)
{
    std::lock_guard lock(mutex_);
    UsbSimulatedTransfer entry{pipe, false, true, {}, {}, kUsbSuccess};
    entry.status = connected_ ? (nextTransferFails() ? kUsbIoError : kUsbSuccess) : kUsbDeviceGone;
    return record(std::move(entry));
}

void UsbSimulatedBox::disconnect()
{
    std::lock_guard lock(mutex_);
    connected_ = false;
    changed_.notify_all();
}

bool UsbSimulatedBox::connected() const
{
    return locked(connected_);
}

void UsbSimulatedBox::setRenumerateHook(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    renumerate_ = std::move(hook);
}

std::string UsbSimulatedBox::description() const
{
    return locked(description_);
}

void UsbSimulatedBox::setDescription(std::string text)
{
    std::lock_guard lock(mutex_);
    description_ = std::move(text);
}

// ---------------------------------------------------------------- packets

uint32_t UsbSimulatedBox::writeCommand(const uint8_t* b, uint32_t length)
{
    if (length < 2 || length > kMaxCommandLength)
        return kUsbStall;
    bool accepted = false;
    switch (b[0]) {
    case 0x0B: accepted = length == 13 && registerWritePacket(b); break;
    case 0x0C: accepted = length == 9 && registerReadPacket(b); break;
    case 0x09: accepted = length == 9 && blockWritePacket(b); break;
    case 0xA2:
        accepted = length == 4 && b[1] == 0x01;
        if (accepted)
            config_[b[2]] = b[3];
        break;
    case 0x0D:
        accepted = length == 4 && allEqual(b + 1, 3, kFiller);
        downloadsStarted_ += accepted ? 1 : 0;
        break;
    case 0xFF:
        accepted = length == 4 && allEqual(b + 1, 3, kFiller);
        drainMarkers_ += accepted ? 1 : 0;
        break;
    default: accepted = controllerPacket(b, length); break;
    }
    return accepted ? kUsbSuccess : kUsbStall;
}

bool UsbSimulatedBox::registerWritePacket(const uint8_t* b)
{
    if (!allEqual(b + 1, 3, 0) || (b[4] != 4 && b[4] != 1))
        return false;
    const uint8_t target = b[8];
    const bool registerTarget = target == kTargetMain || boardOfTarget(target) >= 0 ||
                                target == kTargetAllBoards || target == kTargetRxConfigStart ||
                                target == kTargetRxConfigEnd;
    if (!registerTarget)
        return false;
    if (b[4] == 1 && !allEqual(b + 9, 3, 0))
        return false;
    writeRegister(target, bigEndian(b + 5, 3), b[4] == 4 ? bigEndian(b + 9, 4) : b[12]);
    return true;
}

void UsbSimulatedBox::writeRegister(uint8_t target, uint32_t address, uint32_t value)
{
    if (target == kTargetMain) {
        main_[address] = value;
    } else if (target == kTargetAllBoards) {
        for (auto& board : receive_)
            board[address] = value;
    } else if (target == kTargetRxConfigStart) {
        memories_[kTargetRxBitstream].clear();
        status_[kStatusConfig] &= static_cast<uint8_t>(~kRxDoneBits);
    } else if (target == kTargetRxConfigEnd) {
        if (!memories_[kTargetRxBitstream].empty())
            status_[kStatusConfig] |= kRxDoneBits;
    } else {
        receive_[boardOfTarget(target)][address] = value;
    }
}

bool UsbSimulatedBox::registerReadPacket(const uint8_t* b)
{
    if (!allEqual(b + 1, 3, 0) || b[4] != 4)
        return false;
    const uint8_t target = b[8];
    const int board = boardOfTarget(target);
    if (target != kTargetMain && board < 0)
        return false;
    const RegisterFile& file = target == kTargetMain ? main_ : receive_[board];
    const auto it = file.find(bigEndian(b + 5, 3));
    const uint32_t value = it == file.end() ? 0 : it->second;
    queueReply({0x0C, static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
    return true;
}

bool UsbSimulatedBox::blockWritePacket(const uint8_t* b)
{
    const uint32_t count = bigEndian(b + 1, 4);
    const uint8_t target = b[8];
    const bool memoryTarget = target == kTargetSequenceMemory || target == kTargetGainMemory ||
                              target == kTargetRxBitstream;
    if (!memoryTarget || count == 0 || count % 4 != 0 || blockWrite_.remaining != 0)
        return false;
    blockWrite_ = BlockWrite{target, bigEndian(b + 5, 3), count, 0};
    while (!pendingBlocks_.empty() && blockWrite_.remaining != 0) {
        storeBlock(pendingBlocks_.front().data());
        pendingBlocks_.pop_front();
    }
    return true;
}

uint32_t UsbSimulatedBox::writeDataBlock(const uint8_t* bytes, uint32_t length)
{
    if (length != kDataBlockSize)
        return kUsbStall;
    if (blockWrite_.remaining == 0)
        pendingBlocks_.emplace_back(bytes, bytes + length);
    else
        storeBlock(bytes);
    return kUsbSuccess;
}

void UsbSimulatedBox::storeBlock(const uint8_t* bytes)
{
    const uint32_t n = std::min<uint32_t>(blockWrite_.remaining, kDataBlockSize);
    std::vector<uint8_t>& memory = memories_[blockWrite_.target];
    const size_t at = static_cast<size_t>(blockWrite_.address) + blockWrite_.offset;
    if (memory.size() < at + n)
        memory.resize(at + n, 0);
    std::copy(bytes, bytes + n, memory.begin() + static_cast<std::ptrdiff_t>(at));
    blockWrite_.offset += n;
    blockWrite_.remaining -= n;
}

bool UsbSimulatedBox::controllerPacket(const uint8_t* b, uint32_t length)
{
    const uint8_t code = b[0];
    if (code == 0xA1) {
        if (length < 3 || b[1] != length - 2 || b[1] > 62)
            return false;
        mainBitstream_.insert(mainBitstream_.end(), b + 2, b + length);
        queueReply({0xA1, 1});
        return true;
    }
    if (code == 0xA3) {
        if (length != 3 || b[1] != 1)
            return false;
        queueReply({0xA3, statusByteLocked(b[2])});
        return true;
    }
    const auto command = plainCommands().find(code);
    if (command == plainCommands().end() || length != 2 || b[1] != kFiller)
        return false;
    if (code == 0xA0)
        mainBitstream_.clear();
    if (code == 0xA6) {
        queueReply({0xA6, static_cast<uint8_t>(mainBitstream_.empty() ? 0 : 1)});
        return true;
    }
    if (command->second == 0)
        return true;
    std::vector<uint8_t> reply(command->second + 1, 0);
    reply[0] = code;
    const auto custom = controllerReplies_.find(code);
    if (custom != controllerReplies_.end())
        std::copy_n(custom->second.begin(), std::min(custom->second.size(), command->second), reply.begin() + 1);
    queueReply(std::move(reply));
    return true;
}

void UsbSimulatedBox::queueReply(std::vector<uint8_t> bytes)
{
    replies_.push_back({std::move(bytes), std::chrono::steady_clock::now() + replyDelay_});
}

uint8_t UsbSimulatedBox::statusByteLocked(uint8_t number) const
{
    const auto it = status_.find(number);
    uint8_t value = it == status_.end() ? 0 : it->second;
    if (number == kStatusPending && !stream_.empty())
        value |= 0x04;
    return value;
}

uint32_t UsbSimulatedBox::readReply(Lock& lock, uint8_t* buffer, uint32_t length, uint32_t& transferred,
                                    uint32_t timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    ++waitingReads_;
    changed_.notify_all();
    struct Leave {
        uint32_t& count;
        ~Leave() { --count; }
    } leave{waitingReads_};
    for (;;) {
        if (!connected_ && !holdReplies_)
            return kUsbDeviceGone;
        const Clock::time_point now = Clock::now();
        const bool ready = !replies_.empty() && !holdReplies_ && replies_.front().readyAt <= now;
        if (ready)
            break;
        if (now >= deadline && !holdReplies_)
            return kUsbTimeout;
        Clock::time_point wake = deadline;
        if (!replies_.empty() && !holdReplies_)
            wake = std::min(wake, replies_.front().readyAt);
        if (holdReplies_)
            changed_.wait(lock);
        else
            changed_.wait_until(lock, wake);
    }
    const std::vector<uint8_t> reply = std::move(replies_.front().bytes);
    replies_.pop_front();
    transferred = static_cast<uint32_t>(std::min<size_t>(reply.size(), length));
    std::copy_n(reply.begin(), transferred, buffer);
    return reply.size() > length ? kUsbOverflow : kUsbSuccess;
}

uint32_t UsbSimulatedBox::readStream(Lock& lock, uint8_t* buffer, uint32_t length, uint32_t& transferred,
                                     uint32_t timeoutMs)
{
    const bool ready = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                         [this] { return !connected_ || !stream_.empty(); });
    if (!connected_)
        return kUsbDeviceGone;
    if (!ready)
        return kUsbTimeout;
    transferred = static_cast<uint32_t>(std::min<size_t>(stream_.size(), length));
    std::copy_n(stream_.begin(), transferred, buffer);
    stream_.erase(stream_.begin(), stream_.begin() + transferred);
    return kUsbSuccess;
}

// ---------------------------------------------------------------- test side

std::vector<UsbSimulatedTransfer> UsbSimulatedBox::transfers() const
{
    return locked(record_);
}

std::vector<std::vector<uint8_t>> UsbSimulatedBox::written(uint8_t pipe) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::vector<uint8_t>> result;
    for (const auto& t : record_) {
        if (t.pipe == pipe && !t.read && !t.pipeReset && t.status == kUsbSuccess)
            result.push_back(t.data);
    }
    return result;
}

uint32_t UsbSimulatedBox::refusedCount() const
{
    return locked(refused_);
}

void UsbSimulatedBox::clearRecord()
{
    std::lock_guard lock(mutex_);
    record_.clear();
    refused_ = 0;
}

bool UsbSimulatedBox::waitForTransfers(size_t count, std::chrono::milliseconds timeout) const
{
    Lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return record_.size() >= count; });
}

bool UsbSimulatedBox::waitForWaitingRead(std::chrono::milliseconds timeout) const
{
    Lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return waitingReads_ > 0; });
}

void UsbSimulatedBox::setReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    replyDelay_ = delay;
}

void UsbSimulatedBox::holdReplies(bool hold)
{
    std::lock_guard lock(mutex_);
    holdReplies_ = hold;
    changed_.notify_all();
}

void UsbSimulatedBox::failTransfer(uint32_t n)
{
    std::lock_guard lock(mutex_);
    failAt_ = n;
    transfersSinceFailSet_ = 0;
}

void UsbSimulatedBox::setProductAfterFirmware(uint16_t productId)
{
    std::lock_guard lock(mutex_);
    productAfterFirmware_ = productId;
}

uint32_t UsbSimulatedBox::mainRegister(uint32_t address) const
{
    std::lock_guard lock(mutex_);
    const auto it = main_.find(address);
    return it == main_.end() ? 0 : it->second;
}

void UsbSimulatedBox::setMainRegister(uint32_t address, uint32_t value)
{
    std::lock_guard lock(mutex_);
    main_[address] = value;
}

uint32_t UsbSimulatedBox::receiveRegister(int board, uint32_t address) const
{
    std::lock_guard lock(mutex_);
    const RegisterFile& file = receive_.at(static_cast<size_t>(board));
    const auto it = file.find(address);
    return it == file.end() ? 0 : it->second;
}

void UsbSimulatedBox::setReceiveRegister(int board, uint32_t address, uint32_t value)
{
    std::lock_guard lock(mutex_);
    receive_.at(static_cast<size_t>(board))[address] = value;
}

uint8_t UsbSimulatedBox::statusByte(uint8_t number) const
{
    std::lock_guard lock(mutex_);
    return statusByteLocked(number);
}

void UsbSimulatedBox::setStatusByte(uint8_t number, uint8_t value)
{
    std::lock_guard lock(mutex_);
    status_[number] = value;
}

uint8_t UsbSimulatedBox::configRegister(uint8_t number) const
{
    std::lock_guard lock(mutex_);
    const auto it = config_.find(number);
    return it == config_.end() ? 0 : it->second;
}

std::vector<uint8_t> UsbSimulatedBox::memory(uint8_t target) const
{
    std::lock_guard lock(mutex_);
    const auto it = memories_.find(target);
    return it == memories_.end() ? std::vector<uint8_t>{} : it->second;
}

std::vector<uint8_t> UsbSimulatedBox::controllerMemory(uint32_t address, uint32_t length) const
{
    std::lock_guard lock(mutex_);
    const uint32_t end = std::min<uint32_t>(address + length, static_cast<uint32_t>(controllerMemory_.size()));
    if (address >= end)
        return {};
    return {controllerMemory_.begin() + address, controllerMemory_.begin() + end};
}

std::vector<uint8_t> UsbSimulatedBox::mainBitstream() const
{
    return locked(mainBitstream_);
}

bool UsbSimulatedBox::cpuHeld() const
{
    return locked(cpuHeld_);
}

bool UsbSimulatedBox::bootstrapRunning() const
{
    return locked(bootstrapRunning_);
}

uint32_t UsbSimulatedBox::downloadsStarted() const
{
    return locked(downloadsStarted_);
}

uint32_t UsbSimulatedBox::drainMarkers() const
{
    return locked(drainMarkers_);
}

void UsbSimulatedBox::setControllerReply(uint8_t code, std::vector<uint8_t> data)
{
    std::lock_guard lock(mutex_);
    controllerReplies_[code] = std::move(data);
}

void UsbSimulatedBox::queueStreamData(const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(mutex_);
    stream_.insert(stream_.end(), bytes.begin(), bytes.end());
    changed_.notify_all();
}

size_t UsbSimulatedBox::pendingStreamBytes() const
{
    std::lock_guard lock(mutex_);
    return stream_.size();
}

} // namespace platform
