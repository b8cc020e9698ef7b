/*
 * Sets up a B display over a synthetic 128-element probe and makes raw RF frames that hold a
 * single burst. The constructor sets the variables first and then initializes the display with
 * pointers to the probe and to those variables. The frame size is read back from the display's own
 * processor records, so a frame always follows the set-up in force.
 */
#pragma once

#include "LumboFixture.h"

#include "imgchain/prmsRFIQ.h"
#include "lumbo/CDisplayB.h"
#include "sysutil/SyntheticProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace lumbo_test {

inline prmsScanConvert bRecord(const lumbo::CDisplayB& display)
{
    prmsScanConvert sc;
    display.GetBProcessor().GetScParams(sc);
    return sc;
}

// Opens the display's lock to the test.
class OpenB : public lumbo::CDisplayB {
public:
    using CDisplay::m_mutex;
};

// A 128-element linear probe imaged 1:1 in lines, 256 samples at 10 MHz.
struct PointTarget {
    Variables vars{{"B Image Rect", "rectangle"}, {"B Line Density", "integer"}, {"B Sampling Freq", "integer"},
                   {"Top Frequency", "integer"}, {"Bottom Frequency", "integer"}, {"Cutoff Frequency", "integer"},
                   {"iqFilterTapSize", "integer"}, {"TGC Digital Gain Min Amp in dB", "integer"},
                   {"TGC Digital Gain Range in dB", "integer"}, {"DynRange 1", "integer"},
                   {"New Reject Level", "integer"}, {"B IQ Fast Processing", "integer"}, {"Color Mode", "integer"},
                   {"User TGC Sensitivity", "integer"}, {"Map Center", "integer"}};
    KvzProbe probe = probeOf(2, 128, 300, 0);
    // Declared last so that it is destroyed first, while the probe and variables it was given
    // pointers to still exist.
    OpenB display;

    PointTarget()
    {
        vars.set("B Image Rect", URect(1, 0, 127, 256));
        vars.setInt("B Line Density", 128);
        vars.setInt("B Sampling Freq", 10000000);
        vars.setInt("Top Frequency", 5000000);
        vars.setInt("Bottom Frequency", 5000000);
        vars.setInt("Cutoff Frequency", 25);
        vars.setInt("iqFilterTapSize", 16);
        vars.setInt("TGC Digital Gain Min Amp in dB", 0);
        vars.setInt("TGC Digital Gain Range in dB", 20);
        vars.setInt("DynRange 1", 70);
        vars.setInt("New Reject Level", 20);
        vars.setInt("B IQ Fast Processing", 1);
        vars.setInt("Color Mode", -1);
        vars.setInt("User TGC Sensitivity", 0);
        vars.setInt("Map Center", 128);
        display.Initialize(DisplayInfo(), &probe, &vars.assigned);
    }
    int lines() const { return bRecord(display).GetNumLines(&probe); }
    int rfLength() const
    {
        prmsRFIQ rf;
        display.GetBProcessor().GetRfIqParams(rf);
        return rf.m_numRfSamples;
    }
    // A 5 MHz burst on line index line, centred on output sample sample.
    std::vector<unsigned char> frame(int line, int sample) const
    {
        const int length = rfLength();
        std::vector<std::int16_t> rf(std::size_t(lines()) * length + 64, 0);
        // Four RF samples make one output sample: sample 100 is centred on RF sample 400, and the
        // loop fills 360 to 439.
        const int centre = sample * 4;
        // The clamps keep a burst near either end of a line from spilling into the next line; line
        // itself must lie in 0 to lines() - 1.
        for (int i = std::max(0, centre - 40); i < std::min(length, centre + 40); ++i) {
            const double envelope = 6000.0 * std::exp(-std::pow((i - centre) / 10.0, 2.0));
            // A step of pi/4 gives eight samples a cycle, so 5 MHz implies RF at 40 MHz. The phase
            // runs from the line's start: the centre is a positive peak for an even sample, a
            // negative one for an odd.
            rf[std::size_t(line) * length + i] = std::int16_t(envelope * std::cos(std::numbers::pi / 4 * i));
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(rf.data());
        return {bytes, bytes + rf.size() * sizeof(std::int16_t)};
    }
};

} // namespace lumbo_test
