// Pulsed-wave Doppler: the spectrum's peak against the fastest blood in the
// gate.
#pragma once

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/session/ImageGrab.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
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

// Pulsed-wave Doppler: read where the strip's band stands clear of its own
// noise and does not wrap, the spectrum's envelope over a whole sweep as a
// speed along the vessel the gate lies in (the line meets it at the angle
// the two make), against the fastest blood within the gate; a pulsing
// vessel's peak systolic and end-diastolic speeds and its period. The
// strip's rows span the FFT's bins from the top, with no shift at the
// baseline's row ("PW Baseline" bins below the middle); flow towards the
// array shows above it.
Check checkSpectrum(int display, const simulators::PciSimulatedPhantom& phantom);

} // namespace lumbo_image
