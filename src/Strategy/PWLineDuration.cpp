#include "Strategy/PWLineDuration.h"

#include "Strategy/BLineDuration.h"

#include "foundation/CValueRound.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kClock = 40000000;
// The shortest burst fired, however short the gate.
constexpr int kMinPulses = 4;
} // namespace

void PWLineDuration::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    // Steering, line density and line position take part in no duration;
    // they are declared so that a change of them runs the owner.
    for (const char* name : {"B Deviation Angle", "B Line Density", "B Line Density (Adjust)", "B Extension Angle",
                             "PW Horizontal Line Pos", "PW SV Start", "PW SV Size", "PW Steer Angle",
                             "B Sound Velocity", "PW Decimation"})
        VariableUtility::AddAssignment(list, name, VARTYPE_INTEGER, ACCESS_READ);
    BLineDuration::AddTempoDelay(list);
    VariableUtility::AddAssignment(list, "PW Tx Freq", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "PW Max Pulses", VARTYPE_INTEGER, ACCESS_READ);
}

void PWLineDuration::Read()
{
    m_soundVelocity = GetIntVariable("B Sound Velocity", 1540, 0, nullptr, nullptr);
    m_gateStart = GetIntVariable("PW SV Start", 0, 0, nullptr, nullptr);
    m_gateSize = GetIntVariable("PW SV Size", 0, 0, nullptr, nullptr);
    m_decimation = GetIntVariable("PW Decimation", 1, 0, nullptr, nullptr);
    m_tempoDelayZero = GetIntVariable(BLineDuration::kTempoDelay, 0, 0, nullptr, nullptr);
    m_txFreq = GetIntVariable("PW Tx Freq", 0, 0, nullptr, nullptr);
    m_maxPulses = GetIntVariable("PW Max Pulses", 15, 0, nullptr, nullptr);
}

int PWLineDuration::GetGateSamples() const
{
    // The shift is masked as the sample count's own shift is; the product
    // saturates instead of overflowing.
    const int decimated = sysutil::CalcNumRFSamples(m_gateSize, m_soundVelocity, m_decimation);
    return kvz::truncateTowardZero(std::ldexp(decimated, m_decimation & 31));
}

int PWLineDuration::GetLineDuration(int prp, int samples) const
{
    const double sampleSize = sysutil::GetSampleSize(kClock, m_soundVelocity);
    const double ticksPerCycle = m_txFreq == 0 ? 0.0 : std::floor(static_cast<double>(kClock) / m_txFreq + 0.5);
    const int cycles = m_txFreq == 0 ? 0 : sysutil::round(samples / (static_cast<double>(kClock) / m_txFreq));
    // The rate limit divides by the period: a period of 0 counts like the
    // owners' unset -1, which allows the longest burst.
    const int limit = prp > 0 ? sysutil::MaxShootPRFLimited(prp, m_maxPulses) : m_maxPulses;
    const int pulses = std::max(std::min(limit, cycles), kMinPulses);
    const int start = sysutil::round(m_gateStart / sampleSize);
    const int lineSamples = kvz::truncateTowardZero(static_cast<double>(start) + samples);
    const double line = sysutil::CalcLineDuration(lineSamples, kClock, m_tempoDelayZero);
    return kvz::truncateTowardZero(line + ticksPerCycle * pulses);
}

int PWLineDuration::GetMonoSamples(int n) const
{
    return sysutil::CalcMonoPWSamples(n, m_gateSize, m_soundVelocity, 0);
}
