#pragma once

// A B-mode processor on the small scan geometries of the scan converter
// tests, with RF frames of decimation 4 and 16 taps.

#include "imgchain/BProcessor.h"
#include "imgchain/ScanTestSetups.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace bmodetest {

inline prmsRFIQ rfParams(int samples)
{
    prmsRFIQ p;
    p.m_numSamples = samples;
    p.m_numRfSamples = 4 * samples;
    p.m_iqTapsPerSample = 4;
    p.m_iqFilterTapSize = 16;
    p.m_cutoffFrequency = 25;
    p.m_topFrequency = 5000000;
    p.m_bottomFrequency = 5000000;
    p.m_tgcDigitalGainRange = 20;
    p.m_logComp.m_rejectLevel = 20;
    p.m_logComp.m_dynRange1 = 70;
    p.m_iqFastProcessing = 1;
    return p;
}

// Speckle-like RF: a carrier at 5 MHz under an envelope that varies along
// and across the lines; padded so that a frame may be read a little past
// its last line.
inline std::vector<std::int16_t> speckleRf(int lines, int rfLength, std::size_t padding = 64)
{
    const int L = rfLength;
    std::vector<std::int16_t> rf(std::size_t(lines) * L + padding, 0);
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < L; ++i) {
            const double env = 3000.0 + 2800.0 * std::sin(0.05 * i + 1.3 * l) * std::cos(0.017 * i * l);
            rf[std::size_t(l) * L + i] = std::int16_t(env * std::cos(std::numbers::pi / 4 * i + 0.9 * l));
        }
    return rf;
}

// The speckle filter's process-wide switch on for one test.
struct SpeckleEnabled {
    SpeckleEnabled() { ASRFilter::setEnabled(true); }
    ~SpeckleEnabled() { ASRFilter::setEnabled(false); }
};

struct Road {
    scantest::ScanSetup s;
    prmsRFIQ iq;
    prmsFilterB filter;
    prmsMapB map;
    BProcessor b;

    explicit Road(scantest::ScanSetup setup = scantest::convex()) : s(setup)
    {
        iq = rfParams(s.samples());
        map.m_gamma = 100;
        map.m_mapCenter = 128;
    }
    int lines() const { return s.lines(); }
    int samples() const { return s.samples(); }
    int rfLength() const { return iq.m_numRfSamples; }

    void configure(int height = -1)
    {
        b.SetImageDimensions(s.width, height < 0 ? s.height : height);
        b.SetProbe(&s.probe);
        b.SetScParams(s.prms);
        b.SetRfIqParams(iq);
        b.SetFilterParams(filter);
        b.SetMapCompressionParams(map);
        b.CalcAll();
    }
    bool process(const std::vector<std::int16_t>& frame)
    {
        return b.Process(reinterpret_cast<const std::uint8_t*>(frame.data()));
    }
    std::vector<std::uint8_t> image() const
    {
        int w = 0, h = 0;
        b.GetImageDimensions(w, h);
        return {b.GetImage(), b.GetImage() + std::size_t(w) * h};
    }
    std::vector<std::int16_t> speckle(int lineCount = -1) const
    {
        return speckleRf(lineCount < 0 ? lines() : lineCount, rfLength());
    }
};

} // namespace bmodetest
