#include "Strategy/BLineDuration.h"

#include "foundation/CValueRound.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cstring>

namespace {
// The probe's minimum is given in µs.
constexpr double kTicksPerMicrosecond = 40.0;
} // namespace

void BLineDuration::AddTempoDelay(std::vector<varAssignments>& list)
{
    const bool declared = std::any_of(list.begin(), list.end(), [](const varAssignments& entry) {
        return entry.name && std::strcmp(entry.name, kTempoDelay) == 0;
    });
    if (!declared)
        VariableUtility::AddAssignment(list, kTempoDelay, VARTYPE_INTEGER, ACCESS_READ);
}

void BLineDuration::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    AddTempoDelay(list);
    VariableUtility::AddAssignment(list, "B Image Rect", VARTYPE_RECTANGLE, ACCESS_READ);
    VariableUtility::AddAssignment(list, "B Sampling Freq", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Accumulator", VARTYPE_INTEGER, ACCESS_READ);
}

void BLineDuration::Read()
{
    m_samplingFreq = GetIntVariable("B Sampling Freq", 0, 0, nullptr, nullptr);
    m_tempoDelayZero = GetIntVariable(kTempoDelay, 0, 0, nullptr, nullptr);
    m_imageRect = GetRectVariable("B Image Rect", URect(0, 0, 0, 0));
    m_accumulator = GetIntVariable("Accumulator", 1, 0, nullptr, nullptr);
}

int BLineDuration::GetDuration() const
{
    double ticks = sysutil::CalcLineDuration(m_imageRect.bottom, m_samplingFreq, m_tempoDelayZero);
    // Some probes cannot fire faster than their own minimum, however shallow the image.
    if (m_probe)
        ticks = std::max(ticks, m_probe->m_minLineDuration * kTicksPerMicrosecond);
    // Each image line is fired once per accumulation; taken in double so
    // that wild settings saturate instead of overflowing.
    return kvz::truncateTowardZero(ticks * m_accumulator);
}
