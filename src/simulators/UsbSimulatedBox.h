#pragma once

#include "platform/UsbKit.h"

#include <array>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The sequence table as the box decoded it from its 312 bytes.
struct UsbSimulatedSequence {
    struct Board {
        uint32_t mask = 0;
        uint16_t rxDelaySamples = 0;
        uint32_t activeCount = 0;
        uint32_t samples = 0;
        uint32_t decimation = 0;
        std::array<uint8_t, 32> tag{};
        bool fillerIntact = false;  // the 30 bytes ahead of the tag are all 0xFF
    };
    uint32_t gainDelay4 = 0;
    uint32_t gainOffsetCode = 0;
    uint32_t tgcLength = 0;
    std::array<Board, 4> boards;
};

// One transfer as the simulated box saw it.
struct UsbSimulatedTransfer {
    uint8_t pipe = 0;                  // 0 for the default pipe
    bool read = false;
    bool pipeReset = false;
    std::array<uint8_t, 8> setup{};    // default pipe only
    std::vector<uint8_t> data;         // bytes sent, or bytes given back
    uint32_t status = kUsbSuccess;
};

// An acquisition box on the bus, as its EZ-USB FX2 controller and FPGAs show
// themselves to the host. Without firmware it only takes the controller's
// memory-write vendor requests; with firmware it decodes every command packet
// on pipe 0x01, answers on 0x81 with the command's code first, takes 512-byte
// data blocks on 0x02 and gives acquisition data on 0x86.
// Behind the controller: the main FPGA, configured by its whole bitstream;
// four receive boards that answer only once their FPGAs are configured, each
// with a CDCE62005 synthesizer and four AD9272 front ends; the time-gain and
// sequence memories, decoded from their bytes; and board memories that fill
// when acquisition starts and stream out after the start-download packet.
// It records every transfer, and can delay or hold replies, fail the n-th
// transfer or be disconnected while a transfer waits.
class UsbSimulatedBox {
public:
    enum class Version { V1_0, V1_1 };

    static constexpr uint16_t kVendorId = 0x04B4;
    static constexpr uint32_t kBootstrapSize = 3456;
    static constexpr uint32_t kCpucsAddress = 0xE600;
    static constexpr size_t kDataBlockSize = 512;

    UsbSimulatedBox(Version version, bool firmwareRunning);

    uint16_t vendorId() const { return kVendorId; }
    uint16_t productId() const;
    bool firmwareRunning() const;
    Version version() const { return version_; }

    // Bus side: called by the simulated kit.
    uint32_t transfer(uint8_t pipe, bool read, uint8_t* buffer, uint32_t length, uint32_t& transferred,
                      uint32_t timeoutMs);
    uint32_t controlTransfer(const UsbKit::SetupPacket& setup, bool read, uint8_t* buffer, uint32_t length,
                             uint32_t& transferred);
    uint32_t resetPipe(uint8_t pipe);
    void disconnect();
    bool connected() const;
    // Called, outside the box's lock, when the controller starts its firmware
    // and so leaves the bus to come back with its new identifier.
    void setRenumerateHook(std::function<void()> hook);
    std::string description() const;
    void setDescription(std::string text);

    // Test side: the record.
    std::vector<UsbSimulatedTransfer> transfers() const;
    // Bytes of every accepted write on the pipe, in order (pipe 0: the data of
    // the vendor requests).
    std::vector<std::vector<uint8_t>> written(uint8_t pipe) const;
    uint32_t refusedCount() const;
    void clearRecord();
    // Waits until at least count transfers were recorded since the last clear.
    bool waitForTransfers(size_t count, std::chrono::milliseconds timeout) const;
    // Waits until a read on the reply pipe is waiting for its reply.
    bool waitForWaitingRead(std::chrono::milliseconds timeout) const;

    // Test side: faults.
    void setReplyDelay(std::chrono::milliseconds delay);
    // While held, no reply is given, not even when the box is disconnected:
    // a read stays in progress until the hold ends.
    void holdReplies(bool hold);
    // The n-th transfer from now (1 = the next) fails with kUsbIoError.
    void failTransfer(uint32_t n);
    // The product identifier the box shows once its firmware runs (normally
    // 0x1004 or 0x1006; another value models firmware that does not start).
    void setProductAfterFirmware(uint16_t productId);

    // Test side: the box's state.
    uint32_t mainRegister(uint32_t address) const;
    void setMainRegister(uint32_t address, uint32_t value);
    uint32_t receiveRegister(int board, uint32_t address) const;
    void setReceiveRegister(int board, uint32_t address, uint32_t value);
    uint8_t statusByte(uint8_t number) const;
    void setStatusByte(uint8_t number, uint8_t value);
    uint8_t configRegister(uint8_t number) const;
    std::vector<uint8_t> memory(uint8_t target) const;
    std::vector<uint8_t> controllerMemory(uint32_t address, uint32_t length) const;
    std::vector<uint8_t> mainBitstream() const;
    bool cpuHeld() const;
    bool bootstrapRunning() const;
    uint32_t downloadsStarted() const;
    uint32_t drainMarkers() const;
    void setControllerReply(uint8_t code, std::vector<uint8_t> data);
    void queueStreamData(const std::vector<uint8_t>& bytes);
    size_t pendingStreamBytes() const;
    // At most this many bytes per read of the stream pipe (0: no limit).
    void setStreamReadLimit(uint32_t bytes);

    // Test side: configuration of the FPGAs. A bitstream is whole when it
    // reaches the expected size (0: any non-empty bitstream is whole).
    void setMainBitstreamSize(size_t bytes);
    void setReceiveBitstreamSize(size_t bytes);
    bool mainConfigured() const;
    bool receiveConfigured() const;
    // Puts the box where a successful bring-up leaves it: both FPGAs
    // configured, every synthesizer programmed and locked.
    void configureAll();

    // Test side: the chips of receive board `board`.
    uint32_t synthesizerRegister(int board, int index) const;
    void presetSynthesizer(int board, const std::array<uint32_t, 9>& words);
    void setSynthesizerLocks(int board, bool locks);
    uint8_t frontEndRegister(int board, int chip, uint16_t reg) const;
    void setFrontEndId(int board, int chip, uint8_t id);
    void setMemoryTestPasses(int board, bool passes);
    // Whether the main FPGA's health monitor comes up (bit 31 of 0x367).
    void setFpgaMonitor(bool works);
    // How many reads of status byte 34 show the sequence still loading.
    void setSequenceBusyReads(uint32_t reads);

    // Test side: acquisition. Boards fill their memories when acquisition
    // starts, unless auto-fill is off; then fillMemories fills them.
    UsbSimulatedSequence sequence() const;
    std::vector<uint16_t> gainValues() const;
    bool acquiring() const;
    void setAutoFill(bool on);
    void fillMemories();
    // The 12-bit two's-complement code the boards record for a sample.
    static uint16_t sampleCode(int board, int channel, int line, int sample);
    // Header records carry this word first; the line number follows.
    static constexpr uint16_t kLineHeaderWord = 0x7EAD;

private:
    using Lock = std::unique_lock<std::mutex>;
    using RegisterFile = std::map<uint32_t, uint32_t>;

    struct Reply {
        std::vector<uint8_t> bytes;
        std::chrono::steady_clock::time_point readyAt;
    };

    struct BlockWrite {
        uint8_t target = 0;
        uint32_t address = 0;
        uint32_t remaining = 0;
        uint32_t offset = 0;
    };

    template <typename T>
    T locked(const T& field) const
    {
        std::lock_guard lock(mutex_);
        return field;
    }
    uint32_t record(UsbSimulatedTransfer entry);
    bool nextTransferFails();
    uint32_t writeCommand(const uint8_t* bytes, uint32_t length);
    uint32_t writeDataBlock(const uint8_t* bytes, uint32_t length);
    uint32_t readReply(Lock& lock, uint8_t* buffer, uint32_t length, uint32_t& transferred,
                       uint32_t timeoutMs);
    uint32_t readStream(Lock& lock, uint8_t* buffer, uint32_t length, uint32_t& transferred,
                        uint32_t timeoutMs);
    bool registerWritePacket(const uint8_t* bytes);
    bool registerReadPacket(const uint8_t* bytes);
    bool blockWritePacket(const uint8_t* bytes);
    bool controllerPacket(const uint8_t* bytes, uint32_t length);
    void writeRegister(uint8_t target, uint32_t address, uint32_t value);
    void storeBlock(const uint8_t* bytes);
    void queueReply(std::vector<uint8_t> bytes);
    uint8_t statusByteLocked(uint8_t number) const;
    uint8_t readStatusForHost(uint8_t number);
    void writeMain(uint32_t address, uint32_t value);
    void writeReceive(size_t board, uint32_t address, uint32_t value);
    uint32_t readReceive(size_t board, uint32_t address) const;
    void frontEndTransfer(size_t board, uint8_t select);
    void synthesizerStrobe(size_t board);
    void memoryTestCommand(size_t board, uint32_t command);
    void receiveConfigurationDone();
    void resetReceiveRegisters();
    bool synthesizerLocked(size_t board) const;
    void startAcquisition();
    void fillLocked();
    void startDownload();
    std::vector<uint16_t> boardRecords(size_t board, size_t words) const;
    UsbSimulatedSequence decodeSequence() const;
    void controllerPacketSideEffects(uint8_t code);
    uint32_t vendorRequest(uint8_t request, uint32_t address, const uint8_t* data, uint32_t length,
                           bool& renumerate);
    bool setCpu(bool hold);

    const Version version_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;

    bool connected_ = true;
    bool firmwareRunning_;
    uint16_t productId_;
    uint16_t productAfterFirmware_;
    std::string description_ = "Acquisition box";
    std::function<void()> renumerate_;

    std::vector<UsbSimulatedTransfer> record_;
    uint32_t refused_ = 0;
    uint32_t waitingReads_ = 0;
    std::chrono::milliseconds replyDelay_{0};
    bool holdReplies_ = false;
    uint32_t failAt_ = 0;
    uint32_t transfersSinceFailSet_ = 0;

    // Controller without firmware.
    std::vector<uint8_t> controllerMemory_ = std::vector<uint8_t>(0x10000, 0);
    bool cpuHeld_ = true;
    bool bootstrapRunning_ = false;
    std::bitset<0x2000> lowWritten_;
    uint32_t highWrites_ = 0;

    // Controller with firmware, main FPGA and receive boards.
    RegisterFile main_;
    std::array<RegisterFile, 4> receive_;
    std::map<uint8_t, uint8_t> status_;
    std::map<uint8_t, uint8_t> config_;
    std::map<uint8_t, std::vector<uint8_t>> memories_;
    std::vector<uint8_t> mainBitstream_;
    std::map<uint8_t, std::vector<uint8_t>> controllerReplies_;
    std::deque<Reply> replies_;
    std::deque<std::vector<uint8_t>> pendingBlocks_;
    BlockWrite blockWrite_;
    std::deque<uint8_t> stream_;
    uint32_t downloadsStarted_ = 0;
    uint32_t drainMarkers_ = 0;
    uint32_t streamReadLimit_ = 0;

    size_t mainBitstreamSize_ = 0;
    size_t receiveBitstreamSize_ = 0;
    bool mainConfigured_ = false;
    bool receiveConfigured_ = false;
    bool monitorBus_ = false;
    bool fpgaMonitor_ = true;
    uint32_t sequenceBusyReads_ = 1;
    uint32_t busyReadsLeft_ = 0;

    struct Synthesizer {
        std::array<uint32_t, 9> words{};
        std::bitset<9> written;
        bool locks = true;
    };
    struct FrontEnd {
        std::map<uint16_t, uint8_t> registers;
    };
    struct BoardState {
        Synthesizer synthesizer;
        std::array<FrontEnd, 4> chips;
        bool memoryTestPasses = true;
        uint32_t armedTest = 0;
    };
    std::array<BoardState, 4> boards_;

    bool acquiring_ = false;
    bool autoFill_ = true;
    uint8_t acquiredBoards_ = 0;
    uint8_t streamedBoards_ = 0;
};

} // namespace platform
