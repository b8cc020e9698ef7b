#pragma once

#include "platform/FileTime.h"
#include "platform/SystemTime.h"

#include <cstdint>

// A time in 100-ns units: from Now, local time counted like a file time,
// read from the high-resolution counter anchored to the local clock when the
// library loads. Arithmetic wraps modulo 2^64.
class TimeStamp {
public:
    TimeStamp() = default; // zero
    TimeStamp(const ULARGE_INTEGER& value) : m_value(value.QuadPart) {}
    TimeStamp(const TimeStamp&) = default;
    TimeStamp& operator=(const TimeStamp&) = default;

    static bool Initialize();
    static TimeStamp Now();
    static TimeStamp FromMicroseconds(int value);
    static TimeStamp FromMilliseconds(int value);
    static TimeStamp FromMicroseconds(double value);
    static TimeStamp FromMilliseconds(double value);
    static TimeStamp FromNanoseconds(uint64_t value);

    uint64_t value() const { return m_value; }
    FILETIME ToFileTime() const;
    SYSTEMTIME ToSystemTime() const;

    TimeStamp operator+(const TimeStamp& other) const { return of(m_value + other.m_value); }
    TimeStamp operator-(const TimeStamp& other) const { return of(m_value - other.m_value); }
    TimeStamp& operator+=(const TimeStamp& other) { m_value += other.m_value; return *this; }
    TimeStamp& operator-=(const TimeStamp& other) { m_value -= other.m_value; return *this; }
    bool operator==(const TimeStamp& other) const { return m_value == other.m_value; }
    bool operator!=(const TimeStamp& other) const { return m_value != other.m_value; }
    bool operator<(const TimeStamp& other) const { return m_value < other.m_value; }
    bool operator<=(const TimeStamp& other) const { return m_value <= other.m_value; }
    bool operator>(const TimeStamp& other) const { return m_value > other.m_value; }
    bool operator>=(const TimeStamp& other) const { return m_value >= other.m_value; }

    static double g_ratio;  // counter ticks per 100 ns
    static int64_t g_start; // counter at Initialize
    static uint64_t g_time; // local time at Initialize, as a file time

private:
    static TimeStamp of(uint64_t value);

    uint64_t m_value = 0;
};
