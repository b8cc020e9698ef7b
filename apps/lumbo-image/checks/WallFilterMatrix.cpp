/*
 * Designs a Chebyshev high-pass in the constructor and turns its run over a short ensemble of N
 * pulses into one N × N matrix, which the const queries then only read. The design gives the
 * coefficients m_b and m_a; from them come a state-space model, its outputs from an initial state
 * and from rest, and the projection that removes what an initial state can account for.
 * correlation() and power() send a unit echo through the matrix by filtered(), while
 * noiseCorrelation() needs the matrix's rows alone. An empty m_matrix marks a design refused or
 * failed, so these three ask valid() first.
 */
#include "lumbo-image/checks/WallFilterMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace lumbo_image {

namespace {

constexpr double kRippleDb = 2;

// Multiplies two polynomials given as coefficient lists: {1, -1} by {1, -2, 1} gives {1, -3, 3,
// -1}. Neither may be empty, since the size is the sum of both less one.
std::vector<double> times(const std::vector<double>& p, const std::vector<double>& q)
{
    std::vector<double> out(p.size() + q.size() - 1, 0.0);
    for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t j = 0; j < q.size(); ++j)
            out[i + j] += p[i] * q[j];
    return out;
}

// The response's power at ω (radians a pulse).
double responsePower(const std::vector<double>& b, const std::vector<double>& a, double w)
{
    std::complex<double> top = 0, bottom = 0;
    // One index runs over both lists, so `a` must be as long as `b`; the constructor keeps them so
    // by giving each a factor of the same degree at every step.
    for (std::size_t j = 0; j < b.size(); ++j) {
        top += b[j] * std::polar(1.0, -w * static_cast<double>(j));
        bottom += a[j] * std::polar(1.0, -w * static_cast<double>(j));
    }
    return std::norm(top) / std::norm(bottom);
}

// A small dense matrix, row after row.
struct Grid {
    int rows = 0, cols = 0;
    std::vector<double> values;

    Grid(int r, int c) : rows(r), cols(c), values(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), 0.0) {}
    double& operator()(int r, int c) { return values[static_cast<std::size_t>(r * cols + c)]; }
    double operator()(int r, int c) const { return values[static_cast<std::size_t>(r * cols + c)]; }
};

// The columns of `p` must equal the rows of `q`; nothing checks it.
Grid product(const Grid& p, const Grid& q)
{
    Grid out(p.rows, q.cols);
    for (int r = 0; r < p.rows; ++r)
        for (int k = 0; k < p.cols; ++k)
            for (int c = 0; c < q.cols; ++c)
                out(r, c) += p(r, k) * q(k, c);
    return out;
}

Grid transposed(const Grid& m)
{
    Grid out(m.cols, m.rows);
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols; ++c)
            out(c, r) = m(r, c);
    return out;
}

// The inverse of the small square matrix `m`, by elimination with partial
// pivoting; none (0 × 0) where it is singular.
Grid inverse(Grid m)
{
    const int n = m.rows;
    Grid out(n, n);
    for (int i = 0; i < n; ++i)
        out(i, i) = 1;
    // Each column is cleared above the pivot as well as below it, so `m` ends as the identity and
    // `out` as the inverse, with no back substitution.
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(m(r, c)) > std::abs(m(pivot, c)))
                pivot = r;
        if (std::abs(m(pivot, c)) < 1e-300)
            return Grid(0, 0);
        for (int k = 0; k < n; ++k) {
            std::swap(m(c, k), m(pivot, k));
            std::swap(out(c, k), out(pivot, k));
        }
        // Copied out first: the loop overwrites m(c, c) at k = c and would divide the rest of the
        // row by 1. The factor `f` below is copied for the same reason.
        const double v = m(c, c);
        for (int k = 0; k < n; ++k) {
            m(c, k) /= v;
            out(c, k) /= v;
        }
        for (int r = 0; r < n; ++r) {
            if (r == c)
                continue;
            const double f = m(r, c);
            for (int k = 0; k < n; ++k) {
                m(r, k) -= f * m(c, k);
                out(r, k) -= f * out(c, k);
            }
        }
    }
    return out;
}

} // namespace

WallFilterMatrix::WallFilterMatrix(double cutoff, int order, double pulseRate, int ensemble)
    : m_pulseRate(pulseRate), m_ensemble(ensemble)
{
    const int n = order;
    // Written as !(x > 0) so that a NaN is refused too. With no more pulses than the order, the
    // initial state alone could account for the whole output and the projection would leave
    // nothing.
    if (!(cutoff > 0) || !(pulseRate > 0) || cutoff >= pulseRate / 2 || n < 1 || ensemble <= n)
        return;
    // The low-pass prototype's cut-off lies as far under half the pulse
    // rate as the high-pass's over none, prewarped.
    const double o = std::tan(std::numbers::pi * (pulseRate / 2 - cutoff) / pulseRate);
    // 2 dB gives √(10^0.2 − 1) ≈ 0.765. The next lines then make sh and ch the hyperbolic sine and
    // cosine of asinh(1/ε)/n, which set the half axes of the ellipse the poles lie on.
    const double epsilon = std::sqrt(std::pow(10.0, 0.1 * kRippleDb) - 1);
    const double d = 1 / epsilon;
    const double e = std::pow(std::sqrt(d * d + 1) + d, 1.0 / n);
    const double sh = (e - 1 / e) / 2, ch = (e + 1 / e) / 2;
    // Every zero at none (+1); each pole's real part turned over.
    m_b = {1.0};
    m_a = {1.0};
    if (n % 2) {
        // The bilinear transform takes the real pole s = −o·sh to 2/(1 + o·sh) − 1; the minus in
        // front turns low-pass into high-pass.
        const double pole = -(2 / (1 + o * sh) - 1);
        m_b = times(m_b, {1.0, -1.0});
        m_a = times(m_a, {1.0, -pole});
    }
    for (int k = 0; k < n / 2; ++k) {
        // These angles lie in the second quadrant (3π/4 for n = 2), so each k gives one stable
        // pole, and its conjugate comes in with the real quadratic factor below.
        const double theta = (2.0 * k + n + 1) * std::numbers::pi / (2.0 * n);
        const double l = 1 - o * sh * std::cos(theta), j = o * ch * std::sin(theta);
        const double re = -(2 * l / (l * l + j * j) - 1), im = 2 * j / (l * l + j * j);
        m_b = times(m_b, {1.0, -2.0, 1.0});
        m_a = times(m_a, {1.0, -2 * re, re * re + im * im});
    }
    // Its peak gain over the designer's grid made none (0 dB).
    double most = -100;
    for (int i = 0; i <= 250; ++i) {
        // The ends stand just inside 0 and π: at 0 itself the zeros make the power 0 and its
        // logarithm minus infinity.
        const double w = i == 0 ? 0.000314159257 : i == 250 ? 3.14127844219 : i * std::numbers::pi / 250;
        most = std::max(most, 10 * std::log10(responsePower(m_b, m_a, w)));
    }
    // Only the numerator is scaled, which leaves the poles and a0 = 1 as they are; 0.05 turns
    // decibels into an amplitude factor.
    for (double& c : m_b)
        c *= std::pow(10.0, -0.05 * most);

    // The state-space model (controller form) and, over the ensemble, the
    // outputs its initial state gives (B, N × n) and its input gives from
    // rest (C, the impulse response's lower-triangular Toeplitz matrix).
    const int count = ensemble;
    Grid f(n, n), g(1, n), q(n, 1);
    for (int i = 0; i + 1 < n; ++i)
        f(i, i + 1) = 1;
    for (int j = 0; j < n; ++j) {
        const auto back = static_cast<std::size_t>(n - j);
        // The last row holds the denominator from a_n down to a_1; m_b[0] is the direct path, so
        // its share is taken out of `g`.
        f(n - 1, j) = -m_a[back];
        g(0, j) = m_b[back] - m_a[back] * m_b[0];
    }
    q(n - 1, 0) = 1;
    Grid b(count, n), row = g, state = q;
    std::vector<double> impulse{m_b[0]};
    for (int k = 0; k < count; ++k) {
        for (int j = 0; j < n; ++j)
            b(k, j) = row(0, j);
        row = product(row, f);
        // At step k `row` is g·fᵏ and `state` is fᵏ·q, so the impulse response's entry k + 1 is
        // g·fᵏ·q; the guard stops it at `count` entries.
        if (k + 1 < count) {
            impulse.push_back(product(g, state)(0, 0));
            state = product(f, state);
        }
    }
    // (I − B (BᵀB)⁻¹ Bᵀ) C: the output of the initial state that leaves
    // the least of it.
    const Grid bt = transposed(b);
    const Grid inv = inverse(product(bt, b));
    // m_matrix stays empty here, so valid() is false although the coefficients are already set.
    if (inv.rows == 0)
        return;
    Grid projection = product(product(b, inv), bt);
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < count; ++c)
            projection(r, c) = (r == c ? 1.0 : 0.0) - projection(r, c);
    Grid c(count, count);
    for (int r = 0; r < count; ++r)
        for (int k = 0; k <= r; ++k)
            c(r, k) = impulse[static_cast<std::size_t>(r - k)];
    m_matrix = product(projection, c).values;
}

std::vector<std::complex<double>> WallFilterMatrix::filtered(double shift) const
{
    // Needs a filled matrix, as it indexes without a check; both callers ask valid() first.
    const int count = m_ensemble;
    std::vector<std::complex<double>> out(static_cast<std::size_t>(count), 0.0);
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < count; ++c)
            out[static_cast<std::size_t>(r)] += m_matrix[static_cast<std::size_t>(r * count + c)] *
                                                std::polar(1.0, 2 * std::numbers::pi * shift * c / m_pulseRate);
    return out;
}

std::complex<double> WallFilterMatrix::correlation(double shift) const
{
    // Without a filter the unit echo only turns by its shift: a quarter of the pulse rate gives
    // 90° a pulse. A pulse rate not above 0 is replaced by 1 to keep the division defined.
    if (!valid())
        return std::polar(1.0, 2 * std::numbers::pi * shift / (m_pulseRate > 0 ? m_pulseRate : 1.0));
    const std::vector<std::complex<double>> y = filtered(shift);
    std::complex<double> sum = 0;
    for (std::size_t k = 0; k + 1 < y.size(); ++k)
        sum += std::conj(y[k]) * y[k + 1];
    // At least one pair exists, since a valid matrix has more pulses than an order of 1 or more.
    // power() divides by the same count, so the two can be compared.
    return sum / static_cast<double>(y.size() - 1);
}

double WallFilterMatrix::power(double shift) const
{
    if (!valid())
        return 1;
    const std::vector<std::complex<double>> y = filtered(shift);
    double sum = 0;
    for (std::size_t k = 0; k + 1 < y.size(); ++k)
        sum += std::norm(y[k]);
    return sum / static_cast<double>(y.size() - 1);
}

double WallFilterMatrix::noiseCorrelation() const
{
    // Unfiltered white noise has no correlation from one pulse to the next.
    if (!valid())
        return 0;
    const int count = m_ensemble;
    double sum = 0;
    // For white input of unit power, the expected product of outputs k and k + 1 is the dot
    // product of their matrix rows, so no noise needs to be drawn.
    for (int k = 0; k + 1 < count; ++k)
        for (int c = 0; c < count; ++c)
            sum += m_matrix[static_cast<std::size_t>(k * count + c)] *
                   m_matrix[static_cast<std::size_t>((k + 1) * count + c)];
    return sum / (count - 1);
}

} // namespace lumbo_image
