#include "Strategy/BImageGainAutoControlStrategy.h"

#include "Strategy/AutoGainFunctions.h"

#include "seqbuild/DynamicReceptionFunction.h"

#include <algorithm>
#include <cmath>

// The depth gain curve: three straight segments through the regions' wanted
// gain changes, made relative to the operator's gain.

namespace {

// y = m x + c over the depth samples, in percent.
struct Line {
    double m = 0;
    double c = 0;
    double at(double x) const { return m * x + c; }
};

// The line through two points; level at their mean where they share a sample.
Line through(double x1, double y1, double x2, double y2)
{
    if (x1 == x2)
        return {0, (y1 + y2) / 2};
    const double m = (y2 - y1) / (x2 - x1);
    return {m, y1 - x1 * m};
}

// The sample where two lines meet, truncated and held to low .. high; where
// they do not meet (parallel), fallback.
int meeting(const Line& a, const Line& b, int fallback, int low, int high)
{
    const double x = (b.c - a.c) / (a.m - b.m);
    const double bound = std::isfinite(x) ? std::trunc(x) : fallback;
    return static_cast<int>(std::clamp(bound, static_cast<double>(low), static_cast<double>(high)));
}

// Truncated to an int: lines through regions a sample or two apart can be
// steep enough to leave the int range far from their regions.
int truncated(double percent)
{
    return std::isfinite(percent) ? static_cast<int>(std::clamp(percent, -1e9, 1e9)) : 0;
}

} // namespace

std::vector<double> BImageGainAutoControlStrategy::userTGCPercent(int n) const
{
    std::vector<double> values;
    m_userTGC.Interpolate(values, -m_userTGCSensitivity, m_userTGCSensitivity, n);
    values.resize(static_cast<std::size_t>(n), 0.0);
    return values;
}

void BImageGainAutoControlStrategy::transformTGC()
{
    const int n = GetCurveSampleCount(m_bImageRect, m_iqFactor);
    for (imgRegion& region : m_regions)
        region.calBrightnessChange(m_maxDigitalRange, m_digitalGainFixedAmp);
    imgRegion& r1 = m_regions[0];
    imgRegion& r2 = m_regions[1];
    imgRegion& r3 = m_regions[2];
    for (imgRegion& region : m_regions)
        region.m_midSample = static_cast<int>(region.m_midY / 100.0 * n);
    r1.m_startSample = 0;
    r1.m_endSample = static_cast<int>(r1.m_rect.bottom / 100.0 * n);
    r2.m_startSample = r1.m_endSample + 1;
    r2.m_endSample = static_cast<int>(r2.m_rect.bottom / 100.0 * n);
    r3.m_startSample = r2.m_endSample + 1;
    r3.m_endSample = n;

    const Line a = through(r1.m_midSample, r1.m_adjustPercent, r2.m_midSample, r2.m_adjustPercent);
    const Line c = through(r2.m_midSample, r2.m_adjustPercent, r3.m_midSample, r3.m_adjustPercent);
    AutoGainDebugLog(__func__, __LINE__)(L"Region %d : m %4.2lf; c %4.2lf mid1 %d mid2 %d", 0, a.m, a.c, r1.m_midSample,
                                         r2.m_midSample);
    AutoGainDebugLog(__func__, __LINE__)(L"Region %d : m %4.2lf; c %4.2lf mid1 %d mid2 %d", 1, c.m, c.c, r2.m_midSample,
                                         r3.m_midSample);

    // Line B joins line A at the first sample of region 2 with line C at its last.
    const double s2 = r2.m_startSample, e2 = r2.m_endSample;
    const double yA = a.at(s2), yC = c.at(e2);
    Line b = through(s2, yA, e2, yC);
    if (s2 != 0 && e2 != s2) {
        b.c = (yC - yA * e2 / s2) / (1 - e2 / s2);
        b.m = (yA - b.c) / s2;
    }
    for (int k = 0; k < 3; ++k)
        AutoGainDebugLog(__func__, __LINE__)(L"Region %d : adjustDB %4.2lfdB; adjust %4.2lf%%", k,
                                             m_regions[k].m_adjustDB, m_regions[k].m_adjustPercent);

    // The segments meet where the lines cross; held in order inside the
    // curve so that every sample gets exactly one value.
    r1.m_startSample = 0;
    r1.m_endSample = meeting(a, b, r2.m_startSample - 1, -1, n - 1);
    r2.m_startSample = r1.m_endSample + 1;
    r2.m_endSample = meeting(b, c, r2.m_endSample, r1.m_endSample, n - 1);
    r3.m_startSample = r2.m_endSample + 1;
    r3.m_endSample = n - 1;

    const std::vector<double> user = userTGCPercent(n);
    const Line* lines[3] = {&a, &b, &c};
    std::vector<int32_t> newPercent, original, overall;
    for (int k = 0; k < 3; ++k) {
        for (int s = m_regions[k].m_startSample; s <= m_regions[k].m_endSample; ++s) {
            const int wanted = truncated(lines[k]->at(s));
            const int org = static_cast<int>(user[s]) + m_gainPercent;
            newPercent.push_back(wanted);
            original.push_back(org);
            overall.push_back(wanted + org);
        }
    }
    if (!m_logPath.empty()) {
        DynamicReceptionFunction(overall).dump(m_logPath, L"newOverallTGCPercent");
        DynamicReceptionFunction(newPercent).dump(m_logPath, L"newprecent");
        DynamicReceptionFunction(original).dump(m_logPath, L"orgDigiTGCPercent");
    }
    calNewInternalTGC(std::vector<int>(overall.begin(), overall.end()));
}

void BImageGainAutoControlStrategy::calNewInternalTGC(const std::vector<int>& newOverall)
{
    const int n = GetCurveSampleCount(m_bImageRect, m_iqFactor);
    const std::vector<double> user = userTGCPercent(n);
    if (m_autoGainCurve.size() != static_cast<std::size_t>(n)) {
        AutoGainDebugLog(__func__, __LINE__)(L"#$#$)*%%$&#&*$#&# autoSize %d ($&*&$(#$#$#($ ",
                                             static_cast<int>(m_autoGainCurve.size()));
        m_autoGainCurve.assign(static_cast<std::size_t>(n), 0);
    }
    for (int i = 0; i < n; ++i) {
        const double operatorGain = user[i] + m_gainPercent;
        const double wanted = i < static_cast<int>(newOverall.size()) ? newOverall[i] : 0;
        double value = wanted - operatorGain;
        // Where the operator's gain is already at an end of the range, the
        // curve carries the whole new gain.
        if (operatorGain >= 100)
            value = std::min(wanted, 100.0);
        else if (operatorGain <= 0)
            value = std::clamp(wanted, -100.0, 100.0);
        m_autoGainCurve[i] = static_cast<int>(value);
    }
}
