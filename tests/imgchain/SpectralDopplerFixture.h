#pragma once

#include "imgchain/pqd_pwproc.h"

#include <cmath>
#include <numbers>
#include <vector>

// Reaches the spectral processor's inner stages for the tests.
class SpectralProbe : public PWProcessor
{
public:
    using PWProcessor::AdjustFFT;
    using PWProcessor::CalculateNumFFT;
    using PWProcessor::FFT;
    using PWProcessor::fftLength;
    using PWProcessor::sendAudio;

    double* ringI() { return m_ringI.data(); }
    double* ringQ() { return m_ringQ.data(); }
    unsigned char* line(int c) { return holder().GetBlock(kLineBlock) + std::size_t(c) * m_line.size(); }
    int fftSize() const { return m_pwPrms.m_fftSize; }
};

// A PW set-up that keeps the numbers round: PRF 4 kHz, a line every 16
// pulses, 128-bin lines, a 64-sample gate at 5 MHz sampled at 20 MHz with a
// flat demodulation low-pass, unit Doppler gain and a linear grey map over
// 10 .. 70 dB.
inline prmsPwDoppler pwSettings()
{
    prmsPwDoppler p;
    p.m_prp = 250;
    p.m_txFreq = 5000000;
    p.m_decimation = 1;
    p.m_wallFilterCutoff = 100;
    p.m_gateSamples = 64;
    p.m_fftSize = 128;
    p.m_lpfCutoff = 0;
    p.m_audioVolume = 100;
    p.m_audioShift = 6;
    p.m_dopplerGain = 100;
    p.m_digitalGainRange = 40;
    p.m_digitalGainMin = -40; // (100 - 1) / 100
    p.m_audioSmoothFilterSize = 0;
    return p;
}

inline void configure(PWProcessor& pw, const prmsPwDoppler& p, int lrp = 4000, int width = 256, int height = 128)
{
    pw.SetImageDimensions(width, height);
    prmsScanConvertSpectrum sc;
    sc.m_numSamples = 128;
    pw.SetScParams(sc);
    prmsMapPw map;
    map.m_gamma = 100;
    map.m_noiseLevel = 0;
    map.m_saturationLevel = 255;
    map.m_dynamicRange = 600;
    map.m_reject = 100;
    pw.SetMapCompressionParams(map);
    pw.SetDopplerParams(p);
    prmsPwSpectrum s;
    s.m_lrp = lrp;
    pw.SetSpectrumParams(s);
    pw.CalcAll();
}

// The RF of one range gate echoing a scatterer that moves at a Doppler
// shift of shiftHz: pulse k's echo is delayed so that its demodulated
// sample (Q + jI) turns by 2 pi shift k / PRF.
class DopplerTone
{
public:
    DopplerTone(const prmsPwDoppler& p, double shiftHz, double amplitude = 100.0)
        : m_p(p), m_shift(shiftHz), m_amplitude(amplitude), m_rf(std::size_t(p.m_gateSamples))
    {
    }

    const unsigned char* packet(long k)
    {
        const double fs = double(40000000 >> m_p.m_decimation);
        const double prf = 1e6 / m_p.m_prp;
        const double phi = 2 * std::numbers::pi * m_shift * double(k) / prf;
        for (std::size_t i = 0; i < m_rf.size(); ++i) {
            const double theta = 2 * std::numbers::pi * m_p.m_txFreq * double(i) / fs;
            m_rf[i] = short(std::lround(m_amplitude * std::cos(theta - phi)));
        }
        return reinterpret_cast<const unsigned char*>(m_rf.data());
    }

    // The bin the shift lands on in a 128-bin line with the baseline at 64.
    int bin() const { return 64 + int(std::lround(m_shift * 128.0 / (1e6 / m_p.m_prp))); }

private:
    prmsPwDoppler m_p;
    double m_shift;
    double m_amplitude;
    std::vector<short> m_rf;
};

inline int peakBin(const unsigned char* line, int n)
{
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (line[i] > line[best])
            best = i;
    return best;
}
