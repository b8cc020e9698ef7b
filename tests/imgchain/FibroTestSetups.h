#pragma once

#include "RfBytes.h"

#include "InstalledSink.h"
#include "imgchain/FibroProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

// The process's sound output while a probe lives, so that no test reaches
// a real sound card.
struct FibroSound {
    InstalledSink sound;
};

// The elastography processor with its stages and work arrays in reach.
class FibroProbe : private FibroSound, public FibroProcessor
{
public:
    WaveOutMemorySink& sink() { return sound.sink; }

    using FibroProcessor::CalcStrains;
    using FibroProcessor::FilterData;
    using FibroProcessor::FillImage;
    using FibroProcessor::FitPeak;
    using FibroProcessor::HistogramEqualization;
    using FibroProcessor::MeanFilter2Dwin3;
    using FibroProcessor::MeanFilter2Dwin5;
    using FibroProcessor::MedianFilter2D;
    using FibroProcessor::OptimumMedian25;
    using FibroProcessor::OptimumMedian9;
    using FibroProcessor::q_sort;

    int windows() const { return m_numWindows; }
    int ensemble() const { return m_numEnsemble; }
    int lineStride() const { return m_lineStride; }
    int upsampled() const { return m_upsampledSamples; }
    int windowStep() const { return m_windowStep; }
    const std::int16_t* rf() const { return m_rf.get(); }
    float* displacement() { return m_displacement.get(); }
    float* correlation() { return m_correlation.get(); }
    float* strain() { return m_strain.get(); }
    const float* lockInCos() const { return m_lockInCos.get(); }
    const float* lockInSin() const { return m_lockInSin.get(); }
    const char* burst() const { return m_burst; }
    std::uint32_t burstLength() const { return m_burstLength; }
    std::vector<std::uint8_t>& image() { return m_imageMemory; }
    float& at(float* m, int window, int line) { return m[std::size_t(window) * m_numEnsemble + line]; }
};

// Settings of a 1000-sample line at 40 MHz, 32-sample windows every 8
// samples (119 windows), 100 lines 400 us apart (three periods of 75 Hz).
inline prmsFibro fibroSettings(int upsampling = 0, int samples = 1000)
{
    prmsFibro p;
    p.m_ensemble = 100;
    p.m_prpO = 400;
    p.m_rfDecimation = 0;
    p.m_samplesPerLine = samples;
    p.m_filteringWindowSize = 32;
    p.m_upsamplingRepetitions = upsampling;
    p.m_display = 0;
    p.m_scale = 1;
    p.m_lineSkip = 1;
    p.m_searchSize = 5;
    p.m_nLse = 4;
    p.m_noise = 0;
    p.m_angle = 45000;
    return p;
}

// Band-limited speckle: scatterers at random depths, each echoing a pulse of
// 0.2 cycles per sample (8 MHz at 40 MHz) under a Gaussian envelope. Being
// built from positions, a line can be moved by any fraction of a sample
// without interpolation error.
class Speckle
{
public:
    // One scatterer per sample on average, far enough beyond both ends of
    // the line for a frame to move by 200 samples.
    explicit Speckle(int samples, unsigned seed = 7)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> where(-200.0, samples + 200.0);
        std::normal_distribution<double> strength(0.0, 1.0);
        for (int i = 0; i < samples + 400; ++i) {
            m_position.push_back(where(random));
            m_amplitude.push_back(strength(random));
        }
    }

    // One line of n samples with every scatterer moved deeper by shift.
    std::vector<std::int16_t> line(int n, double shift) const
    {
        std::vector<double> v(static_cast<std::size_t>(n), 0.0);
        for (std::size_t s = 0; s < m_position.size(); ++s) {
            const double x0 = m_position[s] + shift;
            for (int x = std::max(0, int(x0) - 8); x < std::min(n, int(x0) + 9); ++x) {
                const double d = x - x0;
                v[std::size_t(x)] += m_amplitude[s] * std::exp(-d * d / (2 * 1.5 * 1.5)) *
                                     std::cos(2 * std::numbers::pi * 0.2 * d);
            }
        }
        std::vector<std::int16_t> out(static_cast<std::size_t>(n));
        for (int x = 0; x < n; ++x)
            out[std::size_t(x)] = std::int16_t(std::clamp(v[std::size_t(x)] * 4000.0, -32767.0, 32767.0));
        return out;
    }

    // lines lines of n samples, line i moved by i x step.
    std::vector<std::int16_t> frame(int lines, int n, double step) const
    {
        std::vector<std::int16_t> out;
        for (int i = 0; i < lines; ++i) {
            const std::vector<std::int16_t> l = line(n, i * step);
            out.insert(out.end(), l.begin(), l.end());
        }
        return out;
    }

private:
    std::vector<double> m_position, m_amplitude;
};

