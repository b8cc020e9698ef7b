/*
 * Holds the arithmetic of the automatic gain apart from its state: each conversion works on its
 * arguments alone, and out-of-range input is clamped instead of reported.
 */
#include "Strategy/AutoGainFunctions.h"

#include <algorithm>
#include <cmath>

double BrightnessToInputLevel(double pixel, double pivot, double rejectDB, double compressionDB)
{
    const double e = std::clamp(std::pow(10.0, (rejectDB + compressionDB) / 20.0), 1.0, 32766.0);
    // Equals compressionDB unless the clamp took effect. With reject 20 and compression 60, e is
    // 10000 and f is 60; a pixel at half the pivot gives 10^((30 + 20) / 20), about 316.
    const double f = 20.0 * std::log10(e) - rejectDB;
    if (f > 0 && pixel > 1)
        return std::pow(10.0, (f * pixel / pivot + rejectDB) / 20.0);
    return 1.0;
}

int GainToPercent(int overallGain, int digitalOffset)
{
    // Gain 0 lies mid-range: with offset 10 it gives 50 + 10 = 60 percent.
    const int g = std::clamp(overallGain, -3000, 3000);
    const float p = static_cast<float>((g + 3000) * 100) / 6000.0f + static_cast<float>(digitalOffset);
    return static_cast<int>(std::clamp(p, 0.0f, 100.0f));
}

int GetCurveSampleCount(const URect& imageRect, int iqFactor)
{
    const long long n = static_cast<long long>(imageRect.Height()) - iqFactor + 1;
    return n > 0 ? static_cast<int>(std::min<long long>(n, 0x7fffffff)) : 1;
}

bool FitCurveSize(std::vector<int>& curve, int n)
{
    const std::size_t wanted = static_cast<std::size_t>(std::max(n, 0));
    if (curve.empty()) {
        curve.assign(wanted, 0);
        return true;
    }
    if (curve.size() == wanted)
        return false;
    curve.resize(wanted, curve.back());
    return true;
}

kvzLogger::kvzLogHelper AutoGainDebugLog(const char* function, int line)
{
    return kvzLogger::kvzLogHelper("src/Strategy/BImageGainAutoControlStrategy", function, line, kvzLogger::LOG_DEBUG,
                                   0);
}
