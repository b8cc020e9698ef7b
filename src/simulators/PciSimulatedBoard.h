#pragma once

#include "platform/PciKit.h"
#include "simulators/PciSimulatedAfe.h"
#include "simulators/PciSimulatedAfeBus.h"
#include "simulators/PciSimulatedClocks.h"
#include "simulators/PciSimulatedConnectors.h"
#include "simulators/PciSimulatedCwClock.h"
#include "simulators/PciSimulatedEchoes.h"
#include "simulators/PciSimulatedEeprom.h"
#include "simulators/PciSimulatedFpga.h"
#include "simulators/PciSimulatedKernel.h"
#include "simulators/PciSimulatedMotor.h"
#include "simulators/PciSimulatedMux.h"
#include "simulators/PciSimulatedPassSynthesis.h"
#include "simulators/PciSimulatedPhantom.h"
#include "simulators/PciSimulatedRxCommands.h"
#include "simulators/PciSimulatedSupplies.h"
#include "simulators/PciSimulatedSynthesisers.h"
#include "simulators/PciSimulatedTee.h"
#include "simulators/PciSimulatedTimer.h"
#include "simulators/PciSimulatedTrace.h"
#include "simulators/PciSimulatedVca.h"
#include "simulators/PciTraceLog.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace simulators {

struct PciSimulatedBoardConfig {
    // 1 and 2 address the register file by index; 3 and 4 select a bus and
    // device through register 0 first.
    int32_t generation = 3;
    uint16_t vendorId = 0x10B5;
    uint16_t deviceId = 0x9054;
    platform::PciSlot slot{2, 0, 0};
    // Which rayline layout the sequencer engine reads.
    int32_t pciVersion = 3;
    int32_t moduleVersion = 5;
    // A board thread runs a pass per sequence period while acquiring,
    // synthesising each while the one before is read; off, the test runs
    // passes with runPasses.
    bool autoRun = false;
    // The probe codes on connectors 0 to 2 (31: empty), as the ids of the
    // probes.xml the system reads.
    std::array<int32_t, 3> probeCodes{31, 31, 31};
    // What the receive firmware reports once loaded: its identifier (low
    // nibble) and, on the third generation, its configuration byte.
    uint32_t rxFirmwareId = 1;
    uint32_t rxConfiguration = 0;
    // The element rows behind connectors 0 to 2, which the echoes follow:
    // those of the fixture probes.xml's probes 1, 2 and 3.
    std::array<PciSimulatedProbeGeometry, 3> geometries = kFixtureProbeGeometries;
    // Lines carry their index (high half) and word number (low half) instead
    // of echoes, so that where each word lands can be checked.
    bool testPattern = false;
};

// The beamforming card as far as the driver's accesses go: the bridge's
// configuration registers with its serial EEPROM, and behind the local window
// the program and select registers, the configuration port, the register
// files and the table memories. Every access is appended to a trace.
class PciSimulatedBoard {
public:
    // What the word area shows under each select value.
    enum class Memory { Rayline, Fifo, Transmit, Coefficient, Delay, L2L };
    // The read-backs the self tests check: the PCI test register (1, or 2
    // of bus 0, device 0), the transmit master sequencer (register 5 reads
    // its value halved, or 2 of bus 1, device 0 reads back), the
    // pre-processing register (10, or 1 of bus 2, device 1) and the FIFO
    // filled byte by byte (register 3, or 6 of bus 0, device 1).
    enum class Echo { PciRegister, TransmitMaster, Preprocessing, Fifo };

    static constexpr uint32_t kIntcsr = 0x68;
    static constexpr uint32_t kCntrl = 0x6C;
    static constexpr uint32_t kDmaMode0 = 0x80;
    static constexpr uint32_t kDmaDpr0 = 0x90;
    static constexpr uint32_t kDmaCsr0 = 0xA8;

    static constexpr uint32_t kProgramOffset = 0x0000000;
    static constexpr uint32_t kSelectOffset = 0x0800000;
    static constexpr uint32_t kConfigPortOffset = 0x1000000;
    static constexpr uint32_t kWordAreaOffset = 0x2000000;
    static constexpr uint32_t kSelectNothing = 0xFFFFFFFF;
    static constexpr uint32_t kSelectRegisters = 0xFFFFFF7F;
    static constexpr uint32_t kRaylineBankWords = 0x20000;

    explicit PciSimulatedBoard(PciSimulatedBoardConfig config = {});
    ~PciSimulatedBoard();
    PciSimulatedBoard(const PciSimulatedBoard&) = delete;
    PciSimulatedBoard& operator=(const PciSimulatedBoard&) = delete;

    const PciSimulatedBoardConfig& config() const { return config_; }

    // ---- Card side, called by the kit ----
    void opened();
    uint32_t readConfig(uint32_t offset);
    void writeConfig(uint32_t offset, uint32_t value);
    uint32_t readWord(uint32_t offset);
    void writeWord(uint32_t offset, uint32_t value);
    void readBlock(uint32_t offset, uint32_t* words, size_t count);
    void writeBlock(uint32_t offset, const uint32_t* words, size_t count);
    void noteWait(uint32_t microseconds);
    // The kernel driver whose bus map the DMA channel reaches host memory through.
    void attachKernel(std::shared_ptr<const PciSimulatedKernel> kernel);

    // ---- DMA channel ----
    // Moves acquisition FIFO bytes along the running chain into host memory;
    // the bytes placed. The channel stops at the end of the chain, or at a
    // descriptor or piece outside locked memory (counted as a fault).
    size_t transfer(const unsigned char* bytes, size_t count);
    // Bytes the chain could not take, and chain faults, since the board was made.
    uint64_t unplacedBytes() const;
    uint32_t dmaFaults() const;

    // ---- Acquisition ----
    // Acquisition runs from the DMA start to its abort (or a bridge reset).
    // Each pass walks the loaded rayline table and feeds the FIFO bytes of
    // every line that stores data through the DMA channel; its shots fire
    // at the sequence's own times from the start of the run, so passes run
    // by the board thread and by runPasses give the same bytes. Runs up to
    // n passes on the caller's thread; the passes run (none while idle).
    uint32_t runPasses(uint32_t n);
    bool acquiring() const;
    // The sum of the loaded lines' durations with the hardware's own 4 ticks
    // each, at 25 ns a tick.
    std::chrono::nanoseconds sequencePeriod() const;
    uint64_t passes() const;
    // Passes whose bytes did not fit what the chain took for one pass, with
    // a log line for each of the first thousand.
    uint32_t passMismatches() const;
    std::vector<std::string> log() const;
    // Samples clipped to 16 bits since the board was made.
    uint64_t clippedSamples() const;
    // The phantom the echoes come from (the built-in one at first). A
    // malformed file leaves the phantom as it was; false with the message.
    void setPhantom(const PciSimulatedPhantom& phantom);
    PciSimulatedPhantom phantom() const;
    bool loadPhantom(const std::filesystem::path& file, std::string& error);
    // Stops acquisition and joins the board thread, as unplugging does.
    void halt();
    // Board threads started for auto-run, and those joined since.
    uint32_t boardThreadsStarted() const;
    uint32_t boardThreadsJoined() const;

    // ---- Inspection and injection, for tests ----
    PciTrace trace() const;
    void clearTrace();
    // Keeps only about the newest `entries` of the record (0: all).
    void limitTrace(size_t entries);
    // Bridge register as last written (or as the bridge set it).
    uint32_t bridgeRegister(uint32_t offset) const;
    uint32_t programRegister() const;
    uint32_t selectRegister() const;
    // Last value written to a register file entry; bus and device count on
    // device-select boards only.
    uint32_t boardRegister(uint32_t reg, uint32_t bus = 0, uint32_t device = 0) const;
    std::vector<uint32_t> memory(Memory which, uint32_t word, size_t count) const;
    // Pre-processing memories reached through the register file.
    uint32_t processingMemory(uint32_t memory, uint32_t address) const;
    uint16_t eepromWord(size_t index) const;
    void setEepromWord(size_t index, uint16_t value);
    uint32_t eepromWordsRead() const;
    uint32_t eepromWordsWritten() const;
    uint32_t bridgeResets() const;
    uint32_t outOfRangeWords() const;
    bool dmaRunning() const;
    // The local interrupt input (the BNC trigger) as INTCSR bit 15 shows it.
    void setLocalInterrupt(bool active);
    // Pulses of the BNC trigger output, and acknowledgements of its input
    // (each clears the input until it is set again).
    uint32_t bncPulses() const;
    uint32_t bncAcks() const;
    // A failing echo reads back with bit 0 flipped (the FIFO: its first word).
    void setEchoFailing(Echo echo, bool failing);
    // That word of a memory (rayline and delay words counted across the
    // banks) reads back with bit 0 flipped, however often it is written.
    void failMemoryWord(Memory which, uint32_t word);
    // The devices behind the register file. Set them up and inspect them
    // while the driver is not using the board.
    PciSimulatedSupplies& supplies() { return supplies_; }
    PciSimulatedConnectors& connectors() { return connectors_; }
    PciSimulatedMotor& motor() { return motor_; }
    PciSimulatedTimer& timer() { return timer_; }
    PciSimulatedFpga& fpga() { return fpga_; }
    PciSimulatedClocks& clocks() { return clocks_; }
    PciSimulatedAfe& afe() { return afe_; }
    PciSimulatedMux& mux() { return mux_; }
    PciSimulatedVca& vca() { return vca_; }
    PciSimulatedCwClock& cwClock() { return cwClock_; }
    PciSimulatedTee& tee() { return tee_; }
    // Fourth generation.
    PciSimulatedSynthesisers& synthesisers() { return synthesisers_; }
    PciSimulatedAfeBus& afeBus() { return afeBus_; }
    PciSimulatedRxCommands& rxCommands() { return rxCommands_; }

private:
    using RegisterKey = std::tuple<uint32_t, uint32_t, uint32_t>;

    bool selectsDevices() const { return config_.generation >= 3; }
    void record(PciTraceEntry entry);
    PciTraceEntry windowEntry(PciTraceEntry::Kind kind, uint32_t word, uint32_t value, uint32_t count) const;
    uint32_t readRegisterLocked(uint32_t reg);
    void writeRegisterLocked(uint32_t reg, uint32_t value);
    void storeRegisterLocked(uint32_t reg, uint32_t value);
    void bncEdgesLocked(uint32_t oldControl, uint32_t oldControl2);
    void processingAccess(uint32_t command, uint32_t value, uint32_t address, uint32_t& result);
    uint32_t* memoryWord(uint32_t select, uint32_t word);
    // The cells of count words from word on under the select, as far as they
    // lie in one memory (one bank of the rayline memory); the rest count as
    // out of range.
    std::span<uint32_t> memoryRun(uint32_t select, uint32_t word, size_t count);
    uint32_t readCell(const uint32_t* cell) const;
    const std::vector<uint32_t>* memoryOf(Memory which) const;
    bool echoRegister(uint32_t reg, uint32_t& value) const;
    void fifoByte(uint32_t value);
    std::array<PciSimulatedDevice*, 14> devices()
    {
        return {&supplies_, &connectors_, &motor_, &timer_,   &fpga_,         &clocks_, &afe_,
                &mux_,      &vca_,        &cwClock_, &tee_, &synthesisers_, &afeBus_, &rxCommands_};
    }
    // The two control registers of the register file, and what they hold.
    RegisterKey controlKey() const;
    RegisterKey control2Key() const;
    uint32_t controlValue() const;
    uint32_t control2Value() const;
    void writeCntrl(uint32_t value);
    void writeDmaCsr(uint32_t value);
    void stopDmaLocked();
    // The descriptor under the cursor, read from host memory; false at a fault.
    bool loadDescriptorLocked();
    size_t transferLocked(const unsigned char* bytes, size_t count);
    void startAcquisitionLocked();
    // The board thread, if any, is told to stop and left in retired_ to be
    // joined once the lock is released (it takes the lock itself).
    void stopAcquisitionLocked();
    void joinRetired();
    // A table memory changed under `cell`; a rayline load also sets the
    // table's extent.
    void noteMemoryWrite(const uint32_t* cell, size_t count);
    // What the next pass reads, and whether a pass made from it still fits
    // the board when it is due.
    struct PassOrder {
        std::shared_ptr<const PciSimulatedTables> tables;
        std::shared_ptr<const PciSimulatedPhantom> phantom;
        uint64_t pass = 0;
        std::array<uint32_t, 4> frameCounters{};
        uint64_t changes = 0;
    };
    PassOrder orderLocked();
    bool currentLocked(const PassOrder& order) const;
    // Needs no board lock: the board thread runs it while the driver goes on.
    // A run's thread gives the plan of new tables up once told to stop.
    PciSimulatedPass synthesise(const PassOrder& order, PciSimulatedWorkers* workers = nullptr,
                                std::stop_token stop = {});
    void deliverLocked(const PciSimulatedPass& pass);
    std::chrono::nanoseconds sequencePeriodLocked() const;
    void autoRun(std::stop_token stop);

    PciSimulatedBoardConfig config_;
    mutable std::mutex mutex_;
    PciTraceLog trace_;
    std::map<uint32_t, uint32_t> bridge_;
    PciSimulatedEeprom eeprom_;
    uint32_t program_ = 0;
    uint32_t select_ = kSelectNothing;
    uint32_t bus_ = 0;
    uint32_t device_ = 0;
    std::map<RegisterKey, uint32_t> registers_;
    std::vector<uint32_t> rayline_;
    std::vector<uint32_t> fifo_;
    std::vector<uint32_t> transmit_;
    std::vector<uint32_t> coefficient_;
    std::vector<uint32_t> delay_;
    std::vector<uint32_t> l2l_;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> processing_;
    PciSimulatedSupplies supplies_;
    PciSimulatedConnectors connectors_;
    PciSimulatedMotor motor_;
    PciSimulatedTimer timer_;
    PciSimulatedFpga fpga_;
    PciSimulatedClocks clocks_;
    PciSimulatedAfe afe_;
    PciSimulatedMux mux_;
    PciSimulatedVca vca_;
    PciSimulatedCwClock cwClock_;
    PciSimulatedTee tee_;
    PciSimulatedSynthesisers synthesisers_;
    PciSimulatedAfeBus afeBus_;
    PciSimulatedRxCommands rxCommands_;
    std::set<Echo> failingEchoes_;
    std::set<const uint32_t*> failingCells_;
    std::vector<uint32_t> fifoBytes_;
    std::vector<uint32_t> processingBytes_;
    uint32_t resets_ = 0;
    uint32_t bncPulses_ = 0;
    uint32_t bncAcks_ = 0;
    uint32_t outOfRange_ = 0;
    bool dmaRunning_ = false;
    std::shared_ptr<const PciSimulatedKernel> kernel_;
    struct Descriptor {
        uint64_t host = 0;
        uint32_t local = 0;
        uint32_t count = 0;
        uint32_t next = 0;
    };
    uint64_t dmaCursor_ = 0;   // bus address of the current descriptor
    Descriptor descriptor_;
    uint32_t descriptorDone_ = 0; // bytes of it already moved
    bool descriptorPending_ = false;
    uint64_t unplaced_ = 0;
    uint32_t dmaFaults_ = 0;
    uint64_t chainStart_ = 0;
    bool wrappedMidTransfer_ = false;

    size_t raylineWords_ = 0; // extent of the last table load
    bool acquiring_ = false;
    std::array<uint32_t, 4> frameCounters_{};
    uint64_t passes_ = 0;
    uint64_t passesThisRun_ = 0;
    // Bumped by every table write but the gain curve's, by the phantom and
    // the run: a pass made before is stale.
    uint64_t changes_ = 0;
    uint64_t tableWrites_ = 0;
    // Those but the gain curve's.
    uint64_t firingWrites_ = 0;
    // The copy of the tables the passes read, and the writes it holds.
    std::shared_ptr<const PciSimulatedTables> tables_;
    uint64_t tablesCopied_ = 0;
    std::mutex synthesisMutex_;
    PciSimulatedPassSynthesis synthesis_;
    uint32_t passMismatches_ = 0;
    std::vector<std::string> log_;
    std::shared_ptr<const PciSimulatedPhantom> phantom_ = std::make_shared<const PciSimulatedPhantom>();
    uint64_t clipped_ = 0;
    bool noiseLogged_ = false;
    std::condition_variable_any wake_;
    std::jthread thread_;
    std::vector<std::jthread> retired_;
    uint32_t threadsStarted_ = 0;
    uint32_t threadsJoined_ = 0;
};

} // namespace simulators
