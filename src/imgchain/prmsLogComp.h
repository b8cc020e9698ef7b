#pragma once

#include <cstdint>

// Log compression of demodulated lines. Only the reject level and the first
// dynamic range shape the table; the other two still count as a change.
class prmsLogComp {
public:
    prmsLogComp() = default;
    prmsLogComp(const prmsLogComp&) = default;
    prmsLogComp& operator=(const prmsLogComp&) = default;

    bool operator==(const prmsLogComp&) const = default;

    std::int32_t m_outputPivot = 0;
    std::int32_t m_dynRange2 = 0;
    std::int32_t m_dynRange1 = 0;
    std::int32_t m_rejectLevel = 0;
};
