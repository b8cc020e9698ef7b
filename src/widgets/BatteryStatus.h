#pragma once

#include <string>

// The 39-byte status record of the smart battery module, kept as received.
// Multi-byte values are big-endian.
class BatteryStatus {
public:
    static constexpr int kSize = 39;

    BatteryStatus() = default;

    void Initialize(const unsigned char* data);
    const unsigned char* GetRawData() const { return m_data; }

    int GetPercent() const;
    double GetVoltage() const;
    double GetAge() const;
    double GetFGTemp() const;
    double GetTMPTemp() const;
    bool OnAC() const;
    bool FaultState() const;
    bool NewFaultState(const BatteryStatus& previous) const;
    const wchar_t* GetState() const;

    static std::wstring GetDataName(int index);
    // One line per byte: its name and value.
    void Log() const;

private:
    unsigned word(int high) const;

    unsigned char m_data[kSize] = {};
};
