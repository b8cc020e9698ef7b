#include "lumbo-image/checks/MotionFit.h"

#include <algorithm>

namespace lumbo_image {

SineFit fitAtPeriod(const std::vector<double>& values, double period)
{
    SineFit fit;
    const std::size_t n = values.size();
    std::size_t used = 0;
    for (const double value : values)
        used += std::isfinite(value) ? 1 : 0;
    if (used < 4 || period <= 0)
        return fit;
    // Normal equations of the three unknowns.
    double m[3][4] = {};
    const double omega = 2 * std::numbers::pi / period;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(values[i]))
            continue;
        const double basis[3] = {1.0, std::sin(omega * i), std::cos(omega * i)};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
            m[r][3] += basis[r] * values[i];
        }
    }
    for (int p = 0; p < 3; ++p) {
        if (std::abs(m[p][p]) < 1e-12)
            return fit;
        for (int r = 0; r < 3; ++r) {
            if (r == p)
                continue;
            const double f = m[r][p] / m[p][p];
            for (int c = p; c < 4; ++c)
                m[r][c] -= f * m[p][c];
        }
    }
    const double mean = m[0][3] / m[0][0], a = m[1][3] / m[1][1], b = m[2][3] / m[2][2];
    double squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(values[i]))
            continue;
        const double e = values[i] - (mean + a * std::sin(omega * i) + b * std::cos(omega * i));
        squares += e * e;
    }
    fit.period = period;
    fit.amplitude = std::hypot(a, b);
    fit.mean = mean;
    fit.residual = std::sqrt(squares / static_cast<double>(used));
    fit.valid = true;
    return fit;
}

SineFit fitSine(const std::vector<double>& values, double shortest, double longest)
{
    SineFit best;
    for (double period = shortest; period <= longest; period *= 1.001) {
        const SineFit fit = fitAtPeriod(values, period);
        if (fit.valid && (!best.valid || fit.residual < best.residual))
            best = fit;
    }
    if (!best.valid)
        return best;
    for (double step = best.period * 5e-4; step > best.period * 1e-6; step /= 2) {
        for (const double period : {best.period - step, best.period + step}) {
            const SineFit fit = fitAtPeriod(values, period);
            if (fit.valid && fit.residual < best.residual)
                best = fit;
        }
    }
    return best;
}

SineFit fitAbout(const std::vector<double>& values, double expected)
{
    return fitSine(values, std::max(4.0, 0.25 * expected),
                   std::min(3.0 * expected, 0.9 * static_cast<double>(values.size())));
}

} // namespace lumbo_image
