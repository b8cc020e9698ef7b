#pragma once

#include "ecg/ECGConnection.h"
#include "platform/Event.h"
#include "sysutil/CSerialConnection.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// The USB ECG module behind its FTDI serial adapter ("EMI12"), spoken to in
// framed, CRC-checked commands at 230400 baud. Its two-channel raw samples
// become the chosen lead, filtered, decimated and scaled to 8-bit samples.
class CEcgCorscience : public CECGConnection, public CSerialConnection {
public:
    static constexpr unsigned kMaxPayload = 220;
    static constexpr unsigned kRingSize = 1000;
    static constexpr uint16_t kNoReply = 0xFFFF;

    CEcgCorscience();
    ~CEcgCorscience() override;

    bool Start() override;
    std::wstring GetPartNumber() override;
    bool Connect(int port) override;
    bool IsConnected() override;
    int GetVersion() override;
    bool StartStreaming() override;
    bool StopStreaming() override;
    bool StartContactMeasurement() override;
    bool StopContactMeasurement() override;
    bool IsStreaming() override;
    bool SetSampleRateCode(int code) override;
    int GetSampleRateCode() override;
    int GetSampleRate() override;
    int ReadData(unsigned char* buffer, int length) override;
    bool ApplyGainLead(ecgGainLevel gain, ecgLead lead) override;

    // Sends one frame; with an expected reply other than kNoReply, waits for
    // it up to the time-out. One command at a time, from sending to its reply.
    bool SendCommand(uint16_t command, const unsigned char* payload, unsigned length, uint16_t expectedReply,
                     int timeoutMs);
    bool ContactMeasurement();
    // One unescaped frame, start flag to end flag.
    void ProcessPacket(const unsigned char* bytes, unsigned length);
    void ProcessECGData(const unsigned char* payload, unsigned length);
    void ProcessECMData(const unsigned char* payload, unsigned length);

    // CRC-16/CCITT-FALSE as the module computes it.
    static uint16_t Crc16(const unsigned char* bytes, unsigned length);

protected:
    void Tokenize(CCircularBuffer& ring) override;
    void SetupDCB(DCB& dcb) override;

private:
    bool SendStopData();
    bool SendStartData();
    bool SendStopContact();
    bool SendThreshold();
    bool RequestInformation();
    bool Configure();
    void BuildFilterWeights();
    void RestartSequence();
    int FilteredSample(unsigned ringIndex) const;
    void AppendOutput(std::vector<unsigned char>& out, int value, int decimation) const;
    void SendStatus(uint8_t heartRate, uint8_t electrodes);

    std::atomic<int> m_rateCode{3};
    std::atomic<int> m_decimation{5};
    std::atomic<bool> m_streaming{false};
    std::thread m_workerThread;
    std::atomic<bool> m_workerRunning{false};
    std::mutex m_workerLock;
    std::atomic<uint32_t> m_lastStatusTick{0};
    std::atomic<uint32_t> m_sampleIndex{0};
    std::atomic<uint16_t> m_expectedReply{kNoReply};
    std::atomic<int> m_amplitude{7541};
    uint8_t m_sequence = 0;

    // Replies, written by the polling thread and read by the sender.
    mutable std::mutex m_replyLock;
    std::array<uint8_t, 2> m_configReply{};
    uint8_t m_versionByte = 0;
    std::array<uint8_t, 3> m_thresholdEcho{};
    uint16_t m_infoValue = 0;
    uint8_t m_infoByte = 0;

    std::array<int32_t, kRingSize> m_ring{};
    std::array<int32_t, kRingSize> m_blackman{};
    std::array<int32_t, kRingSize> m_hamming{};
    int64_t m_blackmanSum = 1;
    int64_t m_hammingSum = 1;
    int32_t m_lastChannelA = 0;

    platform::Event m_ackEvent{true, false};
    // Set when contact measurement data arrives; reset before each start so
    // data that follows the start's acknowledgement at once is not missed.
    platform::Event m_ecmEvent{true, false};
    // From the sending of a command to its acknowledgement.
    std::recursive_mutex m_commandLock;
};
