// What the Doppler checks (pulsed wave and colour) can hold a picture to:
// a line that meets the flow nearly across sees too little of it to
// measure, and flow faster along the line than the pulse rate shows wraps
// round to the other way.
#pragma once

namespace lumbo_image {

// The least |cos θ| between a line and the flow a Doppler check measures
// at: about 78°.
constexpr double kLeastCosine = 0.2;

// θ in degrees, 0 to 90, of a line against the flow of that cos θ.
double degreesOf(double cosine);

// The fastest speed along its lines a Doppler mode shows (the Nyquist
// speed), µm/s: half its pulse rate as a Doppler shift at its transmit
// frequency (Hz) and pulse repetition period (µs) at the configured speed
// of sound; 0 without a frequency or a period.
double nyquistSpeed(double frequency, double periodMicroseconds);

} // namespace lumbo_image
