#include "imgchain/ScanConvertTables.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace
{
template <typename Entry>
void packTaps(const Entry* table, std::uint32_t* taps)
{
    for (int f = 0; f < 256; ++f) {
        const Entry at[4] = {table[256 + f], table[f], table[256 - f], table[512 - f]};
        taps[f] = 0;
        for (int r = 0; r < 4; ++r)
            taps[f] |= std::uint32_t(static_cast<std::uint8_t>(at[r])) << (8 * r);
    }
}
} // namespace

ScanConvertTables::ScanConvertTables()
{
    fillBSpline();
    fillLanczos();
}

void ScanConvertTables::clear()
{
    for (MemoryBlock* block : {&m_pixelIndex, &m_pixelWeights, &m_runs, &m_mask, &m_paddedFrame, &m_lateralWindows,
                               &m_columnBuffer})
        block->Free();
    m_runCount = 0;
    m_pixelCount = 0;
    m_width = 0;
    m_height = 0;
    m_downsampleFactor = 1;
    m_lateralMode = 0;
    m_numLines = 0;
    m_numSamples = 0;
}

void ScanConvertTables::fillBSpline()
{
    for (int i = 0; i < 1024; ++i) {
        const double x = i / 256.0;
        double b = 0.0;
        if (x < 1.0)
            b = x * x * x / 2.0 - x * x + 2.0 / 3.0;
        else if (x <= 2.0)
            b = -x * x * x / 6.0 + x * x - 2.0 * x + 4.0 / 3.0;
        m_bsplineTable[i] = static_cast<std::uint8_t>(std::trunc(b * 255.0));
    }
    packTaps(m_bsplineTable, m_bsplineTaps);
}

void ScanConvertTables::fillLanczos()
{
    constexpr double pi = std::numbers::pi;
    double kernel[513];
    kernel[0] = 1.0;
    for (int i = 1; i <= 512; ++i) {
        const double x = i / 256.0;
        kernel[i] = std::sin(pi * x) * std::sin(pi * x / 2.0) / (pi * pi * x * x / 2.0);
    }
    // The four taps of one fraction must sum to one. At offsets 0 and 128 one
    // entry serves two taps; it is counted, and divided, once per tap.
    for (int j = 0; j <= 128; ++j) {
        const int taps[4] = {j, 256 - j, 256 + j, 512 - j};
        double sum = 0.0;
        for (int t : taps)
            sum += kernel[t];
        for (int t : taps)
            kernel[t] /= sum;
    }
    for (int i = 0; i < 1024; ++i)
        m_lanczosTable[i] = i <= 512 ? static_cast<std::int8_t>(std::trunc(kernel[i] * 127.0)) : 0;
    packTaps(m_lanczosTable, m_lanczosTaps);
}
