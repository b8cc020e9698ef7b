#pragma once

// A compound processor on the small scan geometries of the scan converter
// tests (64 lines x 64 samples, 160 x 120 pixels), with the B-mode road's
// RF settings for both the main and the side-frame (x) tables.

#include "BModeRoadFixture.h"
#include "imgchain/CompoundProcessor.h"

#include <cstdint>
#include <vector>

namespace compoundtest {

// Opens the protected steps for the tests.
class OpenCompound : public CompoundProcessor {
public:
    using CompoundProcessor::angleImage;
    using CompoundProcessor::m_registration;
};

struct Road {
    scantest::ScanSetup s;
    prmsScanConvertBxIq sc;
    prmsRFIQ iq;
    prmsFilterBxIq filter;
    prmsMapB map;
    OpenCompound p;

    // mainAngles steered by 6, 12, 18 and 24 degrees, then sideFrames side
    // frames at 30 and 35 degrees with half the main line density.
    explicit Road(int mainAngles = 3, int sideFrames = 0, scantest::ScanSetup setup = scantest::linear()) : s(setup)
    {
        s.height -= s.height % 4; // the processor converts whole groups of four rows
        static_cast<prmsScanConvert&>(sc) = s.prms;
        sc.m_numAngles = mainAngles + sideFrames;
        sc.m_numSideFrames = sideFrames;
        sc.m_angles = {6000, 12000, 18000, 24000};
        sc.m_newAngles = {30000, 35000, 40000};
        sc.m_xLineDensity1 = sc.m_lineDensity / 2;
        sc.m_xLineDensity2 = sc.m_lineDensity / 2;
        iq = bmodetest::rfParams(s.samples());
        iq.m_xWindowFactor = 3;
        iq.m_xLogComp = iq.m_logComp;
        iq.m_xDigitalGain = 60;
        map.m_gamma = 100;
        map.m_mapCenter = 128;
        filter.m_compoundMethod = 1;
        filter.m_frameGain = {16, 16, 16, 16, 16};
    }
    int samples() const { return s.samples(); }
    int mainLines() const { return sc.GetNumLines(&s.probe); }
    int pixels() const
    {
        int w = 0, h = 0;
        p.GetImageDimensions(w, h);
        return w * h;
    }

    void configure(int height = -1)
    {
        p.SetImageDimensions(s.width, height < 0 ? s.height : height);
        p.SetProbe(&s.probe);
        p.SetScParamsBxIq(sc);
        p.SetRfIqParams(iq);
        p.SetFilterParamsBxIq(filter);
        p.SetMapCompressionParams(map);
        p.CalcAll();
    }
    // A frame of `lines` RF lines, exactly as long as they are.
    std::vector<std::int16_t> frame(int lines) const { return bmodetest::speckleRf(lines, iq.m_numRfSamples, 0); }
    // Coarse speckle: an envelope drawn anew every sixteen RF samples of
    // every line, over some 50 dB, so that the images have texture to register.
    std::vector<std::int16_t> texturedFrame(int lines) const
    {
        const int L = iq.m_numRfSamples;
        std::vector<std::int16_t> rf(std::size_t(lines) * L);
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < L; ++i) {
                const double noise = std::sin(l * 12.9898 + (i / 16) * 78.233) * 43758.5453;
                const double u = noise - std::floor(noise);
                const double env = 20.0 + 8000.0 * u * u * u;
                rf[std::size_t(l) * L + i] = std::int16_t(env * std::cos(std::numbers::pi / 4 * i));
            }
        return rf;
    }
    bool process(const std::vector<std::int16_t>& rf, int angle, bool noCompound = false)
    {
        return p.Process(reinterpret_cast<const std::uint8_t*>(rf.data()), angle, noCompound);
    }
    // Every main angle's frame, in order.
    void cycleMain()
    {
        const auto rf = frame(mainLines());
        for (int i = 0; i < sc.m_numAngles - sc.m_numSideFrames; ++i)
            process(rf, i);
    }
    std::vector<std::uint8_t> image() const { return {p.GetImage(), p.GetImage() + pixels()}; }
    std::vector<std::uint8_t> angle(int i) const { return {p.GetAngleImage(i), p.GetAngleImage(i) + pixels()}; }
    std::vector<std::uint16_t> mask(int i) const { return {p.GetMask(i), p.GetMask(i) + pixels()}; }
};

} // namespace compoundtest
