/*
 * Holds the numeric routines of Doppler processing: window and filter design, filtering of I/Q
 * lines and streams, demodulation of RF into I/Q, smoothing of byte data and small integer and
 * matrix helpers. FIR design multiplies a window by a sinc, and the band-pass form convolves a
 * low-pass with a high-pass. IIR design places poles and zeros first, expands them into
 * polynomials and then scales the peak gain. The line filters start afresh on each call, while the
 * stream filters take one I/Q pair at a time and carry state between calls. Unusable arguments
 * make the filters return with the output untouched.
 */
#include "imgchain/DopplerProcessor.h"

#include "imgchain/StoredHighPassTable.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Working memory of the per-line filters: on the stack for the sizes the
// processors use, so that filtering a line never reaches the allocator; a
// larger request falls back to the heap once per call.
template <typename T, std::size_t Inline>
class Scratch
{
public:
    explicit Scratch(std::size_t n)
    {
        if (n > Inline)
            m_heap.resize(n);
        m_data = n > Inline ? m_heap.data() : m_inline.data();
        // The filters rely on these zeros as their start state.
        std::fill(m_data, m_data + n, T{});
    }
    T* data() { return m_data; }
    T& operator[](std::size_t i) { return m_data[i]; }

private:
    std::array<T, Inline> m_inline;
    std::vector<T> m_heap;
    // Points into this same object when the inline array is used, so a copied Scratch would still
    // refer to the storage of the original.
    T* m_data;
};

template <typename T>
void calcWindow(T* values, int N, int type)
{
    if (!values || N < 1)
        return;
    // The formulas below divide by N - 1.
    if (N == 1) {
        values[0] = T(1);
        return;
    }
    // Symmetric, with both end points included: type 0 with N = 5 gives 0, 0.5, 1, 0.5, 0.
    for (int i = 0; i < N; ++i) {
        const double x = 2.0 * kPi * i / (N - 1);
        const double c1 = std::cos(x), c2 = std::cos(2 * x), c3 = std::cos(3 * x), c4 = std::cos(4 * x);
        double v = 1.0;
        switch (type) {
        case 0: v = 0.5 - 0.5 * c1; break;
        case 1: v = 0.54 - 0.46 * c1; break;
        case 2: v = 0.42 - 0.5 * c1 + 0.08 * c2; break;
        // The flat-top of the common analyser form; its fourth harmonic 0.028
        // belongs to the same coefficient set as the other four.
        case 3: v = 1.0 - 1.93 * c1 + 1.29 * c2 - 0.388 * c3 + 0.028 * c4; break;
        case 4: v = 0.35875 - 0.48829 * c1 + 0.14128 * c2 - 0.01168 * c3; break;
        case 5: v = 0.3635819 - 0.4891775 * c1 + 0.1365995 * c2 - 0.0106411 * c3; break;
        case 6: v = DopplerProcessor::MATH_sinc(2.0 * i / (N - 1) - 1.0); break;
        // An unknown type keeps v at 1, a rectangular window.
        default: break;
        }
        values[i] = T(v);
    }
}

// The 251 frequencies on which the gain routines look for the peak; the ends
// stay just inside 0 and pi.
double gridFrequency(int i)
{
    if (i == 0)
        return 0.000314159257;
    if (i == 250)
        return 3.14127844219;
    return i * kPi / 250.0;
}

double squaredMagnitude(const double* c, int count, double w)
{
    double re = 0.0, im = 0.0;
    for (int j = 0; j < count; ++j) {
        re += c[j] * std::cos(j * w);
        // The sign of the imaginary part does not matter, since it is squared.
        im += c[j] * std::sin(j * w);
    }
    return re * re + im * im;
}

// Peak level in dB of B/A (A null: of B alone) over the grid, from -100 up.
double peakLevelDb(const double* b, const double* a, int count)
{
    double peak = -100.0;
    for (int i = 0; i <= 250; ++i) {
        const double w = gridFrequency(i);
        double p = squaredMagnitude(b, count, w);
        if (a)
            p /= squaredMagnitude(a, count, w);
        // A response of zero gives minus infinity and leaves peak alone, as does a NaN, because
        // std::max keeps its first argument when the comparison is false.
        peak = std::max(peak, 10.0 / std::log(10.0) * std::log(p));
    }
    return peak;
}

template <typename T>
void firBlock(int count, const T* inI, const T* inQ, T* outI, T* outQ, const T* h, int taps)
{
    if (count <= 0 || taps <= 0 || !inI || !inQ || !outI || !outQ || !h)
        return;
    Scratch<T, 64> lineI(taps), lineQ(taps);
    for (int i = 0; i < count; ++i) {
        // Sample i of both inputs is read before output i is written, so filtering in place works.
        // The delay line starts at zero, so the first taps - 1 outputs are a run-in.
        lineI[0] = inI[i];
        lineQ[0] = inQ[i];
        T yI{}, yQ{};
        for (int k = 0; k < taps; ++k) {
            yI += h[k] * lineI[k];
            yQ += h[k] * lineQ[k];
        }
        outI[i] = yI;
        outQ[i] = yQ;
        // Shifts from the far end so that each value is moved before it is overwritten.
        for (int k = taps - 1; k > 0; --k) {
            lineI[k] = lineI[k - 1];
            lineQ[k] = lineQ[k - 1];
        }
    }
}

template <typename T>
void matrixPerform(int n, const T* inI, const T* inQ, T* outI, T* outQ, const T* m)
{
    if (n <= 0 || !inI || !inQ || !outI || !outQ || !m)
        return;
    // Each output row reads the whole input, so the outputs must not overlap the inputs. The
    // matrix is stored row by row.
    for (int i = 0; i < n; ++i) {
        T sI{}, sQ{};
        for (int k = 0; k < n; ++k) {
            sI += m[i * n + k] * inI[k];
            sQ += m[i * n + k] * inQ[k];
        }
        outI[i] = sI;
        outQ[i] = sQ;
    }
}

// One transposed direct-form II step over M coefficients with M - 1 states.
double iirStep(double x, const double* a, const double* b, int M, double* s)
{
    if (M < 2)
        return b[0] * x;
    // a[0] is not read, so the coefficients must be normalised to a[0] = 1. With M = 3 the states
    // become s0 = b1 x + s1 - a1 y and s1 = b2 x - a2 y; going upwards, each state takes its
    // neighbour's old value.
    const double y = b[0] * x + s[0];
    for (int k = 1; k < M - 1; ++k)
        s[k - 1] = b[k] * x + s[k] - a[k] * y;
    s[M - 2] = b[M - 1] * x - a[M - 1] * y;
    return y;
}

// Multiplies the polynomial in z^-1 held in p[0..degree] by (1 + c1 z^-1 + c2 z^-2).
void multiplyQuadratic(std::vector<double>& p, double c1, double c2)
{
    p.push_back(0.0);
    p.push_back(0.0);
    // Runs from the highest power down so that the lower coefficients are still the old ones.
    // Starting from {1}, c1 = -2 and c2 = 1 give {1, -2, 1}.
    for (std::size_t j = p.size() - 1; j >= 1; --j)
        p[j] += c1 * p[j - 1] + (j >= 2 ? c2 * p[j - 2] : 0.0);
}

// Multiplies by (1 + c1 z^-1) in the same downward order; a root r is passed as c1 = -r.
void multiplyLinear(std::vector<double>& p, double c1)
{
    p.push_back(0.0);
    for (std::size_t j = p.size() - 1; j >= 1; --j)
        p[j] += c1 * p[j - 1];
}

void logRefusal(const char* function, const wchar_t* what)
{
    kvzLogger::kvzLogHelper(__FILE__, function, __LINE__, kvzLogger::LOG_ERROR, 0)(L"%s", what);
}

int32_t truncToInt32(double v)
{
    // Written as a negation so that NaN also ends here; converting it, or a value out of range, to
    // an integer would be undefined.
    if (!(v > -2147483648.0))
        return std::numeric_limits<int32_t>::min();
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// Ascending; the windows sorted here are a handful of values.
template <typename T>
void insertionSort(T* data, int n)
{
    if (!data)
        return;
    for (int i = 1; i < n; ++i) {
        const T v = data[i];
        int j = i - 1;
        for (; j >= 0 && data[j] > v; --j)
            data[j + 1] = data[j];
        data[j + 1] = v;
    }
}

} // namespace

void DopplerProcessor::CalcWindow(float* values, int N, int type)
{
    calcWindow(values, N, type);
}

void DopplerProcessor::CalcWindow(double* values, int N, int type)
{
    calcWindow(values, N, type);
}

double DopplerProcessor::MATH_sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    return std::sin(kPi * x) / (kPi * x);
}

bool DopplerProcessor::FIR_GenerateCoefs(double fc, int order, double* coefs, int highpass)
{
    if (!coefs || order < 0)
        return false;
    // An odd order is raised by one to get a centre tap, so coefs needs room for order + 2 values
    // then: order 7 writes 9.
    if (MATH_odd(order))
        ++order;
    const int taps = order + 1;
    CalcWindow(coefs, taps, 0);
    double sum = 0.0;
    for (int i = 0; i < taps; ++i) {
        // fc is the cut-off as a fraction of the Nyquist frequency. The window already in coefs is
        // multiplied by the ideal low-pass response around the centre tap.
        coefs[i] *= fc * MATH_sinc((i - order / 2) * fc);
        sum += coefs[i];
    }
    // Dividing by the sum gives the low-pass a gain of 1 at zero frequency. The high-pass is its
    // spectral inversion: negated taps here, and a new centre tap below.
    for (int i = 0; i < taps; ++i)
        coefs[i] = highpass ? -coefs[i] / sum : coefs[i] / sum;
    if (highpass)
        coefs[order / 2] = 1.0 - fc;
    return true;
}

bool DopplerProcessor::FIR_GenerateCoefsBPF(double fcenter, double bandwidth, int order, double* coefs)
{
    // An odd order is refused rather than rounded up, because FIR_GenerateCoefs would then write
    // past the order + 1 values reserved below.
    if (!coefs || order < 0 || MATH_odd(order)) {
        logRefusal(__func__, L"band-pass FIR needs an even, non-negative order");
        return false;
    }
    const int taps = order + 1;
    std::vector<double> lowPass(taps), highPass(taps);
    // A centre of 0.5 and a bandwidth of 0.2 give a low-pass at 0.6 and a high-pass at 0.4;
    // passing both leaves the band between them.
    FIR_GenerateCoefs(fcenter + bandwidth / 2, order, lowPass.data(), 0);
    FIR_GenerateCoefs(fcenter - bandwidth / 2, order, highPass.data(), 1);
    Convolve(lowPass.data(), highPass.data(), coefs, taps);
    AdjustFilterGain(taps, coefs);
    return true;
}

void DopplerProcessor::Convolve(const double* p, const double* q, double* r, int n)
{
    if (!p || !q || !r || n <= 0)
        return;
    // Only the centre n samples of the 2n - 1 long product are kept.
    for (int k = 0; k < n; ++k) {
        // j is the position in the full product. p is read from its far end, which equals a plain
        // convolution for the symmetric filters passed here: with n = 3, r[0] is p[1] q[0] + p[2]
        // q[1]. r must not overlap p or q.
        const int j = k + (n - 1) / 2;
        double sum = 0.0;
        for (int m = std::max(0, j - n + 1); m <= std::min(j, n - 1); ++m)
            sum += p[m + n - 1 - j] * q[m];
        r[k] = sum;
    }
}

// Scales by the measured peak: a peak of 20 dB is multiplied by 10^-1.1 and ends at -2 dB.
void DopplerProcessor::AdjustFilterGain(int n, double* coefs)
{
    if (!coefs || n <= 0)
        return;
    // 0.055 rather than the 0.05 of a plain 0 dB peak: the band-pass FIRs keep
    // the scaling they have always had.
    const double scale = std::pow(10.0, -0.055 * peakLevelDb(coefs, nullptr, n));
    for (int j = 0; j < n; ++j)
        coefs[j] *= scale;
}

void DopplerProcessor::FIR_Perform(int count, const float* inI, const float* inQ, float* outI, float* outQ,
                                   const float* coefs, int taps)
{
    firBlock(count, inI, inQ, outI, outQ, coefs, taps);
}

void DopplerProcessor::FIR_Perform(int count, const double* inI, const double* inQ, double* outI,
                                   double* outQ, const double* coefs, int taps)
{
    firBlock(count, inI, inQ, outI, outQ, coefs, taps);
}

void DopplerProcessor::FIR_Perform(const double* x, double* y, int taps, const double* h, double* stateI,
                                   double* stateQ)
{
    if (!x || !y || !h || taps <= 0 || (taps > 1 && (!stateI || !stateQ)))
        return;
    // The states hold taps - 1 values per channel and carry the stream from call to call, so the
    // caller clears them to start a new one. y must not be x, because x[c] is read again after
    // y[c] is written.
    double* state[2] = {stateI, stateQ};
    for (int c = 0; c < 2; ++c) {
        double* s = state[c];
        if (taps == 1) {
            y[c] = h[0] * x[c];
            continue;
        }
        y[c] = h[0] * x[c] + s[0];
        for (int k = 0; k <= taps - 3; ++k)
            s[k] = h[k + 1] * x[c] + s[k + 1];
        s[taps - 2] = h[taps - 1] * x[c];
    }
}

bool DopplerProcessor::IIR_GenerateCoefs(int N, float* b, float* a, float fs, float fLow, float fHigh,
                                         float rippleDb, int type, int prototype)
{
    // Designed in double: the expanded polynomials of the higher orders lose
    // their poles' accuracy in single precision.
    if (!b || !a || N < 1)
        return false;
    std::vector<double> bd(N + 1), ad(N + 1);
    if (!IIR_GenerateCoefs(N, bd.data(), ad.data(), fs, fLow, fHigh, rippleDb, type, prototype))
        return false;
    for (int i = 0; i <= N; ++i) {
        b[i] = static_cast<float>(bd[i]);
        a[i] = static_cast<float>(ad[i]);
    }
    return true;
}

bool DopplerProcessor::IIR_GenerateCoefs(int N, double* b, double* a, double fs, double fLow, double fHigh,
                                         double rippleDb, int type, int prototype)
{
    if (!b || !a)
        return false;
    PoleZeros pz;
    if (!IIR_LocatePoleZeros(N, prototype, type, fLow, fHigh, fs / 2, rippleDb, fs, pz))
        return false;

    std::vector<double> num{1.0}, den{1.0};
    std::size_t first = 0;
    // For an odd order IIR_LocatePoleZeros puts the single real pole first, which leaves whole
    // pairs for the loop. Both polynomials keep a leading 1, so a[0] comes out as 1, as iirStep
    // needs.
    if (MATH_odd(N)) {
        multiplyLinear(num, -pz.zeros[0]);
        multiplyLinear(den, -pz.poles[0].real());
        first = 1;
    }
    for (std::size_t i = first; i + 1 < pz.poles.size(); i += 2) {
        // Low-pass zeros at -1 and -1 give 1 + 2 z^-1 + z^-2; a band-pass pair of 1 and -1 gives 1
        // - z^-2.
        const double t = pz.zeros[i], u = pz.zeros[i + 1];
        multiplyQuadratic(num, -(t + u), t * u);
        // A conjugate pair gives 2 re and re^2 + im^2; two real roots of a
        // band-pass section give their sum and product the same way.
        const std::complex<double> p = pz.poles[i], q = pz.poles[i + 1];
        multiplyQuadratic(den, -(p + q).real(), (p * q).real());
    }
    IIR_AdjustFilterGain(N, num.data(), den.data());
    std::copy(num.begin(), num.end(), b);
    std::copy(den.begin(), den.end(), a);
    return true;
}

bool DopplerProcessor::IIR_LocatePoleZeros(int N, int prototype, int type, double fLow, double fHigh,
                                           double nyquist, double rippleDb, double fs, PoleZeros& out)
{
    const bool bandPass = type == IIR_BANDPASS;
    const bool valid = N >= 1 && (prototype == IIR_BUTTERWORTH || prototype == IIR_CHEBYSHEV) &&
                       type >= IIR_LOWPASS && type <= IIR_BANDPASS && fs > 0 &&
                       (type == IIR_HIGHPASS || (fHigh > 0 && fHigh < nyquist)) &&
                       (type == IIR_LOWPASS || (fLow > 0 && fLow < nyquist)) &&
                       (!bandPass || (fLow < fHigh && !MATH_odd(N))) &&
                       (prototype == IIR_BUTTERWORTH || rippleDb > 0);
    if (!valid) {
        logRefusal(__func__, L"IIR design refused: order, kind, prototype, cut-offs or ripple out of range");
        return false;
    }

    // The band-pass transform turns each prototype pole into two, so the prototype has half the
    // order; this is why N must be even there.
    const int K = bandPass ? N / 2 : N;
    // A high-pass is designed as a low-pass at the mirrored frequency. With fs = 1000 and fLow =
    // 100 the prototype cuts at 400, and negating the real parts of its poles later brings the
    // edge to 100.
    const double fp = type == IIR_LOWPASS ? fHigh : type == IIR_HIGHPASS ? nyquist - fLow : fHigh - fLow;
    // The tangent compensates for the frequency warping of the bilinear transform.
    const double o = std::tan(kPi * fp / fs);

    double sh = 0.0, ch = 0.0;
    if (prototype == IIR_CHEBYSHEV) {
        // eps follows from the pass-band ripple; sh and ch are the semi-axes of the ellipse on
        // which the Chebyshev poles lie, relative to the cut-off.
        const double eps = std::sqrt(std::pow(10.0, 0.1 * rippleDb) - 1.0);
        const double D = 1.0 / eps;
        const double E = std::pow(std::sqrt(D * D + 1.0) + D, 1.0 / K);
        sh = (E - 1.0 / E) / 2.0;
        ch = (E + 1.0 / E) / 2.0;
    }

    // Prototype (low-pass) poles: the real one first, then one member of each
    // conjugate pair.
    std::vector<std::complex<double>> lowPass;
    if (MATH_odd(K))
        lowPass.emplace_back(prototype == IIR_BUTTERWORTH ? (1.0 - o) / (1.0 + o) : 2.0 / (1.0 + o * sh) - 1.0,
                             0.0);
    for (int k = 0; k < K / 2; ++k) {
        // These angles lie between 90 and 180 degrees, so the analogue poles are in the stable
        // left half-plane: K = 2 gives 135 degrees.
        const double theta = (2.0 * k + K + 1.0) * kPi / (2.0 * K);
        std::complex<double> pole;
        if (prototype == IIR_BUTTERWORTH) {
            // This is z = (1 + s) / (1 - s) for s on a circle of radius o, split into real and
            // imaginary part. The Chebyshev branch applies the same mapping in the form 2 / (1 -
            // s) - 1.
            const double F = 1.0 - 2.0 * o * std::cos(theta) + o * o;
            pole = {(1.0 - o * o) / F, 2.0 * o * std::sin(theta) / F};
        } else {
            const double L = 1.0 - o * sh * std::cos(theta);
            const double J = o * ch * std::sin(theta);
            const double R = L * L + J * J;
            pole = {2.0 * L / R - 1.0, 2.0 * J / R};
        }
        lowPass.push_back(pole);
    }

    out.poles.clear();
    out.zeros.clear();
    // Keeps conjugates next to each other, as IIR_GenerateCoefs multiplies neighbouring poles and
    // expects real coefficients.
    auto addPair = [&out](std::complex<double> p) {
        out.poles.emplace_back(p.real(), std::abs(p.imag()));
        out.poles.emplace_back(p.real(), -std::abs(p.imag()));
    };

    if (!bandPass) {
        const double sign = type == IIR_HIGHPASS ? -1.0 : 1.0;
        for (const auto& p : lowPass) {
            const std::complex<double> q(sign * p.real(), p.imag());
            if (p.imag() == 0.0)
                out.poles.push_back(q);
            else
                addPair(q);
        }
        // All zeros lie at the Nyquist frequency (-1) for a low-pass and at zero frequency (1) for
        // a high-pass.
        out.zeros.assign(N, type == IIR_HIGHPASS ? 1.0 : -1.0);
        return true;
    }

    // Places the pass band: the low-pass to band-pass substitution uses alpha as the cosine of its
    // centre frequency.
    const double alpha = std::cos(kPi * (fHigh + fLow) / fs) / std::cos(kPi * (fHigh - fLow) / fs);
    for (const auto& p : lowPass) {
        if (std::abs(p.imag()) < 0.0001) {
            // Real prototype pole: z^2 - alpha (1 + p) z + p = 0 has real
            // coefficients, so its roots are real or one conjugate pair.
            const double half = alpha * (1.0 + p.real()) / 2.0;
            const double disc = half * half - p.real();
            if (disc > 0) {
                out.poles.emplace_back(half + std::sqrt(disc), 0.0);
                out.poles.emplace_back(half - std::sqrt(disc), 0.0);
            } else {
                addPair({half, std::sqrt(-disc)});
            }
            continue;
        }
        // Complex prototype pole: two complex roots, each with its conjugate
        // coming from the prototype pole's conjugate.
        const std::complex<double> half = alpha * (1.0 + p) / 2.0;
        const std::complex<double> root = std::sqrt(half * half - p);
        addPair(half + root);
        addPair(half - root);
    }
    for (int i = 0; i < N / 2; ++i) {
        out.zeros.push_back(1.0);
        out.zeros.push_back(-1.0);
    }
    return true;
}

void DopplerProcessor::IIR_AdjustFilterGain(int N, double* b, const double* a)
{
    // Brings the peak found on the grid to 0 dB. Just b is scaled, so a[0] stays 1.
    const double scale = std::pow(10.0, -0.05 * peakLevelDb(b, a, N + 1));
    for (int j = 0; j <= N; ++j)
        b[j] *= scale;
}

bool DopplerProcessor::IIR_GenerateCoefs_Matlab(int order, float* a, float* b, float fc, bool enable)
{
    if (!enable || !a || !b || !(fc >= 0.0f))
        return false;
    // Turns fc into whole hundredths, capped before the conversion to int, then rounds down to an
    // even number of at least 2: 0.07 selects 6 and 0.01 selects 2. The test above also rejects
    // NaN.
    int d = static_cast<int>(std::min(100.0f * fc, 1000.0f));
    d -= d % 2;
    const imgchain::StoredHighPassRow* row = imgchain::storedHighPassRow(order, std::max(d, 2));
    if (!row)
        return false;
    std::copy(row->a, row->a + order + 1, a);
    std::copy(row->b, row->b + order + 1, b);
    return true;
}

void DopplerProcessor::IIR_Perform(int n, const double* inI, const double* inQ, double* outI, double* outQ,
                                   const double* a, const double* b, int coefCount)
{
    if (n <= 0 || coefCount <= 0 || !inI || !inQ || !outI || !outQ || !a || !b)
        return;
    double meanI = 0.0, meanQ = 0.0;
    for (int i = 0; i < n; ++i) {
        meanI += inI[i];
        meanQ += inQ[i];
    }
    meanI /= n;
    meanQ /= n;
    // The mean is removed first so that a constant offset does not hit the zero states as a step.
    // Each call is a block of its own, with nothing carried over.
    Scratch<double, 32> stateI(coefCount), stateQ(coefCount);
    for (int i = 0; i < n; ++i) {
        outI[i] = iirStep(inI[i] - meanI, a, b, coefCount, stateI.data());
        outQ[i] = iirStep(inQ[i] - meanQ, a, b, coefCount, stateQ.data());
    }
}

void DopplerProcessor::IIR_PerformMatrix(int n, const float* inI, const float* inQ, float* outI, float* outQ,
                                         const float* matrix)
{
    matrixPerform(n, inI, inQ, outI, outQ, matrix);
}

void DopplerProcessor::IIR_PerformMatrix(int n, const double* inI, const double* inQ, double* outI,
                                         double* outQ, const double* matrix)
{
    matrixPerform(n, inI, inQ, outI, outQ, matrix);
}

void DopplerProcessor::IIR_PerformPW(const double* x, double* y, const double* a, const double* b,
                                     int coefCount, double* stateI, double* stateQ, bool& first)
{
    if (!x || !y || !a || !b || coefCount <= 0 || !stateI || !stateQ)
        return;
    // Loads the states the filter would settle into if x had been constant with zero output, so a
    // high-pass starts without a transient. For b = {1, -2, 1} they are -x and x, and the first
    // output is x - x = 0. Each state array needs coefCount values, one more than iirStep uses.
    if (first) {
        double* state[2] = {stateI, stateQ};
        for (int c = 0; c < 2; ++c) {
            double tail = 0.0;
            state[c][coefCount - 1] = 0.0;
            for (int i = coefCount - 2; i >= 0; --i) {
                tail += b[i + 1];
                state[c][i] = x[c] * tail;
            }
        }
        first = false;
    }
    y[0] = iirStep(x[0], a, b, coefCount, stateI);
    y[1] = iirStep(x[1], a, b, coefCount, stateQ);
}

void DopplerProcessor::IQ_Generate(const short* rf, const double* tableI, const double* tableQ, double* I,
                                   double* Q, int n)
{
    if (!rf || !tableI || !tableQ || !I || !Q)
        return;
    double sI = 0.0, sQ = 0.0;
    for (int i = 0; i < n; ++i) {
        // Correlates the RF samples with the two reference tables; an n of 0 or below gives 0 for
        // both sums.
        sI += rf[i] * tableI[i];
        sQ += rf[i] * tableQ[i];
    }
    *I = sI;
    *Q = sQ;
}

void DopplerProcessor::IQ_Generate_MG(const short* rf, const double* tableI, const double* tableQ, double* I,
                                      double* Q, short available, int gates, int gateLength)
{
    if (!rf || !tableI || !tableQ || !I || !Q || gates <= 0 || gateLength <= 0)
        return;
    if (static_cast<long long>(available) < static_cast<long long>(gates) * gateLength)
        return;
    for (int g = 0; g < gates; ++g) {
        // The tables advance with the gate, so they must cover gates * gateLength entries: with a
        // length of 32, gate 2 uses samples and table entries 64 to 95.
        const int start = g * gateLength;
        IQ_Generate(rf + start, tableI + start, tableQ + start, &I[g], &Q[g], gateLength);
    }
}

void DopplerProcessor::IQ_PreFilter(const double* in, double* out)
{
    if (!in || !out)
        return;
    // Copied first, so in and out may be the same pair. The output is the difference from the
    // previous pair, which is kept in s_preFilterI and s_preFilterQ, so calls for different
    // signals must not be interleaved.
    const double i = in[0], q = in[1];
    out[0] = i - s_preFilterI;
    out[1] = q - s_preFilterQ;
    s_preFilterI = i;
    s_preFilterQ = q;
}

void DopplerProcessor::LinearRegressionFilter(int n, const double* inI, const double* inQ, double* outI,
                                              double* outQ)
{
    if (n <= 0 || !inI || !inQ || !outI || !outQ)
        return;
    // Sums for a least-squares line through each channel, with t counting from 1. The inputs 1, 2,
    // 4 give slope 1.5 and intercept -0.667, leaving 0.167, -0.333, 0.167. The sums are complete
    // before any output is written, so in-place use works.
    double st = 0.0, stt = 0.0, sI = 0.0, sQ = 0.0, sIt = 0.0, sQt = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = i + 1.0;
        st += t;
        stt += t * t;
        sI += inI[i];
        sQ += inQ[i];
        sIt += inI[i] * t;
        sQt += inQ[i] * t;
    }
    // A single sample has no slope; its line is the sample itself.
    const double det = n * stt - st * st;
    const double slopeI = det != 0.0 ? (n * sIt - st * sI) / det : 0.0;
    const double slopeQ = det != 0.0 ? (n * sQt - st * sQ) / det : 0.0;
    const double interceptI = (sI - slopeI * st) / n;
    const double interceptQ = (sQ - slopeQ * st) / n;
    for (int i = 0; i < n; ++i) {
        const double t = i + 1.0;
        outI[i] = inI[i] - (interceptI + slopeI * t);
        outQ[i] = inQ[i] - (interceptQ + slopeQ * t);
    }
}

void DopplerProcessor::MedianFilter1D(unsigned char* data, int length, int window)
{
    const int h = window / 2;
    if (!data || window < 2 || length - h - 2 < h)
        return;
    Scratch<unsigned char, 1024> copy(length);
    Scratch<unsigned char, 64> sorted(window);
    std::memcpy(copy.data(), data, length);
    // Medians come from the untouched copy, not from samples already filtered. With length 10 and
    // window 5, samples 2 to 6 are replaced and the others keep their values.
    for (int i = h; i <= length - h - 2; ++i) {
        std::memcpy(sorted.data(), copy.data() + i - h, window);
        sort(sorted.data(), window);
        // An even window has no middle value, so the two central ones are averaged, rounding down.
        data[i] = MATH_odd(window) ? sorted[h] : static_cast<unsigned char>((sorted[h - 1] + sorted[h]) / 2);
    }
}

void DopplerProcessor::MedianFilter2D(unsigned char* image, int rows, int columns, int window)
{
    if (!image || window <= 1 || rows <= 0 || columns <= 0)
        return;
    const int h = window / 2;
    const std::size_t size = static_cast<std::size_t>(rows) * columns;
    Scratch<unsigned char, 4096> copy(size);
    Scratch<unsigned char, 64> sorted(static_cast<std::size_t>(window) * window);
    std::memcpy(copy.data(), image, size);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            unsigned char& pixel = image[static_cast<std::size_t>(r) * columns + c];
            // Pixels whose window would reach outside the image are set to 0, unlike the
            // one-dimensional filter, which leaves its ends as they were.
            if (r < h || r >= rows - h || c < h || c >= columns - h) {
                pixel = 0;
                continue;
            }
            int k = 0;
            for (int dr = 0; dr < window; ++dr) {
                const unsigned char* src = copy.data() + static_cast<std::size_t>(r - h + dr) * columns + (c - h);
                for (int dc = 0; dc < window; ++dc)
                    sorted[k++] = src[dc];
            }
            sort(sorted.data(), k);
            // The middle of the sorted values for an odd window: index 4 of 9 for 3, index 12 of
            // 25 for 5.
            pixel = sorted[h * (window + 1)];
        }
    }
}

void DopplerProcessor::GaussianFilter1D(unsigned char* data, int length, double sigma)
{
    if (!data || !(sigma > 0) || length < 6)
        return;
    double g[5], sum = 0.0;
    for (int k = -2; k <= 2; ++k) {
        // A sigma of 1 gives the weights 0.135, 0.607, 1, 0.607, 0.135; dividing by their sum
        // keeps flat data at its level.
        g[k + 2] = std::exp(-(k * k) / (2.0 * sigma * sigma));
        sum += g[k + 2];
    }
    // The two inputs left of i are already overwritten; keep their originals.
    unsigned char before2 = data[0], before1 = data[1];
    // The first two and last three samples stay as they are; a length of 6 changes just sample 2.
    for (int i = 2; i <= length - 4; ++i) {
        const double acc = g[0] * before2 + g[1] * before1 + g[2] * data[i] + g[3] * data[i + 1] + g[4] * data[i + 2];
        before2 = before1;
        before1 = data[i];
        data[i] = static_cast<unsigned char>(acc / sum);
    }
}

void DopplerProcessor::sort(unsigned char* data, int n)
{
    insertionSort(data, n);
}

void DopplerProcessor::sortDouble(double* data, int n)
{
    insertionSort(data, n);
}

int DopplerProcessor::MATH_GetPower2(int n)
{
    if (n <= 0)
        return 0;
    int k = 0;
    // Counts doublings until p reaches n, the base-2 logarithm rounded up: 1 gives 0, 5 and 8 give
    // 3. The 64-bit p cannot overflow for large n.
    for (uint64_t p = 1; p < static_cast<uint64_t>(n) && k < 64; p <<= 1)
        ++k;
    return k;
}

bool DopplerProcessor::MATH_IsSignEqual(int a, int b)
{
    // Two zeros count as unequal, while a single zero matches either sign.
    if (a == 0 && b == 0)
        return false;
    return !((a > 0 && b < 0) || (a < 0 && b > 0));
}

void DopplerProcessor::MATH_matrix_mult(const double* A, int rowsA, int colsA, const double* B, int colsB,
                                        double* C, int shift)
{
    if (!A || !B || !C || rowsA <= 0 || colsA <= 0 || colsB <= 0)
        return;
    // Shifting a 32-bit value by a negative count or by 32 and more would be undefined.
    shift = std::clamp(shift, 0, 31);
    for (int i = 0; i < rowsA; ++i) {
        for (int j = 0; j < colsB; ++j) {
            // A 32-bit accumulator that wraps, as the fixed-point callers expect.
            uint32_t acc = 0;
            // Each product is truncated before it is added, so two products of 0.6 sum to 0, not
            // 1. C must not overlap A or B, which are read again for later elements.
            for (int k = 0; k < colsA; ++k)
                acc += static_cast<uint32_t>(truncToInt32(B[k * colsB + j] * A[i * colsA + k]));
            // Back to signed before shifting, so negative sums keep their sign and round
            // downwards: -5 shifted by 1 gives -3.
            C[i * colsB + j] = static_cast<int32_t>(acc) >> shift;
        }
    }
}
