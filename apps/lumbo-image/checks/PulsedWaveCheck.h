// Pulsed-wave Doppler: the spectrum's peak against the fastest blood in the
// gate.
#pragma once

#include "lumbo-image/checks/Check.h"
#include "simulators/PciSimulatedPhantom.h"

namespace lumbo_image {

// Pulsed-wave Doppler: the strip held to what a right one shows at the gate
// (PulsedWavePrediction). Read where the strip's band stands clear of its
// own noise, the spectrum's envelope over a whole sweep as a speed along the
// vessel the gate lies in (the line meets it at the angle the two make), on
// the scale the strip draws (the presets' speed of sound), against the
// fastest blood within the gate; a band wraps only where the prediction
// says it runs past the scale's end; a pulsing
// vessel's peak systolic and end-diastolic speeds and its period. The
// strip's rows span the FFT's bins from the top, with no shift at the
// baseline's row ("PW Baseline" bins below the middle); flow towards the
// array shows above it.
Check checkSpectrum(int display, const simulators::PciSimulatedPhantom& phantom);

} // namespace lumbo_image
