#include "imgchain/AudioDirectionFilter.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct FilterClass
{
    int period;
    int taps;
    std::vector<double> hI;
    std::vector<double> hQ;
};

double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// Ideal Hilbert transformer (2 / (pi d) at odd distances d) under a Kaiser
// window; beta 3.5 keeps the band edges' ripple small enough for a 20 dB
// channel separation from 11 taps up and the centre neighbours between 0.598
// (11 taps) and 0.6364 (121 taps).
std::vector<double> hilbert(int taps)
{
    constexpr double beta = 3.5;
    const int M = (taps - 1) / 2;
    std::vector<double> h(std::size_t(taps), 0.0);
    for (int d = 1; d <= M; d += 2) {
        const double r = double(d) / M;
        const double w = besselI0(beta * std::sqrt(1.0 - r * r)) / besselI0(beta);
        const double v = 2.0 / (std::numbers::pi * d) * w;
        h[std::size_t(M + d)] = v;
        h[std::size_t(M - d)] = -v;
    }
    return h;
}

std::vector<double> delay(int taps)
{
    std::vector<double> h(std::size_t(taps), 0.0);
    h[std::size_t((taps - 1) / 2)] = 1.0;
    return h;
}

std::vector<double> mirrored(const std::vector<double>& lowerHalf, double centre, double sign)
{
    std::vector<double> h(lowerHalf);
    h.push_back(centre);
    for (auto it = lowerHalf.rbegin(); it != lowerHalf.rend(); ++it)
        h.push_back(sign * *it);
    return h;
}

// The shortest periods keep the measured pair: a Hilbert transformer and a
// Q filter that trims the low band to match it.
FilterClass classZero()
{
    const std::vector<double> iHalf = {-0.0249, 0, -0.0335, 0, -0.0446, 0, -0.0597, 0,
                                       -0.0823, 0, -0.1211, 0, -0.2084, 0, -0.6354};
    const std::vector<double> qHalf = {0, -0.0350, 0, -0.0363, 0, -0.0374, 0, -0.0383,
                                       0, -0.0391, 0, -0.0396, 0, -0.0399, 0};
    return {0, 31, mirrored(iHalf, 0.0, -1.0), mirrored(qHalf, 0.96, 1.0)};
}

FilterClass classFourHundred()
{
    const std::vector<double> iHalf = {-0.05469, -0.00001224, -0.1573, -0.00008358, -0.6166};
    return {400, 11, mirrored(iHalf, 0.0, -1.0), delay(11)};
}

FilterClass designed(int period, int taps)
{
    return {period, taps, hilbert(taps), delay(taps)};
}

const std::vector<FilterClass>& classes()
{
    static const std::vector<FilterClass> table = {
        classZero(),          designed(40, 121),  designed(80, 69),  designed(90, 57),  designed(100, 53),
        designed(150, 35),    designed(160, 31),  designed(200, 23), designed(250, 21), designed(300, 17),
        classFourHundred(),   designed(600, 11),  designed(800, 11),
    };
    return table;
}

// Index into classes() by the lower period limits of the classes.
int classIndex(int prp)
{
    static const int lowerLimits[] = {30, 60, 85, 95, 125, 155, 180, 225, 275, 350, 500, 700};
    int index = 0;
    for (int limit : lowerLimits)
        if (prp >= limit)
            ++index;
    return index;
}

} // namespace

AudioDirectionFilter::AudioDirectionFilter()
{
    design(0);
}

void AudioDirectionFilter::design(int prp)
{
    const FilterClass& c = classes()[std::size_t(classIndex(prp))];
    if (c.period != m_designPeriod)
        reset();
    m_designPeriod = c.period;
    m_taps = c.taps;
    m_hI = c.hI.data();
    m_hQ = c.hQ.data();
}

void AudioDirectionFilter::reset()
{
    for (int k = 0; k < kMaxTaps; ++k)
        m_stateI[k] = m_stateQ[k] = 0.0;
}

namespace {
// One step of a transposed-form FIR; the state holds taps - 1 values.
double firStep(double x, const double* h, int taps, double* s)
{
    const double y = h[0] * x + s[0];
    for (int k = 0; k < taps - 2; ++k)
        s[k] = h[k + 1] * x + s[k + 1];
    s[taps - 2] = h[taps - 1] * x;
    return y;
}
} // namespace

void AudioDirectionFilter::step(const double* in, double* out)
{
    out[0] = firStep(in[0], m_hI, m_taps, m_stateI);
    out[1] = firStep(in[1], m_hQ, m_taps, m_stateQ);
}
