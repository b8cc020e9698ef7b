#pragma once

namespace lumbo_image {

// The shipped board's speckle, against which the measured echo levels are
// kept: its scatterers' amplitude and how many lie in a square millimetre.
inline constexpr double kShippedAmplitude = 300;
inline constexpr double kShippedDensity = 2;
// The board's loss, 0.5 dB/cm/MHz each way, in dB per µm and Hz.
inline constexpr double kLossDbPerUmHz = 2 * 0.5 / 1e4 / 1e6;

} // namespace lumbo_image
