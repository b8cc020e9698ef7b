#include "lumbo-image/predictions/NeighbourCrest.h"

#include "lumbo-image/checks/PointSpots.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumbo_image {

namespace {

// Places of the lines about the point tried, per line's spacing, and the
// crest's step (µm).
constexpr int kLinePlaces = 8;
constexpr double kCrestStep = 10;
// How far under its top the check fits a spot's crest (dB).
constexpr double kFittedDb = 15;

double decibels(double amplitude, double floorDb)
{
    return std::max(20 * std::log10(std::max(amplitude, 1e-12)), floorDb);
}

// The smooth cubic B-spline's weights of the four lines about a place a
// share `f` of the way from the second to the third.
std::array<double, 4> bSpline(double f)
{
    const double g = 1 - f;
    return {g * g * g / 6, (3 * f * f * f - 6 * f * f + 4) / 6, (3 * g * g * g - 6 * g * g + 4) / 6, f * f * f / 6};
}

// One place of the lines and one phase: the lines' dB with the neighbour
// and without it, from line `first` on.
struct Lines {
    int first = 0;
    double offset = 0;
    std::vector<double> with, alone;
};

// Where the crest's top nearest the point lies (µm), climbing from it;
// past `most` the crest only rises towards the neighbour.
template <typename Crest>
double climb(const Crest& crest, double least, double most)
{
    double s = 0;
    const int way = crest(kCrestStep) > crest(0) ? 1 : crest(-kCrestStep) > crest(0) ? -1 : 0;
    while (way != 0 && s > least && s < most && crest(s + way * kCrestStep) > crest(s))
        s += way * kCrestStep;
    return s;
}

} // namespace

NeighbourCrest::NeighbourCrest(const BeamWidth& beam, double depth, double lineSpacing, double stretch,
                               double rangeDb)
    : m_beam(beam), m_depth(depth), m_spacing(lineSpacing), m_stretch(std::max(stretch, 1.0)), m_rangeDb(rangeDb)
{
}

double NeighbourCrest::drawn(const std::vector<double>& lines, int first, double offset, double s) const
{
    const double at = (s - offset) / m_spacing;
    const int k = static_cast<int>(std::floor(at));
    const std::array<double, 4> w = bSpline(at - k);
    double sum = 0;
    for (int j = 0; j < 4; ++j) {
        const int i = std::clamp(k - 1 + j - first, 0, static_cast<int>(lines.size()) - 1);
        sum += w[static_cast<std::size_t>(j)] * lines[static_cast<std::size_t>(i)];
    }
    return sum;
}

double NeighbourCrest::fittedTop(const std::vector<double>& lines, int first, double offset, double top,
                                 double reach) const
{
    const double peak = drawn(lines, first, offset, top);
    // Least squares of a + b·u + c·u², u from the top.
    double n = 0, su = 0, su2 = 0, su3 = 0, su4 = 0, sg = 0, sug = 0, su2g = 0;
    for (double u = -reach; u <= reach; u += kCrestStep) {
        const double g = drawn(lines, first, offset, top + u);
        if (g < peak - kFittedDb)
            continue;
        n += 1, su += u, su2 += u * u, su3 += u * u * u, su4 += u * u * u * u;
        sg += g, sug += u * g, su2g += u * u * g;
    }
    // Cramer's rule on the normal equations.
    const auto det3 = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double det = det3(n, su, su2, su, su2, su3, su2, su3, su4);
    if (n < 3 || !(std::abs(det) > 0))
        return top;
    const double b = det3(n, sg, su2, su, sug, su3, su2, su2g, su4) / det;
    const double c = det3(n, su, sg, su, su2, sug, su2, su3, su2g) / det;
    return c < 0 ? top - b / (2 * c) : top;
}

CrestForecast NeighbourCrest::beside(double brighter, double distance, double reach) const
{
    CrestForecast forecast;
    if (!m_beam.valid() || !(m_depth > 0) || !(m_spacing > 0) || !(distance > 0) || !(brighter > 0))
        return forecast;
    const double L = m_spacing, floorDb = -m_rangeDb;
    const auto pattern = [&](double across) { return m_beam.twoWay(m_depth, across / m_stretch); };
    std::vector<Lines> all;
    for (int place = 0; place < kLinePlaces; ++place)
        for (const double phase : {1.0, -1.0}) {
            Lines lines;
            lines.offset = L * place / kLinePlaces;
            lines.first = static_cast<int>(std::floor((-reach - 3 * L - lines.offset) / L));
            const int last = static_cast<int>(std::ceil((distance + 3 * L - lines.offset) / L));
            for (int k = lines.first; k <= last; ++k) {
                const double u = lines.offset + k * L;
                const double both = pattern(u) + phase * brighter * pattern(u - distance);
                lines.with.push_back(decibels(std::abs(both), floorDb));
                lines.alone.push_back(decibels(pattern(u), floorDb));
            }
            all.push_back(std::move(lines));
        }
    // Whether the neighbour's flank raises the crest short of half way,
    // and how deep the crest dips on the way, at each place and phase.
    std::vector<double> tops;
    double cut = std::numeric_limits<double>::infinity();
    for (const Lines& lines : all) {
        const auto with = [&](double s) { return drawn(lines.with, lines.first, lines.offset, s); };
        const auto alone = [&](double s) { return drawn(lines.alone, lines.first, lines.offset, s); };
        for (double s = 0; s < distance / 2; s += kCrestStep)
            if (with(s) - alone(s) >= kOwnTopDb) {
                cut = std::min(cut, s);
                break;
            }
        const double top = climb(with, -L, distance / 2);
        tops.push_back(top);
        double dipDb = 0, dip = top;
        if (top < distance / 2) {
            double low = with(top);
            for (double s = top; s < distance && with(s) <= with(top); s += kCrestStep)
                if (with(s) < low)
                    low = with(s), dip = s;
            dipDb = with(top) - low;
        }
        forecast.dipDb = std::min(forecast.dipDb, dipDb);
        forecast.dip = std::min(forecast.dip, std::max(dip, 0.0));
    }
    forecast.beside = cut < distance / 2;
    if (!forecast.beside)
        return forecast;
    // The fit keeps to the search, which stops short of the dip: the
    // flank within it still tilts the crest.
    const double fit = std::min(reach, forecast.dip);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Lines& lines = all[i];
        const auto alone = [&](double s) { return drawn(lines.alone, lines.first, lines.offset, s); };
        const double own = fittedTop(lines.alone, lines.first, lines.offset, climb(alone, -L, L), fit);
        const double moved = fittedTop(lines.with, lines.first, lines.offset, tops[i], fit);
        forecast.pull = std::max(forecast.pull, std::abs(moved - own));
    }
    forecast.brighterDb = 20 * std::log10(brighter);
    forecast.distance = distance;
    return forecast;
}

CrestForecast brighterNeighbourCrest(const BeamWidth& beam, const ProbeGeometry& probe,
                                     const simulators::PciSimulatedPhantom::Point& point,
                                     const std::vector<simulators::PciSimulatedPhantom::Point>& all,
                                     double beamWidth, double reach, double rangeDb)
{
    CrestForecast worst;
    const BeamPlace place = probe.place(point.x, point.z);
    if (point.amplitude == 0 || !beam.valid() || !(beam.at(place.along) > 0))
        return worst;
    const NeighbourCrest crest(beam, place.along, probe.lineSpacing(place.along), beamWidth / beam.at(place.along),
                               rangeDb);
    for (const auto& other : all) {
        const double dx = other.x - point.x, dz = other.z - point.z, distance = std::hypot(dx, dz);
        const double across = dx * place.dirZ - dz * place.dirX, along = dx * place.dirX + dz * place.dirZ;
        const double brighterDb = 20 * std::log10(std::abs(other.amplitude / point.amplitude));
        if (!(distance > 0) || distance > kSkirtReach || std::abs(across) <= std::abs(along) ||
            brighterDb < kBesideFromDb || brighterDb >= kBrighterNeighbourDb)
            continue;
        const CrestForecast beside = crest.beside(std::abs(other.amplitude / point.amplitude), distance, reach);
        if (!beside.beside)
            continue;
        const bool shallower = !worst.beside || beside.dipDb < worst.dipDb;
        worst.pull = std::max(worst.pull, beside.pull);
        worst.dip = std::min(worst.dip, beside.dip);
        if (shallower) {
            worst.dipDb = beside.dipDb;
            worst.brighterDb = beside.brighterDb;
            worst.distance = beside.distance;
        }
        worst.beside = true;
    }
    return worst;
}

} // namespace lumbo_image
