#include "lumbo-image/predictions/PointForecast.h"

#include "lumbo-image/phantom/PhantomPoint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumbo_image {

namespace {

// The share of the ring's pixels brighter than the level read.
constexpr double kBrightestShare = 0.01;
// Steps across the ring, in beam widths: a grain is about a width across.
constexpr double kRingStepInWidths = 0.2;

// The power that a share `share` of pixels passes, the pixels of each place
// of `levels` spread exponentially about its level: the root of the mean
// of exp(−L / level) against the share, found by halving.
double levelPassedBy(const std::vector<double>& levels, double share)
{
    const auto passing = [&](double level) {
        double sum = 0;
        for (double mean : levels)
            sum += mean > 0 ? std::exp(-level / mean) : 0;
        return sum / static_cast<double>(levels.size());
    };
    double low = 0, high = *std::max_element(levels.begin(), levels.end()) * 20;
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        (passing(middle) > share ? low : high) = middle;
    }
    return (low + high) / 2;
}

} // namespace

double pointOverSpeckleDb(const simulators::PciSimulatedPhantom& phantom, const ScattererForecast& speckle, double x,
                          double z, double amplitude, double width)
{
    if (!(width > 0) || amplitude == 0)
        return 0;
    const double inner = kSpeckleRingFrom * width, outer = kSpeckleRingTo * width;
    const double step = kRingStepInWidths * width;
    const auto holding = std::find_if(phantom.cysts().begin(), phantom.cysts().end(), [&](const auto& cyst) {
        return std::hypot(x - cyst.x, z - cyst.z) + width + kCystKeepsLeast <= cyst.radius;
    });
    const auto kept = [&](double px, double pz) {
        return holding == phantom.cysts().end() ||
               std::hypot(px - holding->x, pz - holding->z) + width <= holding->radius;
    };
    std::vector<double> levels;
    for (double dz = -outer; dz <= outer; dz += step)
        for (double dx = -outer; dx <= outer; dx += step) {
            const double from = std::hypot(dx, dz);
            if (from < inner || from > outer || !kept(x + dx, z + dz) ||
                std::any_of(phantom.points().begin(), phantom.points().end(), [&](const auto& other) {
                    return (other.x != x || other.z != z) && std::hypot(x + dx - other.x, z + dz - other.z) < inner;
                }))
                continue;
            levels.push_back(speckle.specklePower(x + dx, z + dz, width) * speckle.meanPower(width));
        }
    if (levels.empty() || !(*std::max_element(levels.begin(), levels.end()) > 0))
        return 1e9;
    return 20 * std::log10(std::abs(amplitude)) - 10 * std::log10(levelPassedBy(levels, kBrightestShare)) +
           kDrawnGrainUnderDb;
}

TopForecast topForecast(double overSpeckleDb)
{
    return overSpeckleDb >= kForecastHeldDb    ? TopForecast::held
           : overSpeckleDb < kForecastFaintDb ? TopForecast::faint
                                               : TopForecast::unsure;
}

} // namespace lumbo_image
