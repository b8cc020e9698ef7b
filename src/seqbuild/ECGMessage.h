#pragma once

#include "ecg/ECGConnection.h"

#include <array>
#include <cstdint>

// One status message of the ECG module; as a frame of the message cine
// block it is the kind and the value, each a 32-bit little-endian word.
class ECGMessage {
public:
    static constexpr unsigned kBytes = 8;

    ECGMessage(ecgInformation kind = ECG_INFO_SIGNAL_ERROR, int32_t value = 0) : m_kind(kind), m_value(value) {}

    void Read(const unsigned char* bytes);
    void Write(int* words) const;
    std::array<unsigned char, kBytes> Bytes() const;

    ecgInformation GetResponse() const { return m_kind; }
    int32_t GetValue() const { return m_value; }

private:
    ecgInformation m_kind;
    int32_t m_value;
};
