#pragma once

#include "platform/gui/DeviceGammaRamp.h"

#include <vector>

// The screen's gamma ramp for the tests: it starts as `initial`, keeps every
// ramp loaded into it and can refuse them.
class FakeGammaSink : public platform::IGammaRampSink {
public:
    FakeGammaSink()
    {
        for (int i = 0; i < 256; ++i) {
            // Something no driver computes, to tell the first ramp apart.
            initial.red[i] = static_cast<std::uint16_t>(i * 100);
            initial.green[i] = static_cast<std::uint16_t>(i * 101);
            initial.blue[i] = static_cast<std::uint16_t>(i * 102);
        }
        current = initial;
    }
    bool get(GammaRamp& ramp) override
    {
        if (refuseGet)
            return false;
        ramp = current;
        return true;
    }
    bool set(const GammaRamp& ramp) override
    {
        if (refuse)
            return false;
        current = ramp;
        loads.push_back(ramp);
        return true;
    }

    GammaRamp initial;
    GammaRamp current;
    std::vector<GammaRamp> loads;
    bool refuse = false;
    bool refuseGet = false;
};

inline bool sameRamp(const GammaRamp& a, const GammaRamp& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
