// Pulsed-wave Doppler: the spectrum's peak against the fastest blood in the
// gate.
#pragma once

#include "Check.h"
#include "ImageGrab.h"
#include "ProbeGeometry.h"
#include "simulators/PciSimulatedPhantom.h"

namespace lumbo_image {

// Where the Doppler gate lies: its line, its middle along it, and there the
// phantom position and the line's direction.
struct GatePlace {
    double line = 0, start = 0, size = 0;
    double x = 0, z = 0;
    BeamPlace beam;
};

GatePlace dopplerGate(const ProbeGeometry& probe);

// A spectrum lights a share of its strip: a readable one near the face a
// fifth to two fifths of it, deep ones down to a hundredth (read right at
// 0.7 %); the receiver's noise alone a few pixels in 100,000. Below this
// share the strip shows too little of the flow to read a speed from.
constexpr double kLeastLitShare = 0.005;

// What a spectral strip shows away from the rows about no shift, which hold
// what the wall filter leaves of still tissue: the share of the strip's
// pixels lit there, the strongest row (-1 where none there holds anything)
// and the peak, the centre of the rows about the strongest that hold at
// least half its power, steadier than the strongest row alone.
struct SpectrumRows {
    double lit = 0;
    int strongest = -1;
    double peak = -1;

    bool black() const { return strongest < 0; }
    bool readable() const { return !black() && lit >= kLeastLitShare; }
};

SpectrumRows readSpectrum(const RgbImage& image);

// Pulsed-wave Doppler: the Doppler frequency of the spectrum's peak over a
// whole sweep, as a speed along the vessel the gate lies in (the line meets
// it at the angle the two make), against the fastest blood within the gate.
// The strip's rows span the FFT's bins from the top, with no shift at the
// middle row; flow towards the array shows above it.
Check checkSpectrum(int display, const simulators::PciSimulatedPhantom& phantom);

} // namespace lumbo_image
