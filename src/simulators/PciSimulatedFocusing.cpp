#include "simulators/PciSimulatedFocusing.h"

namespace simulators {

namespace {

constexpr double kTransmitTicksPerUs = 80; // 12.5 ns firing delays
constexpr double kReceiveTicksPerUs = 40;  // 25 ns receive delays
constexpr double kRoundTripTick = 25e-3;   // µs of round trip per unit of depth

// The delays of a row, once the part that only follows the elements' own
// depth is taken out, lie on a parabola across the row: its curvature
// tells the range they focus at, its slope on the axis where they point.
struct Parabola {
    bool valid = false;
    double slope = 0;     // delay per µm at across 0
    double curvature = 0; // delay per µm²
};

// The first n of each.
Parabola fit(const double* across, const double* delay, const double* weight, size_t n)
{
    double s0 = 0, mean = 0;
    for (size_t i = 0; i < n; ++i) {
        s0 += weight[i];
        mean += weight[i] * across[i];
    }
    if (n < 3 || s0 <= 0)
        return {};
    mean /= s0;
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0, t0 = 0, t1 = 0, t2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = across[i] - mean, w = weight[i], x2 = x * x;
        s1 += w * x;
        s2 += w * x2;
        s3 += w * x2 * x;
        s4 += w * x2 * x2;
        t0 += w * delay[i];
        t1 += w * x * delay[i];
        t2 += w * x2 * delay[i];
    }
    // The normal equations of a, b, c in a + b x + c x², by Cramer's rule.
    const auto det = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double d = det(s0, s1, s2, s1, s2, s3, s2, s3, s4);
    if (std::abs(d) <= 1e-12 * std::abs(s0 * s2 * s4))
        return {};
    const double b = det(s0, t0, s2, s1, t1, s3, s2, t2, s4) / d;
    const double c = det(s0, s1, t0, s1, s2, t1, s2, s3, t2) / d;
    return {true, b - 2 * c * mean, c};
}

// A beam widened this much beyond its focal width has lost its side lobes:
// only its main lobe spreads on.
constexpr double kSideLobesGone = 1.5;

} // namespace

PciSimulatedFocusing::Spread PciSimulatedFocusing::spread(const PciSimulatedAperture& row, double range,
                                                          double curvature) const
{
    // The full width at half maximum: the focal width where in focus, the
    // row's shadow far from it.
    const double focal = 2 * row.halfWidth() * medium_.wavelength * range;
    const double shadow = row.width() * (1 - range * curvature);
    const double width = std::sqrt(focal * focal + shadow * shadow);
    const double scale = 2 * row.halfWidth() / width;
    const double lobes = width < kSideLobesGone * focal ? row.reach() : row.mainLobe();
    return {static_cast<float>(scale), static_cast<float>(lobes / scale)};
}

PciSimulatedFocusing::PciSimulatedFocusing(const std::vector<Transmitter>& transmit,
                                           const std::vector<Receiver>& receive, Medium medium, double nearest,
                                           double farthest, const Patterns& patterns)
    : medium_(medium), nearest_(nearest)
{
    std::vector<double> across, delay, weight;
    for (const Transmitter& t : transmit) {
        across.push_back(t.across);
        // Firing later by the time sound takes over the element's own depth.
        delay.push_back(t.delay - t.along * kTransmitTicksPerUs / medium.sound);
        weight.push_back(1.0);
    }
    transmit_ = patterns(across, weight);
    // Delays that fall off as across² / (2 F c) converge at F.
    const Parabola parabola = fit(across.data(), delay.data(), weight.data(), across.size());
    transmitCurvature_ = parabola.valid ? -2 * parabola.curvature * medium.sound / kTransmitTicksPerUs : 0.0;

    const auto count = static_cast<size_t>(std::max(0.0, std::ceil((farthest - nearest) / kStep))) + 1;
    depths_.reserve(count);
    Row row(receive.size());
    for (size_t i = 0; i < count; ++i) {
        const double along = std::max(nearest + static_cast<double>(i) * kStep, kStep / 2);
        Depth d = receiveAt(along, receive, patterns, row);
        const Spread t = spread(*transmit_, along, transmitCurvature_);
        d.transmitScale = t.scale;
        d.transmitReach = t.reach;
        if (d.receive)
            reach_ = std::max(reach_, static_cast<double>(std::min(d.transmitReach, d.receiveReach + std::abs(d.receiveShift))));
        depths_.push_back(d);
    }
    last_ = static_cast<double>(depths_.size() - 1);
}

PciSimulatedFocusing::Row::Row(size_t channels) : across(channels), delay(channels), weight(channels) {}

PciSimulatedFocusing::Depth PciSimulatedFocusing::receiveAt(double along, const std::vector<Receiver>& receive,
                                                           const Patterns& patterns, Row& row)
{
    const double depth = along / (medium_.sound * kRoundTripTick / 2);
    size_t n = 0;
    double sum = 0, squares = 0;
    for (const Receiver& r : receive) {
        if (r.channel.weight == 0 || r.channel.startDepth > depth)
            continue;
        row.across[n] = r.across;
        row.delay[n] = r.channel.delayAt(depth) - r.along * kReceiveTicksPerUs / medium_.sound;
        row.weight[n] = r.channel.weight;
        sum += r.channel.weight;
        squares += double(r.channel.weight) * r.channel.weight;
        ++n;
    }
    Depth d;
    if (n == 0)
        return d;
    d.noiseShare = static_cast<float>(std::sqrt(squares) / sum);
    // The channels only join as the depth grows: a row seen at the depth
    // before serves again while none has joined.
    if (held_.empty() || heldCount_ != n) {
        const auto first = [n](const std::vector<double>& v) {
            return std::vector<double>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
        };
        held_.push_back(patterns(first(row.across), first(row.weight)));
        heldCount_ = n;
    }
    d.receive = held_.back().get();
    const Parabola parabola = fit(row.across.data(), row.delay.data(), row.weight.data(), n);
    // Too few channels to tell a focus act as one in focus, pointing ahead.
    const double curvature =
        parabola.valid ? -2 * parabola.curvature * medium_.sound / kReceiveTicksPerUs : 1 / along;
    const double slope = parabola.valid ? parabola.slope : 0.0;
    const Spread r = spread(*d.receive, along, curvature);
    d.receiveScale = r.scale;
    d.receiveReach = r.reach;
    d.receiveShift = static_cast<float>(slope * along * medium_.sound / kReceiveTicksPerUs);
    return d;
}

} // namespace simulators
