#pragma once

#include "ecg/ECGConnection.h"
#include "platform/Event.h"
#include "sysutil/CSerialConnection.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The serial ECG module on a COM port at 9600 baud. Data bytes below 0xF0
// are the waveform; bytes from 0xF0 up are commands whose status byte
// follows. The module is found by listening: it either greets with 0xF0,
// which the host answers, or streams data at its own rate.
class CEcgLT : public CECGConnection, public CSerialConnection {
public:
    static constexpr int kLastPort = 20;

    CEcgLT();
    ~CEcgLT() override;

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
    // Refused (false, nothing sent) for a lead outside 0 to 3.
    bool ApplyGainLead(ecgGainLevel gain, ecgLead lead) override;

protected:
    void Tokenize(CCircularBuffer& ring) override;
    void SetupDCB(DCB& dcb) override;

private:
    enum class Detection { Pending, Found, Rejected };

    bool TryPort(int port);
    Detection WaitForDetection(int timeoutMs);
    // Runs while neither event is set; false when the port was rejected.
    bool Detect(const unsigned char* bytes, unsigned count);
    void Decode(const unsigned char* bytes, unsigned count, std::vector<unsigned char>* samples);
    void ProcessNewCommand();
    void ProcessCommandData(unsigned char data);
    void Answer(unsigned char reply);

    std::atomic<bool> m_streaming{false};
    bool m_probing = true;
    unsigned char m_command = 0;
    unsigned char m_byteA = 0;
    unsigned char m_byteB = 0;
    uint32_t m_bytesReceived = 0;
    platform::Event m_foundEvent{true, false};
    platform::Event m_rejectEvent{true, false};
    int64_t m_counterFrequency = 1;
    int64_t m_openCounter = 0;
};
