/*
 * Answers register, memory and DMA accesses as a PCI board would, and feeds passes of synthesised
 * data into host memory. Configuration writes drive the bridge, where a DMA start begins a run;
 * window writes go to whatever the select register names. The run's thread, or a caller of
 * runPasses, takes a snapshot of the tables as an order, has a pass synthesised from it and
 * delivers the bytes along the descriptor chain. mutex_ guards the shared state, and methods
 * ending in Locked as well as helpers such as record and memoryRun expect it held. synthesisMutex_
 * is taken alone or after mutex_, never before it.
 */
#include "simulators/PciSimulatedBoard.h"

#include "platform/ThreadCpuClocks.h"

#include "simulators/PciSimulatedRaylineTable.h"
#include "simulators/PciSimulatedWorkers.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace simulators {

namespace {
// Threads beside the board's that share the lines of a pass.
constexpr int kSynthesisHelpers = 2;
} // namespace

namespace {

// Bits of the bridge's kCntrl register: three lines the driver moves to clock the EEPROM, and the
// one line the EEPROM answers on.
constexpr uint32_t kEepromClock = 1u << 24;
constexpr uint32_t kEepromSelect = 1u << 25;
constexpr uint32_t kEepromDataIn = 1u << 26;
constexpr uint32_t kEepromDataOut = 1u << 27;
constexpr uint32_t kSoftwareReset = 0x40000000;
constexpr uint32_t kDmaDone = 0x10;
constexpr uint32_t kDmaWideDescriptors = 1u << 18;
// A flag in a descriptor's next field. The low four bits of that field are not part of the address
// and are masked off before it is followed.
constexpr uint32_t kEndOfChain = 0x2;
constexpr uint32_t kIntcsrAtPowerUp = 0x1000;

// Register numbers of the pre-processing memory port.
constexpr uint32_t kByRegisterData = 8;
constexpr uint32_t kByRegisterCommand = 9;
constexpr uint32_t kBusProcessing = 2;
constexpr uint32_t kDeviceProcessing = 0;
constexpr uint32_t kDeviceValue = 3;
constexpr uint32_t kDeviceAddressHigh = 2;
constexpr uint32_t kDeviceAddressLow = 1;
constexpr uint32_t kDeviceCommand = 5;
constexpr uint32_t kDeviceResult = 4;
constexpr uint32_t kProcessingWrite = 0x20;
// Memory numbers: 1, 2, 16 and 64; bit 5 is the write flag.
constexpr uint32_t kProcessingMemory = 0xDF;

constexpr size_t kMaxLogLines = 1000;

// Each value has exactly one bit clear. They are compared whole, so a select value with two of
// these bits clear opens none of the memories.
constexpr uint32_t kSelectRayline = 0xFFFFFFFE;
constexpr uint32_t kSelectFifo = 0xFFFFFFFD;
constexpr uint32_t kSelectTransmit = 0xFFFFFFFB;
constexpr uint32_t kSelectCoefficient = 0xFFFFFFEF;
constexpr uint32_t kSelectDelay = 0xFFFFFFDF;
constexpr uint32_t kSelectL2L = 0xFFFFFFBF;

// The largest of the board's memories, in words.
constexpr size_t kLargestMemoryWords = 8 * PciSimulatedBoard::kRaylineBankWords;

// A memory of `words` words, all zero. It is copied from zeros rather than
// value-initialised: the thread checker follows a fill word by word but a
// copy as one range, and a board's memories are megabytes, filled at every
// board's start.
std::vector<uint32_t> zeroWords(size_t words)
{
    static const uint32_t zeros[kLargestMemoryWords] = {};
    // The copy below would read past the end of the array for a larger request, so that one is
    // value-initialised.
    if (words > kLargestMemoryWords)
        return std::vector<uint32_t>(words);
    return std::vector<uint32_t>(zeros, zeros + words);
}

} // namespace

PciSimulatedBoard::PciSimulatedBoard(PciSimulatedBoardConfig config)
    : config_(config),
      rayline_(zeroWords(8 * kRaylineBankWords)),
      transmit_(zeroWords(0x40000)),
      coefficient_(zeroWords(0x40000)),
      delay_(zeroWords(4 * 0x40000)),
      l2l_(zeroWords(0x20000)),
      supplies_(config.generation, config.moduleVersion),
      connectors_(config.generation),
      motor_(config.generation),
      timer_(config.generation),
      fpga_(config.generation),
      clocks_(config.generation),
      afe_(config.generation),
      mux_(config.generation),
      vca_(config.generation),
      cwClock_(config.generation),
      tee_(config.generation),
      synthesisers_(config.generation),
      afeBus_(config.generation),
      rxCommands_(config.generation, afeBus_)
{
    // The AFE status follows this byte: a configuration of 15 makes it report 0x18 as aligned.
    afe_.setConfiguration(config.rxConfiguration);
    fpga_.setReceiveIdentity(config.rxFirmwareId, config.rxConfiguration);
    bridge_[kIntcsr] = kIntcsrAtPowerUp;
    // An idle channel shows done, so a driver that looks before its first start does not find a
    // transfer under way.
    bridge_[kDmaCsr0] = kDmaDone;
    for (int connector = 0; connector < 3; ++connector)
        connectors_.setCode(connector, config.probeCodes[static_cast<size_t>(connector)]);
}

PciSimulatedBoard::~PciSimulatedBoard()
{
    // The board thread works on this object's members, so it has to be stopped and joined before
    // any of them is destroyed.
    halt();
}

void PciSimulatedBoard::opened()
{
    std::lock_guard lock(mutex_);
    bridge_[kIntcsr] &= ~kIntcsrAtPowerUp;
}

void PciSimulatedBoard::record(PciTraceEntry entry)
{
    // The entry carries the select value in force at this moment. writeWord changes select_ before
    // it records a Select entry, so that entry shows the new value.
    entry.select = select_;
    trace_.append(entry);
}

uint32_t PciSimulatedBoard::readConfig(uint32_t offset)
{
    std::lock_guard lock(mutex_);
    uint32_t value = bridge_[offset];
    // The data-out bit is taken from the EEPROM at every read and is not kept in bridge_;
    // writeCntrl strips it from what the driver writes.
    if (offset == kCntrl)
        value = (value & ~kEepromDataOut) | (eeprom_.dataOut() ? kEepromDataOut : 0);
    record({.kind = PciTraceEntry::Kind::ConfigRead, .address = offset, .value = value});
    return value;
}

void PciSimulatedBoard::writeConfig(uint32_t offset, uint32_t value)
{
    {
        std::lock_guard lock(mutex_);
        record({.kind = PciTraceEntry::Kind::ConfigWrite, .address = offset, .value = value});
        if (offset == kCntrl)
            writeCntrl(value);
        else if (offset == kDmaCsr0)
            writeDmaCsr(value);
        else
            bridge_[offset] = value;
    }
    // A reset or an abort retires the running thread. It is joined here, after the lock's scope
    // has closed, because the thread needs mutex_ to reach its end and a join under the lock would
    // wait for ever.
    joinRetired();
}

void PciSimulatedBoard::joinRetired()
{
    std::vector<std::jthread> retired;
    {
        std::lock_guard lock(mutex_);
        // Swapping hands each retired thread to exactly one caller, so two callers arriving
        // together cannot join the same thread.
        retired.swap(retired_);
    }
    // Joined without the lock, which the board threads take themselves.
    for (std::jthread& thread : retired)
        thread.join();
    // Joining leaves the thread objects in the vector, so its size still tells how many were
    // joined.
    if (retired.empty())
        return;
    std::lock_guard lock(mutex_);
    threadsJoined_ += static_cast<uint32_t>(retired.size());
}

uint32_t PciSimulatedBoard::boardThreadsStarted() const
{
    std::lock_guard lock(mutex_);
    return threadsStarted_;
}

uint32_t PciSimulatedBoard::boardThreadsJoined() const
{
    std::lock_guard lock(mutex_);
    return threadsJoined_;
}

void PciSimulatedBoard::halt()
{
    {
        std::lock_guard lock(mutex_);
        stopAcquisitionLocked();
    }
    joinRetired();
}

void PciSimulatedBoard::writeCntrl(uint32_t value)
{
    // Only the rising edge resets: holding the bit set over several writes counts once. The
    // comparison needs the previous value, so it must come before the new one is stored below.
    if ((value & kSoftwareReset) && !(bridge_[kCntrl] & kSoftwareReset)) {
        ++resets_;
        dmaRunning_ = false;
        stopAcquisitionLocked();
        bridge_[kDmaCsr0] = kDmaDone;
    }
    bridge_[kCntrl] = value & ~kEepromDataOut;
    eeprom_.drive((value & kEepromSelect) != 0, (value & kEepromClock) != 0, (value & kEepromDataIn) != 0);
}

void PciSimulatedBoard::writeDmaCsr(uint32_t value)
{
    // Bit 0 enables the channel, bit 1 starts it at DMADPR0, bit 2 aborts
    // it; an idle or aborted channel shows done.
    if (value & 0x4) {
        // Abort is tested before the start bits, so a write of 0x7 stops the channel rather than
        // starting it.
        dmaRunning_ = false;
        stopAcquisitionLocked();
    } else if ((value & 0x3) == 0x3) {
        // The first descriptor is fetched when the first data arrives.
        dmaRunning_ = true;
        // The low four bits of the pointer are flags, not address: 0x1009 starts the chain at
        // 0x1000.
        dmaCursor_ = bridge_[kDmaDpr0] & ~0xFu;
        // Remembered so that transferLocked can tell when a ring of descriptors has come round to
        // its beginning.
        chainStart_ = dmaCursor_;
        descriptorPending_ = true;
        startAcquisitionLocked();
    }
    // Writing 0x3 leaves 0x3, a running channel; writing 0x4 leaves 0x14, stopped and done. A
    // write of 0x1 neither starts nor stops, so done keeps showing the state the channel already
    // had.
    bridge_[kDmaCsr0] = (value & 0xF) | (dmaRunning_ ? 0 : kDmaDone);
}

void PciSimulatedBoard::stopDmaLocked()
{
    // This ends the channel but not the run: acquiring_ stays set, so later passes are still made,
    // place no bytes and are counted as mismatches until the driver starts the channel again.
    dmaRunning_ = false;
    bridge_[kDmaCsr0] |= kDmaDone;
}

bool PciSimulatedBoard::loadDescriptorLocked()
{
    // DMAMODE0 bit 18: descriptors of 32 bytes with the upper host address.
    const bool wide = (bridge_[kDmaMode0] & kDmaWideDescriptors) != 0;
    const uint32_t size = wide ? 32 : 16;
    unsigned char d[32];
    descriptorDone_ = 0;
    // Without an attached kernel there is no host memory to fetch from, which counts as a fault
    // just like an address the kernel refuses. The callers stop the channel on false.
    if (!kernel_ || !kernel_->readBytes(dmaCursor_, d, size)) {
        ++dmaFaults_;
        return false;
    }
    const auto word = [&d](size_t at) {
        // Descriptors are little-endian whatever the host's own order: the bytes 00 10 00 00 give
        // 0x1000.
        return uint32_t{d[at]} | uint32_t{d[at + 1]} << 8 | uint32_t{d[at + 2]} << 16 | uint32_t{d[at + 3]} << 24;
    };
    descriptor_ = {word(0), word(4), word(8), word(12)};
    // The fifth word holds the upper half: 1 there with a lower half of 0x1000 makes the address
    // 0x100001000.
    if (wide)
        descriptor_.host |= uint64_t{word(16)} << 32;
    return true;
}

size_t PciSimulatedBoard::transfer(const unsigned char* bytes, size_t count)
{
    std::lock_guard lock(mutex_);
    return transferLocked(bytes, count);
}

size_t PciSimulatedBoard::transferLocked(const unsigned char* bytes, size_t count)
{
    size_t placed = 0;
    // writeDmaCsr only marks the first descriptor as pending. Fetching it here lets the driver
    // still fill it in between the start and the first data.
    if (dmaRunning_ && count > 0 && descriptorPending_) {
        descriptorPending_ = false;
        if (!loadDescriptorLocked())
            stopDmaLocked();
    }
    while (placed < count && dmaRunning_) {
        // The data leaves the board at the start of the word window, so a descriptor naming
        // another local address is a fault and ends the channel.
        if (descriptor_.local != kWordAreaOffset) {
            ++dmaFaults_;
            stopDmaLocked();
            break;
        }
        // One bus page at a time: contiguous bus pages need not be
        // contiguous host memory.
        const uint64_t bus = descriptor_.host + descriptorDone_;
        // With pages of 4096 bytes, a bus address of 0x1F00 leaves 0x100 bytes before the next
        // page, and the chunk is cut there.
        const uint32_t inPage = PciSimulatedKernel::kPageSize - static_cast<uint32_t>(bus % PciSimulatedKernel::kPageSize);
        const auto chunk = static_cast<uint32_t>(
            std::min<uint64_t>({descriptor_.count - descriptorDone_, count - placed, inPage}));
        if (chunk > 0) {
            if (!kernel_->writeBytes(bus, bytes + placed, chunk)) {
                ++dmaFaults_;
                stopDmaLocked();
                break;
            }
            placed += chunk;
            descriptorDone_ += chunk;
        }
        // A descriptor that is not yet full stays current. If the pass ends inside it,
        // descriptorDone_ makes the next pass carry on at the same place.
        if (descriptorDone_ < descriptor_.count)
            continue;
        if (descriptor_.next & kEndOfChain) {
            stopDmaLocked();
            break;
        }
        dmaCursor_ = descriptor_.next & ~0xFu;
        // Coming back to the start with the pass complete is the normal turn of a ring. Coming
        // back with bytes left means the pass is overwriting its own beginning: a ring of 8192
        // bytes turns normally after a pass of 8192 but is flagged during one of 12288.
        if (dmaCursor_ == chainStart_ && placed < count)
            wrappedMidTransfer_ = true;
        // The next descriptor is fetched as soon as this one is full, even when no bytes remain. A
        // bad link therefore stops the channel at the end of the pass before the one that would
        // have used it.
        if (!loadDescriptorLocked())
            stopDmaLocked();
    }
    // Counts bytes lost for whatever reason: a stopped channel, a fault or the end of the chain.
    unplaced_ += count - placed;
    return placed;
}

uint64_t PciSimulatedBoard::unplacedBytes() const
{
    std::lock_guard lock(mutex_);
    return unplaced_;
}

uint32_t PciSimulatedBoard::dmaFaults() const
{
    std::lock_guard lock(mutex_);
    return dmaFaults_;
}

void PciSimulatedBoard::attachKernel(std::shared_ptr<const PciSimulatedKernel> kernel)
{
    std::lock_guard lock(mutex_);
    kernel_ = std::move(kernel);
}

PciTraceEntry PciSimulatedBoard::windowEntry(PciTraceEntry::Kind kind, uint32_t word, uint32_t value,
                                             uint32_t count) const
{
    PciTraceEntry entry{.kind = kind, .address = word, .value = value, .count = count};
    // Bus and device mean something only for the register window of a board that selects devices;
    // other entries keep their defaults.
    if (select_ == kSelectRegisters && selectsDevices()) {
        entry.bus = bus_;
        entry.device = device_;
    }
    return entry;
}

uint32_t PciSimulatedBoard::readWord(uint32_t offset)
{
    std::lock_guard lock(mutex_);
    if (offset < kWordAreaOffset) {
        ++outOfRange_;
        return 0;
    }
    // Byte offsets become word numbers: 8 bytes into the window is word 2, and an offset inside a
    // word rounds down to it.
    const uint32_t word = (offset - kWordAreaOffset) / 4;
    uint32_t value = 0;
    if (select_ == kSelectRegisters) {
        const uint32_t bus = selectsDevices() ? bus_ : 0;
        const uint32_t device = selectsDevices() ? device_ : 0;
        bool answered = false;
        // The first device that answers wins and the others are not asked, so the order of
        // devices() decides if two claim the same register.
        for (PciSimulatedDevice* d : devices())
            if (!answered)
                answered = d->read(bus, device, word, value);
        // A register no device answers for is tried as an echo register, which may be set to fail,
        // and only then read back as stored.
        if (!answered && !echoRegister(word, value))
            value = readRegisterLocked(word);
        record(windowEntry(PciTraceEntry::Kind::RegisterRead, word, value, 1));
        return value;
    }
    if (select_ == kSelectFifo) {
        // Each read takes the oldest word, whatever address in the window is used. An empty FIFO
        // reads 0.
        if (!fifo_.empty()) {
            value = fifo_.front();
            fifo_.erase(fifo_.begin());
        }
    } else if (const uint32_t* cell = memoryWord(select_, word)) {
        value = readCell(cell);
    }
    record(windowEntry(PciTraceEntry::Kind::MemoryRead, word, value, 1));
    return value;
}

void PciSimulatedBoard::writeWord(uint32_t offset, uint32_t value)
{
    std::lock_guard lock(mutex_);
    // The control offsets are matched before the select value is looked at, so they work the same
    // whichever target is open.
    if (offset == kProgramOffset) {
        program_ = value;
        fpga_.program(value);
        record({.kind = PciTraceEntry::Kind::Program, .value = value});
        return;
    }
    if (offset == kSelectOffset) {
        select_ = value;
        record({.kind = PciTraceEntry::Kind::Select, .value = value});
        return;
    }
    if (offset == kConfigPortOffset) {
        fpga_.configBit(value);
        record({.kind = PciTraceEntry::Kind::ConfigPort, .value = value});
        return;
    }
    if (offset < kWordAreaOffset) {
        ++outOfRange_;
        return;
    }
    const uint32_t word = (offset - kWordAreaOffset) / 4;
    if (select_ == kSelectRegisters) {
        // Word 0 names the target of the accesses that follow: 0x43 selects bus 2, device 3.
        if (selectsDevices() && word == 0) {
            bus_ = (value >> 5) & 0x7;
            device_ = value & 0x1F;
            record({.kind = PciTraceEntry::Kind::DeviceSelect, .bus = bus_, .device = device_, .value = value});
        } else {
            record(windowEntry(PciTraceEntry::Kind::RegisterWrite, word, value, 1));
        }
        // A device select passes through here as well, already under its new bus and device. The
        // simulated devices see it, but storeRegisterLocked keeps no value for it.
        writeRegisterLocked(word, value);
        return;
    }
    record(windowEntry(PciTraceEntry::Kind::MemoryWrite, word, value, 1));
    if (uint32_t* cell = memoryWord(select_, word)) {
        *cell = value;
        noteMemoryWrite(cell, 1);
    }
}

void PciSimulatedBoard::readBlock(uint32_t offset, uint32_t* words, size_t count)
{
    std::lock_guard lock(mutex_);
    const uint32_t first = offset >= kWordAreaOffset ? (offset - kWordAreaOffset) / 4 : 0;
    const std::span<uint32_t> run = offset >= kWordAreaOffset ? memoryRun(select_, first, count) : std::span<uint32_t>();
    // The caller's buffer is filled to the end in every case: words past the memory, or from a
    // select that opens none, come back as 0.
    for (size_t i = 0; i < count; ++i)
        words[i] = i < run.size() ? readCell(&run[i]) : 0;
    record(windowEntry(PciTraceEntry::Kind::MemoryRead, first, count ? words[0] : 0, static_cast<uint32_t>(count)));
}

void PciSimulatedBoard::writeBlock(uint32_t offset, const uint32_t* words, size_t count)
{
    std::lock_guard lock(mutex_);
    const uint32_t first = offset >= kWordAreaOffset ? (offset - kWordAreaOffset) / 4 : 0;
    // One entry stands for the whole block, with its first word and the full count, and is made
    // even if part or all of the block falls outside the memory.
    record(windowEntry(PciTraceEntry::Kind::MemoryWrite, first, count ? words[0] : 0, static_cast<uint32_t>(count)));
    const std::span<uint32_t> run = offset >= kWordAreaOffset ? memoryRun(select_, first, count) : std::span<uint32_t>();
    if (!run.empty()) {
        std::copy_n(words, run.size(), run.begin());
        noteMemoryWrite(run.data(), run.size());
    }
}

void PciSimulatedBoard::noteMemoryWrite(const uint32_t* cell, size_t count)
{
    // The counters serve different ends: tableWrites_ makes orderLocked copy the tables again,
    // changes_ makes a pass already synthesised stale, and firingWrites_ travels with the copied
    // tables.
    ++tableWrites_;
    // A gain curve written while the board images acts from the next pass
    // on: the pass fired with the curve before is still delivered, as the
    // hardware delivers the frame it was acquiring.
    const bool gain = cell >= coefficient_.data() && cell < coefficient_.data() + coefficient_.size();
    if (!gain) {
        ++changes_;
        ++firingWrites_;
    }
    if (cell < rayline_.data() || cell >= rayline_.data() + rayline_.size())
        return;
    // A load starts over at bank 0, word 0: the table is what it wrote since.
    const auto index = static_cast<size_t>(cell - rayline_.data());
    if (index == 0)
        raylineWords_ = 0;
    // Blocks of 4 words at 0 and then at 4 give a table of 8 words. Rewriting only word 0
    // afterwards shortens it to 1, so a partial update must not begin there.
    raylineWords_ = std::max(raylineWords_, index + count);
}

void PciSimulatedBoard::noteWait(uint32_t microseconds)
{
    std::lock_guard lock(mutex_);
    record({.kind = PciTraceEntry::Kind::Wait, .value = microseconds});
}

uint32_t PciSimulatedBoard::readRegisterLocked(uint32_t reg)
{
    const auto found = registers_.find({bus_, device_, reg});
    return found == registers_.end() ? 0 : found->second;
}

uint32_t PciSimulatedBoard::readCell(const uint32_t* cell) const
{
    // A failing cell reads with its lowest bit flipped, 0x10 as 0x11. The stored word stays as
    // written, so the passes made from the tables are not affected.
    return !failingCells_.empty() && failingCells_.count(cell) ? *cell ^ 1u : *cell;
}

bool PciSimulatedBoard::echoRegister(uint32_t reg, uint32_t& value) const
{
    // The same echo registers sit at two sets of addresses: on a board with device selection the
    // bus, device and register must all match, otherwise only the flat register number counts.
    const bool third = selectsDevices();
    const auto at = [&](uint32_t bus, uint32_t device, uint32_t index) {
        return third ? bus_ == bus && device_ == device && reg == index : reg == index;
    };
    std::optional<Echo> echo;
    if (at(0, 0, third ? 2 : 1))
        echo = Echo::PciRegister;
    else if (at(1, 0, third ? 2 : 5))
        echo = Echo::TransmitMaster;
    else if (at(2, 1, third ? 1 : 10))
        echo = Echo::Preprocessing;
    if (!echo)
        return false;
    const auto found = registers_.find({third ? bus_ : 0, third ? device_ : 0, reg});
    value = found == registers_.end() ? 0 : found->second;
    // In the flat layout this echo comes back one bit lower than it was written: 0x54 reads as
    // 0x2A.
    if (*echo == Echo::TransmitMaster && !third)
        value >>= 1;
    if (failingEchoes_.count(*echo) || (*echo == Echo::TransmitMaster && fpga_.transmitMasterFailing()))
        value ^= 1;
    return true;
}

void PciSimulatedBoard::fifoByte(uint32_t value)
{
    fifoBytes_.push_back(value & 0xFF);
    if (fifoBytes_.size() < 4)
        return;
    // Four byte writes make one word, lowest byte first: 0x11, 0x22, 0x33, 0x44 become 0x44332211.
    uint32_t word = fifoBytes_[0] | fifoBytes_[1] << 8 | fifoBytes_[2] << 16 | fifoBytes_[3] << 24;
    fifoBytes_.clear();
    // Only a word arriving in an empty FIFO is spoiled, so a failing echo shows in the first word
    // read back and the words behind it are right.
    if (fifo_.empty() && failingEchoes_.count(Echo::Fifo))
        word ^= 1;
    fifo_.push_back(word);
}

void PciSimulatedBoard::setEchoFailing(Echo echo, bool failing)
{
    std::lock_guard lock(mutex_);
    if (failing)
        failingEchoes_.insert(echo);
    else
        failingEchoes_.erase(echo);
}

const std::vector<uint32_t>* PciSimulatedBoard::memoryOf(Memory which) const
{
    switch (which) {
    case Memory::Rayline: return &rayline_;
    case Memory::Fifo: return &fifo_;
    case Memory::Transmit: return &transmit_;
    case Memory::Coefficient: return &coefficient_;
    case Memory::Delay: return &delay_;
    case Memory::L2L: return &l2l_;
    }
    return nullptr;
}

void PciSimulatedBoard::failMemoryWord(Memory which, uint32_t word)
{
    std::lock_guard lock(mutex_);
    const std::vector<uint32_t>* memory = memoryOf(which);
    // Failing cells are known by their address. That holds for the table memories, whose storage
    // stays in place, but not for the FIFO, whose words move as it fills and drains.
    if (which != Memory::Fifo && memory && word < memory->size())
        failingCells_.insert(&(*memory)[word]);
}

void PciSimulatedBoard::writeRegisterLocked(uint32_t reg, uint32_t value)
{
    // Only a write to a control register can raise a trigger line's edge:
    // the thousands of other writes of a driver's start-up skip the look.
    const RegisterKey key = selectsDevices() ? RegisterKey{bus_, device_, reg} : RegisterKey{0, 0, reg};
    if (key != controlKey() && key != control2Key()) {
        storeRegisterLocked(reg, value);
        return;
    }
    // Both control values are taken before the write, since an edge can only be told by comparing
    // the old value with the new one.
    const uint32_t control = controlValue();
    const uint32_t control2 = control2Value();
    storeRegisterLocked(reg, value);
    bncEdgesLocked(control, control2);
}

// The BNC trigger lines: a rising arm bit pulses the output; a rising
// acknowledge bit clears the latched input (INTCSR bit 15).
void PciSimulatedBoard::bncEdgesLocked(uint32_t oldControl, uint32_t oldControl2)
{
    const auto rose = [](uint32_t before, uint32_t after, uint32_t bit) { return !(before & bit) && (after & bit); };
    const uint32_t control2 = control2Value();
    // The arm bit is 0x80 of the control register on version 1; otherwise it is in the second
    // control register, at 0x4 with device selection and 0x400 without. Writing a value with the
    // bit still set gives no further pulse.
    const bool armed = config_.pciVersion == 1 ? rose(oldControl, controlValue(), 0x80)
                                               : rose(oldControl2, control2, selectsDevices() ? 0x4 : 0x400);
    if (armed)
        ++bncPulses_;
    if (rose(oldControl2, control2, selectsDevices() ? 0x10 : 0x1000)) {
        ++bncAcks_;
        bridge_[kIntcsr] &= ~0x8000u;
    }
}

uint32_t PciSimulatedBoard::bncPulses() const
{
    std::lock_guard lock(mutex_);
    return bncPulses_;
}

uint32_t PciSimulatedBoard::bncAcks() const
{
    std::lock_guard lock(mutex_);
    return bncAcks_;
}

void PciSimulatedBoard::storeRegisterLocked(uint32_t reg, uint32_t value)
{
    // The devices see every register write, including those for other addresses, and each picks
    // out its own.
    for (PciSimulatedDevice* d : devices())
        d->written(selectsDevices() ? bus_ : 0, selectsDevices() ? device_ : 0, reg, value);
    // The FIFO's data register is register 6 of bus 0, device 1, or register 3 in the flat layout.
    if (selectsDevices() ? (bus_ == 0 && device_ == 1 && reg == 6) : reg == 3)
        fifoByte(value);
    if (!selectsDevices()) {
        registers_[{0, 0, reg}] = value;
        if (reg == kByRegisterData)
        {
            // The flat layout has one data register for address and data alike, so the last four
            // bytes written are kept and the command takes them apart.
            processingBytes_.push_back(value & 0xFF);
            if (processingBytes_.size() > 4)
                processingBytes_.erase(processingBytes_.begin());
        }
        if (reg == kByRegisterCommand && !processingBytes_.empty()) {
            const size_t n = processingBytes_.size();
            // The address comes last, high byte first: after 0x12, 0x34, 0x01, 0x05 a command
            // works on address 0x0105 with data 0x1234. A read needs only the two address bytes.
            const uint32_t address = ((n >= 2 ? processingBytes_[n - 2] : 0) << 8) | processingBytes_[n - 1];
            const uint32_t data = n >= 4 ? (processingBytes_[n - 4] << 8) | processingBytes_[n - 3] : 0;
            uint32_t result = 0;
            processingAccess(value, data, address, result);
            // The result of a read replaces the data register's stored value, where the driver
            // then picks it up. A write, or a command naming no memory, leaves that register
            // alone.
            if (!(value & kProcessingWrite) && (value & kProcessingMemory))
                registers_[{0, 0, kByRegisterData}] = result;
        }
        return;
    }
    // Register 0 is the device select, already taken in by writeWord, and does not belong to the
    // device it names.
    if (reg == 0)
        return;
    registers_[{bus_, device_, reg}] = value;
    if (bus_ == kBusProcessing && device_ == kDeviceProcessing && reg == kDeviceCommand) {
        // Address and value must already be in their registers, because writing the command
        // register carries out the access at once: 0x01 and 0x05 in the address registers give
        // 0x0105.
        const uint32_t address = ((readRegisterLocked(kDeviceAddressHigh) & 0xFF) << 8)
                                 | (readRegisterLocked(kDeviceAddressLow) & 0xFF);
        uint32_t result = 0;
        processingAccess(value, readRegisterLocked(kDeviceValue) & 0xFF, address, result);
        if (!(value & kProcessingWrite) && (value & kProcessingMemory))
            registers_[{bus_, device_, kDeviceResult}] = result;
    }
}

void PciSimulatedBoard::processingAccess(uint32_t command, uint32_t value, uint32_t address, uint32_t& result)
{
    // The write flag is masked out of the memory number, so 0x22 writes memory 2 and 0x02 reads it
    // back.
    const uint32_t memory = command & kProcessingMemory;
    if (memory == 0)
        return;
    const auto key = std::make_pair(memory, address);
    if (command & kProcessingWrite) {
        processing_[key] = value;
        return;
    }
    const auto found = processing_.find(key);
    result = found == processing_.end() ? 0 : found->second;
}

PciSimulatedBoard::RegisterKey PciSimulatedBoard::controlKey() const
{
    return selectsDevices() ? RegisterKey{0, 0, 1} : RegisterKey{0, 0, 0};
}

PciSimulatedBoard::RegisterKey PciSimulatedBoard::control2Key() const
{
    return selectsDevices() ? RegisterKey{0, 0, 5} : RegisterKey{0, 0, 15};
}

uint32_t PciSimulatedBoard::controlValue() const
{
    const auto found = registers_.find(controlKey());
    return found == registers_.end() ? 0 : found->second;
}

uint32_t PciSimulatedBoard::control2Value() const
{
    const auto found = registers_.find(control2Key());
    return found == registers_.end() ? 0 : found->second;
}

uint32_t* PciSimulatedBoard::memoryWord(uint32_t select, uint32_t word)
{
    const std::span<uint32_t> run = memoryRun(select, word, 1);
    return run.empty() ? nullptr : run.data();
}

std::span<uint32_t> PciSimulatedBoard::memoryRun(uint32_t select, uint32_t word, size_t count)
{
    std::vector<uint32_t>* memory = nullptr;
    size_t index = word;
    size_t end = 0;
    switch (select) {
    case kSelectRayline: {
        const uint32_t control = controlValue();
        // The bank number is put together from scattered control bits. With device selection,
        // control bits 0x4 and 0x80 and bit 0x20 of the second control register together open bank
        // 7; without it only 0x4 counts, giving bank 0 or 1.
        uint32_t bank = (control & 0x4) ? 1 : 0;
        if (selectsDevices())
            bank |= ((control & 0x80) ? 2 : 0) | ((control2Value() & 0x20) ? 4 : 0);
        memory = &rayline_;
        // The limit that goes with this index is the end of the same bank. A word number beyond
        // the bank gets a limit of 0 and is out of range, rather than running on into the next
        // bank.
        index = size_t{bank} * kRaylineBankWords + word;
        // The window shows one bank.
        end = word < kRaylineBankWords ? index - word + kRaylineBankWords : 0;
        break;
    }
    case kSelectTransmit: memory = &transmit_; break;
    case kSelectCoefficient: memory = &coefficient_; break;
    case kSelectDelay: memory = &delay_; break;
    case kSelectL2L: memory = &l2l_; break;
    default: break;
    }
    if (memory && select != kSelectRayline)
        end = memory->size();
    // A run is cut at the end of the memory: 4 words from 0x1FFFE in a memory of 0x20000 give 2.
    // An unknown select gives none.
    const size_t n = memory && index < end ? std::min(count, end - index) : 0;
    // Every word asked for but not given is counted, so for an unknown select that is the whole
    // request.
    outOfRange_ += static_cast<uint32_t>(count - n);
    return n ? std::span<uint32_t>(memory->data() + index, n) : std::span<uint32_t>();
}

PciTrace PciSimulatedBoard::trace() const
{
    std::lock_guard lock(mutex_);
    return trace_.entries();
}

void PciSimulatedBoard::clearTrace()
{
    std::lock_guard lock(mutex_);
    trace_.clear();
}

void PciSimulatedBoard::limitTrace(size_t entries)
{
    std::lock_guard lock(mutex_);
    trace_.setLimit(entries);
}

uint32_t PciSimulatedBoard::bridgeRegister(uint32_t offset) const
{
    std::lock_guard lock(mutex_);
    const auto found = bridge_.find(offset);
    return found == bridge_.end() ? 0 : found->second;
}

uint32_t PciSimulatedBoard::programRegister() const
{
    std::lock_guard lock(mutex_);
    return program_;
}

uint32_t PciSimulatedBoard::selectRegister() const
{
    std::lock_guard lock(mutex_);
    return select_;
}

uint32_t PciSimulatedBoard::boardRegister(uint32_t reg, uint32_t bus, uint32_t device) const
{
    std::lock_guard lock(mutex_);
    // This is the value last stored, without asking the devices or applying a failing echo, so it
    // can differ from what readWord returns.
    const auto found = registers_.find(selectsDevices() ? RegisterKey{bus, device, reg} : RegisterKey{0, 0, reg});
    return found == registers_.end() ? 0 : found->second;
}

std::vector<uint32_t> PciSimulatedBoard::memory(Memory which, uint32_t word, size_t count) const
{
    std::lock_guard lock(mutex_);
    // The words are copied as stored, without the flipped bit that a failing cell shows to the
    // driver.
    const std::vector<uint32_t>* source = memoryOf(which);
    if (word >= source->size())
        return {};
    const size_t n = std::min(count, source->size() - word);
    return {source->begin() + word, source->begin() + static_cast<std::ptrdiff_t>(word + n)};
}

uint32_t PciSimulatedBoard::processingMemory(uint32_t memory, uint32_t address) const
{
    std::lock_guard lock(mutex_);
    const auto found = processing_.find({memory, address});
    return found == processing_.end() ? 0 : found->second;
}

uint16_t PciSimulatedBoard::eepromWord(size_t index) const
{
    std::lock_guard lock(mutex_);
    return eeprom_.word(index);
}

void PciSimulatedBoard::setEepromWord(size_t index, uint16_t value)
{
    std::lock_guard lock(mutex_);
    eeprom_.setWord(index, value);
}

uint32_t PciSimulatedBoard::eepromWordsRead() const
{
    std::lock_guard lock(mutex_);
    return eeprom_.wordsRead();
}

uint32_t PciSimulatedBoard::eepromWordsWritten() const
{
    std::lock_guard lock(mutex_);
    return eeprom_.wordsWritten();
}

uint32_t PciSimulatedBoard::bridgeResets() const
{
    std::lock_guard lock(mutex_);
    return resets_;
}

uint32_t PciSimulatedBoard::outOfRangeWords() const
{
    std::lock_guard lock(mutex_);
    return outOfRange_;
}

bool PciSimulatedBoard::dmaRunning() const
{
    std::lock_guard lock(mutex_);
    return dmaRunning_;
}

void PciSimulatedBoard::setLocalInterrupt(bool active)
{
    std::lock_guard lock(mutex_);
    // Sets the latched input that the driver clears through the acknowledge bit, handled in
    // bncEdgesLocked.
    if (active)
        bridge_[kIntcsr] |= 0x8000;
    else
        bridge_[kIntcsr] &= ~0x8000u;
}

// ---- Acquisition ----

void PciSimulatedBoard::startAcquisitionLocked()
{
    // Frame counters and the shots' clock start over at every run.
    frameCounters_.fill(0);
    passesThisRun_ = 0;
    // Makes any pass synthesised for an earlier run stale, so it is not delivered into the new
    // chain.
    ++changes_;
    wrappedMidTransfer_ = false;
    noiseLogged_ = false;
    acquiring_ = true;
    // A second start without a stop between them keeps the thread that is already running. The
    // thread needs mutex_ first, so it does nothing until the caller has finished setting up the
    // run.
    if (config_.autoRun && !thread_.joinable()) {
        thread_ = std::jthread([this](std::stop_token stop) {
            const platform::ThreadCpuClocks::Enrolment cpu("board");
            autoRun(stop);
        });
        ++threadsStarted_;
    }
}

void PciSimulatedBoard::stopAcquisitionLocked()
{
    acquiring_ = false;
    if (thread_.joinable()) {
        // The stop request ends the wait in autoRun early and is also passed to the synthesis.
        // Moving the thread out afterwards leaves thread_ empty, so the next start can make a new
        // one.
        thread_.request_stop();
        // Kept beside any thread retired before and not joined yet: a
        // thread assigned over would be joined here, under the lock it takes.
        retired_.push_back(std::move(thread_));
    }
}

void PciSimulatedBoard::autoRun(std::stop_token stop)
{
    // A pass's lines are shared with a few threads of the run's own, so a
    // pass takes a fraction of the period; they end with the run.
    PciSimulatedWorkers workers(kSynthesisHelpers);
    // The lock is held through the whole loop except while a pass is synthesised and during the
    // wait, which are the times when the driver's accesses get in.
    std::unique_lock lock(mutex_);
    auto deadline = std::chrono::steady_clock::now();
    while (!stop.stop_requested()) {
        // An empty table still paces the thread rather than spinning it.
        const auto period = std::max<std::chrono::nanoseconds>(sequencePeriodLocked(), std::chrono::microseconds(100));
        deadline += period;
        // The pass due at the deadline is made now, without the lock, while
        // the driver reads the one before: the deadline stays on the period
        // whenever synthesis fits in it.
        std::optional<std::pair<PassOrder, PciSimulatedPass>> ahead;
        if (acquiring_) {
            // The order holds everything the synthesis needs, as shared tables and copied
            // counters, so the driver may write to the board while the lock is released.
            PassOrder order = orderLocked();
            lock.unlock();
            PciSimulatedPass pass = synthesise(order, &workers, stop);
            lock.lock();
            ahead.emplace(std::move(order), std::move(pass));
        }
        // The predicate is never true, so a notification alone does not end the wait: it lasts
        // until the deadline or a stop request.
        if (wake_.wait_until(lock, stop, deadline, [] { return false; }) || stop.stop_requested())
            break;
        // A pass made before the tables, the phantom or the run changed is dropped.
        if (ahead && acquiring_ && currentLocked(ahead->first))
            deliverLocked(ahead->second);
        if (ahead) {
            // synthesis_ is shared with runPasses, so giving the buffer back for reuse needs its
            // own lock.
            std::lock_guard synthesisLock(synthesisMutex_);
            synthesis_.recycle(std::move(ahead->second.bytes));
        }
        // A thread that fell a period behind starts afresh rather than
        // racing to catch up.
        const auto now = std::chrono::steady_clock::now();
        // With a period of 20 ms, waking 5 ms late keeps the schedule and the next wait is
        // shorter; waking 25 ms late moves the deadline to now.
        if (now - deadline > period)
            deadline = now;
    }
}

uint32_t PciSimulatedBoard::runPasses(uint32_t n)
{
    std::lock_guard lock(mutex_);
    uint32_t run = 0;
    // The lock is held throughout, so the run cannot be stopped midway: the result is n while
    // acquiring and 0 otherwise.
    for (; run < n && acquiring_; ++run)
        deliverLocked(synthesise(orderLocked()));
    return run;
}

PciSimulatedBoard::PassOrder PciSimulatedBoard::orderLocked()
{
    // The probe follows the connector the driver selected last.
    const int connector = std::max(connectors_.activeConnector(), 0);
    // With no active connector the number is raised to 0 above, so the first geometry is used.
    const PciSimulatedProbeGeometry& probe = config_.geometries[static_cast<size_t>(connector)];
    // The copy is large, so it is made only after a table write. Until then successive orders
    // share the same tables.
    if (!tables_ || tablesCopied_ != tableWrites_) {
        auto tables = std::make_shared<PciSimulatedTables>();
        // Only the words of the latest load are taken; what an earlier, longer table left behind
        // them is not part of the order.
        tables->rayline.assign(rayline_.begin(), rayline_.begin() + static_cast<std::ptrdiff_t>(raylineWords_));
        tables->transmit = transmit_;
        tables->coefficient = coefficient_;
        tables->delay = delay_;
        tables->pciVersion = config_.pciVersion;
        tables->moduleVersion = config_.moduleVersion;
        // The revision is the lowest hex digit of the firmware number: 0x123 gives 3.
        tables->revision = static_cast<int>(config_.rxFirmwareId & 0xF);
        tables->testPattern = config_.testPattern;
        tables->probe = probe;
        tables->firingWrites = firingWrites_ + 1;
        tables_ = std::move(tables);
        tablesCopied_ = tableWrites_;
    }
    if (tables_->probe.elements != probe.elements || tables_->probe.pitch != probe.pitch ||
        tables_->probe.radius != probe.radius) {
        // A probe change without a table write makes a new object instead of altering the shared
        // one, which a pass under way may still be reading. The new pointer also marks orders made
        // for the old probe as stale.
        auto tables = std::make_shared<PciSimulatedTables>(*tables_);
        tables->probe = probe;
        tables_ = std::move(tables);
    }
    return {tables_, phantom_, passesThisRun_, frameCounters_, changes_};
}

bool PciSimulatedBoard::currentLocked(const PassOrder& order) const
{
    // The pass number catches a pass delivered by runPasses in the meantime. A gain write raises
    // neither changes_ nor replaces tables_ until the next order, so a pass already made with the
    // old curve still counts as current.
    return order.changes == changes_ && order.pass == passesThisRun_ && order.tables == tables_;
}

PciSimulatedPass PciSimulatedBoard::synthesise(const PassOrder& order, PciSimulatedWorkers* workers,
                                               std::stop_token stop)
{
    // One pass at a time uses synthesis_. Nothing here touches what mutex_ guards, so autoRun can
    // call this without that lock and runPasses with it.
    std::lock_guard lock(synthesisMutex_);
    return synthesis_.run(order.tables, order.phantom, order.pass, order.frameCounters, workers, std::move(stop));
}

void PciSimulatedBoard::deliverLocked(const PciSimulatedPass& pass)
{
    // Once a run: a wrong table keeps making the same noise lines.
    if (!noiseLogged_)
        for (const std::string& line : pass.noiseLines)
            if (log_.size() < kMaxLogLines)
                log_.push_back(line);
    noiseLogged_ = true;
    clipped_ += pass.clipped;
    // Each pass hands on the frame counters it ended with, and the next order starts from them.
    frameCounters_ = pass.frameCounters;
    ++passes_;
    ++passesThisRun_;
    // Cleared just before the transfer, so the test below speaks of this pass alone.
    wrappedMidTransfer_ = false;
    const std::vector<unsigned char>& bytes = pass.bytes;
    const size_t placed = transferLocked(bytes.data(), bytes.size());
    // A pass can be placed in full and still be wrong, if the ring turned within it and its end
    // overwrote its start.
    if (placed != bytes.size() || wrappedMidTransfer_) {
        ++passMismatches_;
        // A chain that no longer fits keeps failing pass after pass: the
        // first lines tell what went wrong, the count how often.
        if (log_.size() < kMaxLogLines)
            log_.push_back("Pass " + std::to_string(passes_) + ": " + std::to_string(bytes.size()) +
                       " FIFO bytes, the DMA chain " +
                       (placed != bytes.size() ? "took " + std::to_string(placed) : std::string("wrapped within the pass")));
    }
}

std::chrono::nanoseconds PciSimulatedBoard::sequencePeriodLocked() const
{
    const PciSimulatedRaylineTable table(config_.pciVersion, config_.moduleVersion);
    // The period is worked out from the live table at each call, so a newly written table changes
    // the pace from autoRun's next round on.
    return PciSimulatedPassSynthesis::period(table.decode(rayline_.data(), raylineWords_));
}

std::chrono::nanoseconds PciSimulatedBoard::sequencePeriod() const
{
    std::lock_guard lock(mutex_);
    return sequencePeriodLocked();
}

bool PciSimulatedBoard::acquiring() const
{
    std::lock_guard lock(mutex_);
    return acquiring_;
}

uint64_t PciSimulatedBoard::passes() const
{
    std::lock_guard lock(mutex_);
    return passes_;
}

uint32_t PciSimulatedBoard::passMismatches() const
{
    std::lock_guard lock(mutex_);
    return passMismatches_;
}

uint64_t PciSimulatedBoard::clippedSamples() const
{
    std::lock_guard lock(mutex_);
    return clipped_;
}

void PciSimulatedBoard::setPhantom(const PciSimulatedPhantom& phantom)
{
    // A new object is made, outside the lock, instead of changing the current one, because orders
    // already given out share the old phantom and go on reading it.
    auto next = std::make_shared<const PciSimulatedPhantom>(phantom);
    std::lock_guard lock(mutex_);
    phantom_ = std::move(next);
    ++changes_;
}

PciSimulatedPhantom PciSimulatedBoard::phantom() const
{
    std::lock_guard lock(mutex_);
    return *phantom_;
}

bool PciSimulatedBoard::loadPhantom(const std::filesystem::path& file, std::string& error)
{
    PciSimulatedPhantom next;
    // Loading goes into a local phantom, so a file that fails leaves the one in use as it was.
    if (!next.load(file, error))
        return false;
    // setPhantom takes mutex_ itself, so the lock must not be held here.
    setPhantom(next);
    return true;
}

std::vector<std::string> PciSimulatedBoard::log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

} // namespace simulators
