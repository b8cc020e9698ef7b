#pragma once

#include "ecg/ECGConnection.h"
#include "ecg/EcgDaqReader.h"

#include <atomic>
#include <memory>

// The ECG of a small-animal physiological monitor, wired to an analog-input
// board. No status messages, no contact measurement, no filter.
class CECGMouseMonitor : public CECGConnection {
public:
    CECGMouseMonitor();
    ~CECGMouseMonitor() override;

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
    // Refused (false, nothing changed) for a lead outside 0 to 3.
    bool ApplyGainLead(ecgGainLevel gain, ecgLead lead) override;

    const CEcgDaqReader& GetReader() const { return *m_reader; }

private:
    static void ForwardWaveform(unsigned char* samples, int count);

    std::unique_ptr<CEcgDaqReader> m_reader;
    int m_rateCode = 3;
    int m_rate = 0;
};
