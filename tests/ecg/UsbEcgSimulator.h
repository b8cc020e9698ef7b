#pragma once

#include "GenerousWait.h"
#include "simulators/PtyPeer.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The USB ECG module on the far end of a pseudo-terminal, speaking its framed
// protocol byte for byte: it checks every host frame (flags, CRC, sequence),
// answers the commands the host uses, streams waveform packets while the
// stream is on and escapes FC, FD and FE in everything it sends.
class UsbEcgSimulator : public PtyPeer {
public:
    struct Frame {
        uint8_t sequence = 0;
        uint16_t command = 0;
        std::vector<uint8_t> payload;
        bool crcOk = false;
        bool endFlagOk = false;
    };

    UsbEcgSimulator();
    ~UsbEcgSimulator() override;

    // Host frames in arrival order, and the ones that broke the protocol.
    std::vector<Frame> frames() const;
    int sequenceErrors() const;
    int frameErrors() const;
    int countOf(uint16_t command, int firstPayloadByte = -1) const;
    bool waitForFrame(uint16_t command, int firstPayloadByte, int timeoutMs = kGenerousWaitMs) const;

    // Sends a frame as the module would; badCrc spoils its check sum.
    void sendFrame(uint16_t command, const std::vector<uint8_t>& payload, bool badCrc = false);
    // The escaped bytes of a frame, start flag to end flag.
    static std::vector<uint8_t> encodeFrame(uint8_t sequence, uint16_t command, const std::vector<uint8_t>& payload,
                                            bool badCrc = false);
    // The same frame unescaped, as the host's receiver passes it on.
    static std::vector<uint8_t> plainFrame(uint16_t command, const std::vector<uint8_t>& payload);
    void sendRWave() { sendFrame(0x0772, {}); }

    std::atomic<bool> silent{false};
    std::atomic<bool> withholdContactData{false}; // 0x0926 01 gets its 0x0200 only
    std::atomic<bool> corruptReplies{false};
    std::atomic<bool> splitReplies{false};
    std::atomic<uint8_t> versionByte{6};
    std::atomic<uint8_t> electrodes{0x07};
    std::atomic<uint8_t> heartRate{72};
    std::atomic<bool> streaming{false};
    std::atomic<int> replyDelayMs{0};

    static uint16_t crc(const uint8_t* bytes, size_t count);

protected:
    void onBytes(const uint8_t* bytes, size_t count) override;
    void onTick() override;

private:
    void parse();
    void answer(const Frame& frame);
    void reply(uint16_t command, const std::vector<uint8_t>& payload);

    std::vector<uint8_t> m_pending;
    mutable std::mutex m_framesMutex;
    mutable std::condition_variable m_framesChanged;
    std::vector<Frame> m_frames;
    int m_sequenceErrors = 0;
    int m_frameErrors = 0;
    std::atomic<uint8_t> m_sequence{0};
    std::chrono::steady_clock::time_point m_lastPacket;
};
