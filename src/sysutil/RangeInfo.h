#pragma once

#include <string>

class kvzXMLNode;

// A value range as the texts of its element's attributes "start", "stop" and
// "step"; the variable store converts them for the variable's type.
struct RangeInfo {
    std::wstring m_start;
    std::wstring m_stop;
    std::wstring m_step;

    // Reads all three attributes; true when start is not empty. An invalid
    // node changes nothing.
    bool Load(const kvzXMLNode& element);
    // Writes start, and step and stop when they are not empty (removing them
    // otherwise).
    bool Store(const kvzXMLNode& element) const;

    bool operator==(const RangeInfo& other) const;
    bool operator!=(const RangeInfo& other) const { return !(*this == other); }
};
