#pragma once

// What the spectral Doppler tools share of the display's scaling and of the
// clinical application.
namespace dopplervelocity {

// Metres per second of a display row over the baseline row of the given
// baseline setting (FFT bins), computed in single precision as the display
// scale is; positive above the baseline.
double RowVelocity(int row, int baseline);

// The measurement packages' current application reports velocities as
// magnitudes (application 7).
bool PackageWantsMagnitudes();

} // namespace dopplervelocity
