/*
 * Turns cosines into angles and speeds into Doppler shifts, reading the sound speed afresh each
 * call.
 */
#include "lumbo-image/checks/DopplerLimits.h"

#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumbo_image {

double degreesOf(double cosine)
{
    // Rounding can push a cosine past 1, where acos gives NaN.
    return std::acos(std::min(1.0, std::abs(cosine))) * 180 / std::numbers::pi;
}

double nyquistSpeed(double frequency, double periodMicroseconds)
{
    const double c = lumboGetParam("soundvelocity") * 1e6; // µm/s
    if (frequency <= 0 || periodMicroseconds <= 0)
        return 0;
    // At 1540 m/s, 5 MHz and 100 µs: 1.54e9 / 2000 = 770000 µm/s.
    return c / (4 * frequency * periodMicroseconds * 1e-6);
}

double dopplerShift(double speed, double frequency)
{
    const double c = lumboGetParam("soundvelocity") * 1e6; // µm/s
    return c > 0 ? 2 * speed * frequency / c : 0;
}

} // namespace lumbo_image
