// What the Doppler checks (pulsed wave and colour) can hold a picture to:
// a line that meets the flow nearly across sees too little of it to
// measure, flow faster along the line than the pulse rate shows wraps
// round to the other way, and flow whose Doppler shift lies near the wall
// filter's cut-off loses its slower part to the filter.
#pragma once

namespace lumbo_image {

// The least |cos θ| between a line and the flow a Doppler check measures
// at: about 78°.
constexpr double kLeastCosine = 0.2;

// A picture reads a speed where it tells the board's flow from one this
// share faster or slower: where right pictures of either may show a speed
// within what a reading may lie off of the other's (a thin vessel's few
// scatterers give each pass, each sweep, its own), one picture cannot tell.
constexpr double kTellShare = 0.3;

// θ in degrees, 0 to 90, of a line against the flow of that cos θ.
double degreesOf(double cosine);

// The fastest speed along its lines a Doppler mode shows (the Nyquist
// speed), µm/s: half its pulse rate as a Doppler shift at its transmit
// frequency (Hz) and pulse repetition period (µs) at the configured speed
// of sound; 0 without a frequency or a period.
double nyquistSpeed(double frequency, double periodMicroseconds);

// The Doppler shift (Hz) of a speed along the line (µm/s) at a transmit
// frequency (Hz), at the configured speed of sound.
double dopplerShift(double speed, double frequency);

// A wall filter of the second order or more takes away the slower part of
// a flow whose Doppler shift lies within this many times its cut-off: the
// mean shift the colour shows there is raised (measured: by a fifth to a
// half at 1 to 2.5 times the cut-off, by under 3 % from 3 times on). One of
// the first order takes the still tissue alone and keeps the speed of any
// flow it passes (measured: within 1 % at 1.06 to 1.5 times the cut-off).
constexpr double kWallFilterReach = 3;

} // namespace lumbo_image
