#include "simulators/UsbSimulatedBox.h"

#include <algorithm>
#include <bit>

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
constexpr uint8_t kStatusMemories = 35;
constexpr uint8_t kRxDoneBits = 0xF0;
constexpr uint8_t kSequenceBusyBit = 0x02;
constexpr uint8_t kConfigMemoryOwner = 32;
constexpr uint8_t kOwnerGain = 6;
constexpr uint8_t kOwnerSequence = 9;

constexpr size_t kSequenceTableSize = 312;
constexpr size_t kBoardRecordSize = 76;
constexpr size_t kRecordWords = 32;
constexpr size_t kPayloadWords = 255;
constexpr uint16_t kSyncWord = 0xF0E2;

// Receive-board registers with a meaning of their own.
constexpr uint32_t kRxFrontEndSelect = 4;
constexpr uint32_t kRxSynthWord = 6;
constexpr uint32_t kRxSynthStrobe = 10;
constexpr uint32_t kRxSynthReadBack = 3;
constexpr uint32_t kRxPhaseControl = 11;
constexpr uint32_t kRxMemoryTest = 15;
constexpr uint32_t kRxLockStatus = 16;
constexpr uint32_t kRxMemoryStatus = 7;
constexpr uint32_t kRxOperatingMode = 5;
constexpr uint32_t kRxDivisor = 0x109;
constexpr uint32_t kRxAlignment = 0x700;
constexpr uint32_t kLockBit = 0x80;
constexpr uint8_t kFrontEndIdRegister = 0x01;
constexpr uint8_t kFrontEndId = 0x2E;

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
    status_[kStatusMemories] = 0xF0;  // every board memory empty at power-on
    main_[0x367] = 0x80000000u;       // health monitor not running
    for (BoardState& board : boards_) {
        for (FrontEnd& chip : board.chips)
            chip.registers[kFrontEndIdRegister] = kFrontEndId;
    }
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
        if (accepted) {
            ++downloadsStarted_;
            startDownload();
        }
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
        writeMain(address, value);
    } else if (target == kTargetAllBoards) {
        for (size_t board = 0; board < receive_.size(); ++board)
            writeReceive(board, address, value);
    } else if (target == kTargetRxConfigStart) {
        memories_[kTargetRxBitstream].clear();
        blockWrite_ = BlockWrite{};
        receiveConfigured_ = false;
        status_[kStatusConfig] &= static_cast<uint8_t>(~kRxDoneBits);
    } else if (target == kTargetRxConfigEnd) {
        receiveConfigurationDone();
    } else {
        writeReceive(static_cast<size_t>(boardOfTarget(target)), address, value);
    }
}

// The receive FPGAs start once their whole bitstream has arrived.
void UsbSimulatedBox::receiveConfigurationDone()
{
    const std::vector<uint8_t>& bits = memories_[kTargetRxBitstream];
    const bool whole = !bits.empty() && blockWrite_.remaining == 0 &&
                       (receiveBitstreamSize_ == 0 || bits.size() == receiveBitstreamSize_);
    if (!whole || receiveConfigured_)
        return;
    receiveConfigured_ = true;
    status_[kStatusConfig] |= kRxDoneBits;
    resetReceiveRegisters();
}

void UsbSimulatedBox::resetReceiveRegisters()
{
    for (RegisterFile& file : receive_) {
        file.clear();
        file[kRxLockStatus] = 0x0F;   // the FPGA's own clock managers lock
        file[kRxMemoryStatus] = 0x01; // board memory initialised
    }
}

void UsbSimulatedBox::writeMain(uint32_t address, uint32_t value)
{
    main_[address] = value;
    if (address == 5 && value == 2 && (main_[0x106] & 1) != 0)
        startAcquisition();
    if (address == 0x300 && value == 0x200 && main_[0x366] == 1)
        main_[0x367] = fpgaMonitor_ ? 0u : 0x80000000u;
}

// A receive board answers only once its FPGA runs.
void UsbSimulatedBox::writeReceive(size_t board, uint32_t address, uint32_t value)
{
    if (!receiveConfigured_)
        return;
    RegisterFile& file = receive_[board];
    const uint32_t previous = file[address];
    file[address] = value;
    switch (address) {
    case kRxFrontEndSelect:
        if ((value & 0x0F) != 0x0F)
            frontEndTransfer(board, static_cast<uint8_t>(value));
        break;
    case kRxSynthStrobe:
        if (previous == 46 && value == 47)
            synthesizerStrobe(board);
        break;
    case kRxPhaseControl:
        if (value == 0xC0)
            file[kRxAlignment] = 0x8F;  // aligned, all four chips
        break;
    case kRxMemoryTest: memoryTestCommand(board, value); break;
    case kRxOperatingMode:
        if (value == 0xA0)
            acquiring_ = false;
        break;
    default: break;
    }
}

uint32_t UsbSimulatedBox::readReceive(size_t board, uint32_t address) const
{
    if (!receiveConfigured_)
        return 0xFFFFFFFFu;
    const RegisterFile& file = receive_[board];
    const auto it = file.find(address);
    uint32_t value = it == file.end() ? 0 : it->second;
    if (address == kRxLockStatus)
        value = (value & ~kLockBit) | (synthesizerLocked(board) ? kLockBit : 0);
    return value;
}

// The AD9272 serial word sits in registers 0 to 3; a select pattern with
// chip c's bit clear moves it to chip c.
void UsbSimulatedBox::frontEndTransfer(size_t board, uint8_t select)
{
    RegisterFile& file = receive_[board];
    const uint32_t word = (file[0] & 0xFF) | (file[1] & 0xFF) << 8 | (file[2] & 0xFF) << 16 | (file[3] & 0xFF) << 24;
    const bool read = (word & 0x80000000u) != 0;
    const auto reg = static_cast<uint16_t>((word >> 16) & 0x7FFF);
    const auto data = static_cast<uint8_t>(word >> 8);
    for (size_t chip = 0; chip < 4; ++chip) {
        if ((select >> chip) & 1)
            continue;
        auto& registers = boards_[board].chips[chip].registers;
        if (read)
            file[0] = registers.count(reg) ? registers[reg] : 0;
        else if (reg != kFrontEndIdRegister)
            registers[reg] = data;
    }
}

// A CDCE62005 word in registers 6 to 9, clocked in by register 10 going
// from 46 to 47. Low nibble 0 to 8 writes that register, 14 reads back the
// register in bits 4 to 7 into register 3.
void UsbSimulatedBox::synthesizerStrobe(size_t board)
{
    RegisterFile& file = receive_[board];
    uint32_t word = 0;
    for (uint32_t k = 0; k < 4; ++k)
        word |= (file[kRxSynthWord + k] & 0xFF) << (8 * k);
    Synthesizer& synth = boards_[board].synthesizer;
    const uint32_t nibble = word & 0xF;
    if (nibble == 14) {
        const uint32_t index = (word >> 4) & 0xF;
        file[kRxSynthReadBack] = index < 9 ? synth.words[index] >> 4 : 0;
    } else if (nibble < 9) {
        synth.words[nibble] = word;
        synth.written.set(nibble);
    }
}

bool UsbSimulatedBox::synthesizerLocked(size_t board) const
{
    const Synthesizer& synth = boards_[board].synthesizer;
    return synth.locks && synth.written.all();
}

// A command with bit 7 arms the test with its pattern; the next command
// without bit 7 runs it.
void UsbSimulatedBox::memoryTestCommand(size_t board, uint32_t command)
{
    BoardState& state = boards_[board];
    if (command & 0x80) {
        state.armedTest = command;
        return;
    }
    if (state.armedTest == 0)
        return;
    static const uint32_t passBits[] = {0x02, 0x04, 0x08, 0x02};
    const uint32_t pass = state.memoryTestPasses ? passBits[(state.armedTest >> 5) & 3] : 0;
    receive_[board][kRxMemoryStatus] = 0x41 | pass;
    state.armedTest = 0;
}

bool UsbSimulatedBox::registerReadPacket(const uint8_t* b)
{
    if (!allEqual(b + 1, 3, 0) || b[4] != 4)
        return false;
    const uint8_t target = b[8];
    const int board = boardOfTarget(target);
    if (target != kTargetMain && board < 0)
        return false;
    const uint32_t address = bigEndian(b + 5, 3);
    uint32_t value = 0;
    if (target == kTargetMain) {
        const auto it = main_.find(address);
        value = it == main_.end() ? 0 : it->second;
    } else {
        value = readReceive(static_cast<size_t>(board), address);
    }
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
    // The memories belong to USB only while configuration register 32 says so.
    const bool owned = (target != kTargetGainMemory || config_[kConfigMemoryOwner] == kOwnerGain) &&
                       (target != kTargetSequenceMemory || config_[kConfigMemoryOwner] == kOwnerSequence);
    if (!memoryTarget || !owned || count == 0 || count % 4 != 0 || blockWrite_.remaining != 0) {
        pendingBlocks_.clear();
        return false;
    }
    if (target != kTargetRxBitstream)
        memories_[target].clear();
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
    if (blockWrite_.remaining == 0 && blockWrite_.target == kTargetSequenceMemory)
        busyReadsLeft_ = sequenceBusyReads_;
}

bool UsbSimulatedBox::controllerPacket(const uint8_t* b, uint32_t length)
{
    const uint8_t code = b[0];
    if (code == 0xA1) {
        if (length < 3 || b[1] != length - 2 || b[1] > 62)
            return false;
        mainBitstream_.insert(mainBitstream_.end(), b + 2, b + length);
        mainConfigured_ = mainBitstreamSize_ == 0 || mainBitstream_.size() == mainBitstreamSize_;
        queueReply({0xA1, 1});
        return true;
    }
    if (code == 0xA3) {
        if (length != 3 || b[1] != 1)
            return false;
        queueReply({0xA3, readStatusForHost(b[2])});
        return true;
    }
    const auto command = plainCommands().find(code);
    if (command == plainCommands().end() || length != 2 || b[1] != kFiller)
        return false;
    controllerPacketSideEffects(code);
    if (code == 0xA6) {
        queueReply({0xA6, static_cast<uint8_t>(mainConfigured_ ? 1 : 0)});
        return true;
    }
    if (command->second == 0)
        return true;
    std::vector<uint8_t> reply(command->second + 1, 0);
    reply[0] = code;
    // The health sensors answer only over the enabled monitor bus.
    const bool healthReply = code == 0xAB || code == 0xAD || code == 0xAE || code == 0xAF;
    const auto custom = controllerReplies_.find(code);
    if (custom != controllerReplies_.end() && (monitorBus_ || !healthReply))
        std::copy_n(custom->second.begin(), std::min(custom->second.size(), command->second), reply.begin() + 1);
    queueReply(std::move(reply));
    return true;
}

void UsbSimulatedBox::controllerPacketSideEffects(uint8_t code)
{
    switch (code) {
    case 0xA0:
        mainBitstream_.clear();
        mainConfigured_ = false;
        break;
    case 0xA9: monitorBus_ = true; break;
    case 0xAA: monitorBus_ = false; break;
    default: break;
    }
}

uint8_t UsbSimulatedBox::readStatusForHost(uint8_t number)
{
    uint8_t value = statusByteLocked(number);
    if (number == kStatusConfig && busyReadsLeft_ > 0) {
        --busyReadsLeft_;
        value |= kSequenceBusyBit;
    }
    return value;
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
    size_t n = std::min<size_t>(stream_.size(), length);
    if (streamReadLimit_ != 0)
        n = std::min<size_t>(n, streamReadLimit_);
    transferred = static_cast<uint32_t>(n);
    std::copy_n(stream_.begin(), transferred, buffer);
    stream_.erase(stream_.begin(), stream_.begin() + transferred);
    if (stream_.empty() && streamedBoards_ != 0) {
        status_[kStatusMemories] |= static_cast<uint8_t>(streamedBoards_ << 4);
        streamedBoards_ = 0;
    }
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

void UsbSimulatedBox::setStreamReadLimit(uint32_t bytes)
{
    std::lock_guard lock(mutex_);
    streamReadLimit_ = bytes;
}

// ---------------------------------------------------------------- acquisition

UsbSimulatedSequence UsbSimulatedBox::decodeSequence() const
{
    UsbSimulatedSequence seq;
    const auto it = memories_.find(kTargetSequenceMemory);
    if (it == memories_.end() || it->second.size() < kSequenceTableSize)
        return seq;
    const uint8_t* t = it->second.data();
    const uint32_t head0 = bigEndian(t, 4);
    const uint32_t head1 = bigEndian(t + 4, 4);
    seq.gainDelay4 = head0 & 0x03FFFFFF;
    seq.gainOffsetCode = (head0 >> 26) | ((head1 & 0x3F) << 6);
    seq.tgcLength = (((head1 >> 6) & 0x1FFFFFF) - 1) / 2;
    for (size_t b = 0; b < seq.boards.size(); ++b) {
        const uint8_t* r = t + 8 + kBoardRecordSize * b;
        UsbSimulatedSequence::Board& board = seq.boards[b];
        const uint32_t w0 = bigEndian(r, 4);
        const uint32_t w1 = bigEndian(r + 4, 4);
        const uint32_t w2 = bigEndian(r + 8, 4);
        const uint32_t w18 = bigEndian(r + 72, 4);
        board.rxDelaySamples = static_cast<uint16_t>(w0);
        board.mask = (w0 >> 16) | ((w1 & 0xFFFF) << 16);
        board.activeCount = (w1 >> 16) & 0x3F;
        board.samples = (w1 >> 23) | ((w2 & 0x7FFF) << 9);
        board.decimation = (w18 >> 16) & 3;
        // 30 filler bytes and tag bytes 0 to 29, in groups of four reversed.
        std::array<uint8_t, 60> source{};
        for (size_t k = 0; k < source.size(); ++k)
            source[k] = r[12 + (k & ~size_t{3}) + 3 - (k & 3)];
        board.fillerIntact = allEqual(source.data(), 30, 0xFF);
        std::copy(source.begin() + 30, source.end(), board.tag.begin());
        board.tag[30] = static_cast<uint8_t>(w18);
        board.tag[31] = static_cast<uint8_t>(w18 >> 8);
    }
    return seq;
}

void UsbSimulatedBox::startAcquisition()
{
    const UsbSimulatedSequence seq = decodeSequence();
    uint8_t boards = 0;
    for (size_t b = 0; b < seq.boards.size(); ++b)
        boards |= seq.boards[b].mask != 0 ? static_cast<uint8_t>(1u << b) : 0;
    acquiring_ = true;
    acquiredBoards_ = boards;
    status_[kStatusMemories] &= static_cast<uint8_t>(~(boards | boards << 4));
    if (autoFill_)
        fillLocked();
}

void UsbSimulatedBox::fillLocked()
{
    status_[kStatusMemories] |= acquiredBoards_;
    changed_.notify_all();
}

// One board's memory: a header record, the samples of a line by sample and
// then by enabled channel, padded to whole records; again for every line.
std::vector<uint16_t> UsbSimulatedBox::boardRecords(size_t board, size_t words) const
{
    const UsbSimulatedSequence::Board layout = decodeSequence().boards[board];
    std::vector<int> channels;
    for (int c = 0; c < 32; ++c) {
        if ((layout.mask >> c) & 1)
            channels.push_back(c);
    }
    std::vector<uint16_t> out;
    out.reserve(words + 2 * kRecordWords);
    for (int line = 0; out.size() < words && layout.samples != 0; ++line) {
        out.push_back(kLineHeaderWord);
        out.push_back(static_cast<uint16_t>(line));
        out.resize(out.size() + kRecordWords - 2, 0);
        for (int sample = 0; sample < static_cast<int>(layout.samples); ++sample) {
            for (const int c : channels)
                out.push_back(sampleCode(static_cast<int>(board), c, line, sample));
        }
        out.resize((out.size() + kRecordWords - 1) / kRecordWords * kRecordWords, 0);
    }
    out.resize(words, 0);
    return out;
}

// The start-download packet moves the full boards' memories into the
// stream: records of the boards in turn, 255 payload words a block.
void UsbSimulatedBox::startDownload()
{
    const auto boards = static_cast<uint8_t>(acquiredBoards_ & status_[kStatusMemories] & 0x0F);
    const uint32_t divisor = receive_[0].count(kRxDivisor) ? receive_[0][kRxDivisor] & 0xFF : 0;
    if (boards == 0 || divisor > 31)
        return;
    const size_t wordsPerBoard = static_cast<size_t>((0x80000000u >> divisor) / 255) * kPayloadWords;
    std::vector<std::vector<uint16_t>> memories(4);
    for (size_t b = 0; b < 4; ++b) {
        if ((boards >> b) & 1)
            memories[b] = boardRecords(b, wordsPerBoard + kRecordWords);
    }
    const size_t total = wordsPerBoard * static_cast<size_t>(std::popcount(boards));
    std::vector<uint16_t> payload;
    payload.reserve(total + kRecordWords);
    for (size_t record = 0; payload.size() < total; ++record) {
        for (size_t b = 0; b < 4 && payload.size() < total; ++b) {
            if (!((boards >> b) & 1))
                continue;
            const auto first = memories[b].begin() + static_cast<std::ptrdiff_t>(record * kRecordWords);
            payload.insert(payload.end(), first, first + kRecordWords);
        }
    }
    payload.resize(total);
    for (size_t at = 0; at < payload.size(); at += kPayloadWords) {
        stream_.push_back(static_cast<uint8_t>(kSyncWord));
        stream_.push_back(static_cast<uint8_t>(kSyncWord >> 8));
        for (size_t k = at; k < at + kPayloadWords; ++k) {
            stream_.push_back(static_cast<uint8_t>(payload[k]));
            stream_.push_back(static_cast<uint8_t>(payload[k] >> 8));
        }
    }
    status_[kStatusMemories] &= static_cast<uint8_t>(~boards);
    streamedBoards_ |= boards;
    changed_.notify_all();
}

uint16_t UsbSimulatedBox::sampleCode(int board, int channel, int line, int sample)
{
    return static_cast<uint16_t>((board * 0x301 + channel * 0x45 + line * 0x17 + sample * 3) & 0xFFF);
}

UsbSimulatedSequence UsbSimulatedBox::sequence() const
{
    std::lock_guard lock(mutex_);
    return decodeSequence();
}

std::vector<uint16_t> UsbSimulatedBox::gainValues() const
{
    std::lock_guard lock(mutex_);
    std::vector<uint16_t> values;
    const auto it = memories_.find(kTargetGainMemory);
    if (it == memories_.end())
        return values;
    for (size_t at = 0; at + 4 <= it->second.size(); at += 4) {
        const uint32_t word = bigEndian(it->second.data() + at, 4);
        values.push_back(static_cast<uint16_t>(word));
        values.push_back(static_cast<uint16_t>(word >> 16));
    }
    return values;
}

bool UsbSimulatedBox::acquiring() const
{
    return locked(acquiring_);
}

void UsbSimulatedBox::setAutoFill(bool on)
{
    std::lock_guard lock(mutex_);
    autoFill_ = on;
}

void UsbSimulatedBox::fillMemories()
{
    std::lock_guard lock(mutex_);
    fillLocked();
}

// ---------------------------------------------------------------- test side: FPGAs and chips

void UsbSimulatedBox::setMainBitstreamSize(size_t bytes)
{
    std::lock_guard lock(mutex_);
    mainBitstreamSize_ = bytes;
}

void UsbSimulatedBox::setReceiveBitstreamSize(size_t bytes)
{
    std::lock_guard lock(mutex_);
    receiveBitstreamSize_ = bytes;
}

bool UsbSimulatedBox::mainConfigured() const
{
    return locked(mainConfigured_);
}

bool UsbSimulatedBox::receiveConfigured() const
{
    return locked(receiveConfigured_);
}

void UsbSimulatedBox::configureAll()
{
    std::lock_guard lock(mutex_);
    mainConfigured_ = true;
    receiveConfigured_ = true;
    status_[kStatusConfig] |= kRxDoneBits;
    resetReceiveRegisters();
    for (BoardState& board : boards_)
        board.synthesizer.written.set();
}

uint32_t UsbSimulatedBox::synthesizerRegister(int board, int index) const
{
    std::lock_guard lock(mutex_);
    return boards_.at(static_cast<size_t>(board)).synthesizer.words.at(static_cast<size_t>(index));
}

void UsbSimulatedBox::presetSynthesizer(int board, const std::array<uint32_t, 9>& words)
{
    std::lock_guard lock(mutex_);
    Synthesizer& synth = boards_.at(static_cast<size_t>(board)).synthesizer;
    synth.words = words;
    synth.written.set();
}

void UsbSimulatedBox::setSynthesizerLocks(int board, bool locks)
{
    std::lock_guard lock(mutex_);
    boards_.at(static_cast<size_t>(board)).synthesizer.locks = locks;
}

uint8_t UsbSimulatedBox::frontEndRegister(int board, int chip, uint16_t reg) const
{
    std::lock_guard lock(mutex_);
    const auto& registers = boards_.at(static_cast<size_t>(board)).chips.at(static_cast<size_t>(chip)).registers;
    const auto it = registers.find(reg);
    return it == registers.end() ? 0 : it->second;
}

void UsbSimulatedBox::setFrontEndId(int board, int chip, uint8_t id)
{
    std::lock_guard lock(mutex_);
    boards_.at(static_cast<size_t>(board)).chips.at(static_cast<size_t>(chip)).registers[kFrontEndIdRegister] = id;
}

void UsbSimulatedBox::setMemoryTestPasses(int board, bool passes)
{
    std::lock_guard lock(mutex_);
    boards_.at(static_cast<size_t>(board)).memoryTestPasses = passes;
}

void UsbSimulatedBox::setFpgaMonitor(bool works)
{
    std::lock_guard lock(mutex_);
    fpgaMonitor_ = works;
}

void UsbSimulatedBox::setSequenceBusyReads(uint32_t reads)
{
    std::lock_guard lock(mutex_);
    sequenceBusyReads_ = reads;
}

} // namespace platform
