/*
 * Recomputes the filter in doubles. The input is low-passed and reduced, its amplitudes are
 * measured in four directions and smoothed, and these become per-pixel weights that add
 * directional high-pass bands back onto a low-pass image; the result is enlarged, combined with
 * edge detail from the full-size input and rounded to bytes. Setting 10 picks one of two pipelines
 * built from the same functions, which differ in how they reduce the image, at what size they
 * compute weights and how they use some settings. Arrays of directions are ordered 0, 45, 90, 135
 * degrees.
 */
#include "adaptfilt/FloatReference.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "adaptfilt/ASRCoefficientSet.h"

namespace asrref {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Row-major and without row padding; new images start at zero, which `weights` relies on for the
// pixels it skips.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<double> v;
    Image(int width, int height) : w(width), h(height), v(static_cast<std::size_t>(width) * height) {}
    // Unchecked, for writing inside the image; reads that may cross an edge go through operator().
    double& at(int y, int x) { return v[static_cast<std::size_t>(y) * w + x]; }
    // Edge-replicated outside the image.
    double operator()(int y, int x) const
    {
        return v[static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
    }
};

// Writes to a new image, so `f` may read its source at any position without seeing results.
template <typename F>
Image generate(int w, int h, F f)
{
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.at(y, x) = f(y, x);
    return out;
}

// ---- Kernels ------------------------------------------------------------------

double gaussian(double freq2, double cutoff)
{
    // The cutoff is three sigmas out, where the response has dropped to exp(-4.5), about 0.011.
    const double sigma = cutoff / 3.0;
    return std::exp(-freq2 / (2.0 * sigma * sigma));
}

// Symmetric low-pass of 2n + 1 taps from a Gaussian response over i / n.
std::vector<double> lowPass(double cutoff, int length)
{
    // `length` must be odd and at least 3, or n would be 0 and the frequencies undefined.
    // Frequencies run from -pi to pi in steps of pi / n.
    const int n = (length - 1) / 2;
    std::vector<double> taps(static_cast<std::size_t>(length));
    for (int i = 0; i <= n; ++i) {
        double acc = 0.0;
        for (int j = -n; j <= n; ++j)
            acc += gaussian(double(j * j) * kPi * kPi / (n * n), cutoff) * std::cos(2.0 * kPi * j * i / length);
        // Negative lobes are applied with their magnitude.
        taps[n + i] = taps[n - i] = std::abs(acc / length);
    }
    return taps;
}

// Inverse DFT of (1 - Gaussian) x cos^2(theta - angle) over a centred 15 x 15 grid.
std::vector<double> highPass(double angle, double cutoff)
{
    constexpr int c = 15;
    constexpr int d = 7;
    std::vector<double> taps(c * c);
    for (int y = -d; y <= d; ++y) {
        for (int x = -d; x <= d; ++x) {
            double acc = 0.0;
            for (int fy = -d; fy <= d; ++fy) {
                for (int fx = -d; fx <= d; ++fx) {
                    // At zero frequency the angle has no meaning and the response is zero anyway.
                    // Without this term the taps sum to zero, so flat areas give no output.
                    if (fx == 0 && fy == 0)
                        continue;
                    const double wy = fy * kPi / d;
                    const double wx = fx * kPi / d;
                    const double cs = std::cos(std::atan2(double(fy), double(fx)) - angle);
                    const double value = (1.0 - gaussian(wx * wx + wy * wy, cutoff)) * cs * cs;
                    // The cosine alone is enough: opposite frequencies have the same response, so
                    // their sine parts cancel.
                    acc += value * std::cos(2.0 * kPi * (fy * y + fx * x) / c);
                }
            }
            taps[(y + d) * c + (x + d)] = acc / (c * c);
        }
    }
    return taps;
}

std::vector<double> tensorTaps(int sigma, int size)
{
    // These taps already sum to 1, and `sigma` has no effect for this size.
    if (size == 1)
        return {0.0404, 0.9192, 0.0404};
    std::vector<double> taps;
    double sum = 0.0;
    for (int k = -size; k <= size; ++k) {
        // The outermost tap is at x = sigma / 20. For sigma 10 that is 0.5, and its weight is
        // exp(-0.125), or 0.88 of the centre, so the kernel is almost flat; a larger sigma narrows
        // it.
        const double x = sigma / 10.0 * k / (2.0 * size);
        taps.push_back(std::exp(-0.5 * x * x));
        sum += taps.back();
    }
    for (double& t : taps)
        t /= sum;
    return taps;
}

// ---- Image operations -----------------------------------------------------------

Image separable(const Image& in, const std::vector<double>& taps)
{
    const int r = static_cast<int>(taps.size()) / 2;
    const Image across = generate(in.w, in.h, [&](int y, int x) {
        double acc = 0.0;
        for (int k = -r; k <= r; ++k)
            acc += taps[k + r] * in(y, x + k);
        return acc;
    });
    // Clamping rows of `across` gives the same result as padding the input first, because a
    // repeated row filters to the same values.
    return generate(in.w, in.h, [&](int y, int x) {
        double acc = 0.0;
        for (int k = -r; k <= r; ++k)
            acc += taps[k + r] * across(y + k, x);
        return acc;
    });
}

Image convolve2d(const Image& in, const std::vector<double>& k)
{
    return generate(in.w, in.h, [&](int y, int x) {
        double acc = 0.0;
        for (int i = -7; i <= 7; ++i)
            for (int j = -7; j <= 7; ++j)
                acc += k[(i + 7) * 15 + (j + 7)] * in(y + i, x + j);
        return acc;
    });
}

// `sy` and `sx` are source steps per output pixel: above 1 they reduce, below 1 they enlarge. A
// position of 22.5 in a 23-pixel row reads column 22 twice through the clamping.
Image bilinear(const Image& in, int w, int h, double sy, double sx)
{
    return generate(w, h, [&](int y, int x) {
        const double py = y * sy;
        const double px = x * sx;
        const int y0 = static_cast<int>(std::floor(py));
        const int x0 = static_cast<int>(std::floor(px));
        const double ay = py - y0;
        const double ax = px - x0;
        return in(y0, x0) * (1 - ax) * (1 - ay) + in(y0, x0 + 1) * ax * (1 - ay) +
               in(y0 + 1, x0) * (1 - ax) * ay + in(y0 + 1, x0 + 1) * ax * ay;
    });
}

Image average2x2(const Image& in)
{
    // Sizes round up, so with 5 columns the third output column averages column 4 with its own
    // repeat.
    return generate((in.w + 1) / 2, (in.h + 1) / 2, [&](int y, int x) {
        return (in(2 * y, 2 * x) + in(2 * y, 2 * x + 1) + in(2 * y + 1, 2 * x) +
                in(2 * y + 1, 2 * x + 1)) / 4.0;
    });
}

// ---- Directional amplitudes -------------------------------------------------------

double amplitude(double c, double d) { return std::sqrt(c * c + d * d) / 8388608.0; }

// 0 degrees (vertical = false) or 90 degrees.
Image axial(const Image& in, const ASRCoefficientSet& set, bool vertical)
{
    // Smooths along the structure first; the second step then analyses across it.
    const Image smooth = generate(in.w, in.h, [&](int y, int x) {
        double acc = 0.0;
        for (int k = -5; k <= 5; ++k)
            acc += set.smooth[k + 5] * (vertical ? in(y, x + k) : in(y + k, x));
        return acc / 256.0;
    });
    return generate(in.w, in.h, [&](int y, int x) {
        double c = 0.0;
        double d = 0.0;
        for (int k = -6; k <= 6; ++k) {
            const double v = vertical ? smooth(y + k, x) : smooth(y, x + k);
            c += set.even[k + 6] * v;
            d += set.odd[k + 6] * v;
        }
        return amplitude(c, d);
    });
}

// 45 degrees (rising smoothing, band down and to the right, odd kernel negated)
// or 135 degrees.
Image diagonal(const Image& in, const ASRCoefficientSet& set, bool rising)
{
    const int dir = rising ? 1 : -1;  // row step of the band per column step
    const Image smooth = generate(in.w, in.h, [&](int y, int x) {
        double acc = 0.0;
        for (int k = -5; k <= 5; ++k)
            acc += set.diagonal[k + 5] * in(y - dir * k, x + k);
        return acc / 512.0;
    });
    // `amplitude` squares d, so this sign does not change the result.
    const double oddSign = rising ? -1.0 : 1.0;
    return generate(in.w, in.h, [&](int y, int x) {
        double c = 0.0;
        double d = 0.0;
        for (int t = -6; t <= 6; ++t) {
            const double v = smooth(y + dir * t, x + t);
            c += set.diagonalTap(false, t) * v;
            d += oddSign * set.diagonalTap(true, t) * v;
        }
        for (int t = -6; t <= 5; ++t) {
            // Both pixels lie half a step further along the band: for t = 0 and dir = 1 they are
            // (y, x + 1) and (y + 1, x), on either side of the midpoint. They share one tap.
            const double v = smooth(y + dir * t, x + t + 1) + smooth(y + dir * (t + 1), x + t);
            c += set.halfwayTap(false, t) * v;
            d += oddSign * set.halfwayTap(true, t) * v;
        }
        return amplitude(c, d);
    });
}

// ---- Weighting ----------------------------------------------------------------------

struct Weights {
    Image c0, c45, c90, c135;  // real-valued, in units of 1
};

struct WeightParams {
    double lineStrength;
    double smoothLevel;
    double contrastOffset;
    double sigmaMP;
    double sigmaMM;
    bool fullNorm;
    bool noiseModel;
};

// Turns four amplitudes into a 2 x 2 tensor, remaps its eigenvalues to gains, and projects the
// tensor with those gains back onto the four directions. `t` and `lq` must have the same size.
Weights weights(const std::array<Image, 4>& t, const Image& lq, const WeightParams& p)
{
    const int w = t[0].w;
    const int h = t[0].h;
    Image jxx(w, h), jxy(w, h), jyy(w, h), l1(w, h), l2(w, h), m(w, h);
    double count = 0.0;
    double sum = 0.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double a0 = t[0](y, x), a45 = t[1](y, x), a90 = t[2](y, x), a135 = t[3](y, x);
            jxy.at(y, x) = (a45 - a135) / 2.0;
            // Equal amplitudes a give jxx = jyy = a and jxy = 0. A lone a0 = 100 gives jxx = 75
            // and jyy = -25, so e1 = 75, and e2 = -25 is cut to 0.
            jxx.at(y, x) = (a135 + a45 - a90) / 4.0 + 0.75 * a0;
            jyy.at(y, x) = (a135 + a45 - a0) / 4.0 + 0.75 * a90;
            const double dd = jxx(y, x) - jyy(y, x);
            const double s = std::sqrt(4.0 * jxy(y, x) * jxy(y, x) + dd * dd);
            const double e1 = (jxx(y, x) + jyy(y, x) + s) / 2.0;
            const double e2 = (jxx(y, x) + jyy(y, x) - s) / 2.0;
            const bool valid = e1 > 1e-6 && e1 <= 10000.0;
            l1.at(y, x) = valid ? e1 : 0.0;
            l2.at(y, x) = e2 > 1e-6 ? e2 : 0.0;
            m.at(y, x) = p.fullNorm ? std::hypot(l1(y, x), l2(y, x)) : l1(y, x);
            count += valid ? 1.0 : 0.0;
            if (valid || p.fullNorm)
                sum += m(y, x);
        }
    }
    // Used when at most one pixel is valid, since the formula below divides by count - 1.
    double z = 10.0;
    if (count > 1.0) {
        const double mu = sum / count;
        double var = 0.0;
        for (int i = 0; i < w * h; ++i)
            if (l1.v[i] > 0.0)
                var += (m.v[i] - mu) * (m.v[i] - mu);
        // Mean plus three deviations. Adding `count` to the variance sum keeps z above 3 even on
        // uniform input: 101 pixels with m = 5 give about 8.
        z = 3.0 * std::sqrt((var + count) / (count - 1.0)) + mu;
        if (z < 1e-6)
            z = 1.0;
    }
    Weights out{Image(w, h), Image(w, h), Image(w, h), Image(w, h)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Skipped pixels keep zero weights, so `reconstruct` returns the plain low-pass value
            // there.
            if (!(l1(y, x) > 1e-6))
                continue;
            const double mn = m(y, x) / z;
            double sn = p.smoothLevel;
            if (p.noiseModel)
                sn = std::sqrt(p.sigmaMM * p.sigmaMM * lq(y, x) * lq(y, x) +
                               p.sigmaMP * p.sigmaMP * lq(y, x) + p.smoothLevel * p.smoothLevel);
            // The amplitudes carry a factor of 128, so the noise level needs it too. When `noise`
            // equals `mn`, the first term of g is 0.5.
            const double noise = 128.0 * sn / z;
            const double g = mn * mn / (noise * noise + mn * mn) + p.contrastOffset * (1.0 - mn);
            const double ga = p.lineStrength * g;
            const double r = l2(y, x) / l1(y, x);
            // Maps the ratio r to the second gain: 0 gives 0, 0.5 gives ga / 2 and 1 gives ga. The
            // denominator never falls below 0.5.
            const double gb = ga * r * r / ((1.0 - r) * (1.0 - r) + r * r);
            const double dd = jxx(y, x) - jyy(y, x);
            const double s = std::sqrt(4.0 * jxy(y, x) * jxy(y, x) + dd * dd);
            // If s is near zero there is no preferred direction, and both axes get the mean gain.
            const double k = s > 1e-6 ? (ga - gb) / s : 0.0;
            const double dxx = (ga + gb + k * dd) / 2.0;
            const double dyy = (ga + gb - k * dd) / 2.0;
            const double dxy = k * jxy(y, x);
            // Equal gains g make all four weights g / 2. For the lone a0 above, c0 = 0.75 ga, c90
            // = -0.25 ga, and the diagonals get ga / 4 each.
            out.c0.at(y, x) = 0.75 * dxx - 0.25 * dyy;
            out.c90.at(y, x) = 0.75 * dyy - 0.25 * dxx;
            out.c45.at(y, x) = (dxx + dyy) / 4.0 + dxy;
            out.c135.at(y, x) = (dxx + dyy) / 4.0 - dxy;
        }
    }
    return out;
}

std::array<Image, 4> smoothedAmplitudes(const Image& level, int setIndex, int sigma, int size)
{
    const ASRCoefficientSet& set = ASRCoefficientSet::select(setIndex);
    const std::vector<double> taps = tensorTaps(sigma, size);
    auto smooth = [&](const Image& a) {
        Image s = separable(a, taps);
        for (double& v : s.v)
            v *= 128.0;
        return s;
    };
    // `weights` reads the directions by position, so this order must stay.
    return {smooth(axial(level, set, false)), smooth(diagonal(level, set, true)),
            smooth(axial(level, set, true)), smooth(diagonal(level, set, false))};
}

// The detail rebuilt from the high-pass bands; `structure` maps a pixel of
// the level to its weight sample.
Image reconstruct(const Image& level, const Image& lp, const Image& p0, const Image& p45,
                  const Weights& c, int shift, double negativeScale)
{
    return generate(level.w, level.h, [&](int y, int x) {
        const int sy = y >> shift;
        const int sx = x >> shift;
        const double d = level(y, x) - lp(y, x);
        // The squared cosines of two perpendicular directions sum to 1, so d - p0 stands for the
        // 90 degree band and d - p45 for the 135 degree band. With all weights g / 2 the bands
        // cancel and t = g x d.
        double t = c.c90(sy, sx) * (d - p0(y, x)) + c.c135(sy, sx) * (d - p45(y, x)) +
                   c.c0(sy, sx) * p0(y, x) + c.c45(sy, sx) * p45(y, x);
        // Weakens or strengthens only darkening detail: with 0.5, -10 becomes -5.
        if (t < 0.0)
            t *= negativeScale;
        return lp(y, x) + t;
    });
}

std::vector<unsigned char> toBytes(const Image& img)
{
    std::vector<unsigned char> out(img.v.size());
    // Clamping comes before the cast because converting an out-of-range double is undefined. In
    // the default rounding mode halves go to the even number: 2.5 gives 2.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<unsigned char>(std::clamp(std::nearbyint(img.v[i]), 0.0, 255.0));
    return out;
}

std::vector<unsigned char> newPipeline(const Image& in, const Settings& s)
{
    // Factors are in tenths and never below 1, so this pipeline does not enlarge before filtering:
    // 15 means 1.5.
    const double fy = std::max(s[20], 10) / 10.0;
    const double fx = std::max(s[21], 10) / 10.0;
    const int size = std::clamp(s[18], 1, 7);
    const Image l11 = separable(in, lowPass(s[16] / 10.0, 11));
    const Image l7 = separable(in, lowPass(s[17] / 10.0, 7));
    const int w1 = static_cast<int>(std::ceil(in.w / fx));
    const int h1 = static_cast<int>(std::ceil(in.h / fy));
    const Image r1 = bilinear(l7, w1, h1, fy, fx);
    const Image r2 = average2x2(r1);
    const auto t = smoothedAmplitudes(r2, s[19], s[13], size);
    const Image lp = separable(r1, lowPass(s[4] / 10.0, 15));
    const Image p0 = convolve2d(r1, highPass(0.0, s[4] / 10.0));
    const Image p45 = convolve2d(r1, highPass(kPi / 4.0, s[4] / 10.0));
    const WeightParams wp{s[0] / 10.0, s[1] * 0.25, 0.0, s[14] / 100.0, s[15] / 100.0,
                          s[12] != 0, s[14] != 0 || s[15] != 0};
    // The weights are at half the size of r1, so `lp` is averaged to match here and `reconstruct`
    // shifts coordinates by 1.
    const Weights c = weights(t, average2x2(lp), wp);
    const Image rec = reconstruct(r1, lp, p0, p45, c, 1, s[3] / 20.0);
    const Image f = bilinear(rec, in.w, in.h, 1.0 / fy, 1.0 / fx);
    const double e = std::trunc(s[2] * 102.0);
    // The limit of 255 keeps the divisor below at 1 / 256 or more.
    const double u = std::clamp(s[11], 0, 255);
    return toBytes(generate(in.w, in.h, [&](int y, int x) {
        // Takes out a share of the input and rescales: with u = 128 and e = 0 the result is 2f -
        // in, so f = 100 and in = 120 give 80. Where f equals the input, it stays unchanged.
        const double v = f(y, x) + e * (in(y, x) - l11(y, x)) / 1024.0 - u * in(y, x) / 256.0;
        return v / (1.0 - u / 256.0);
    }));
}

// Doubling of the half level: even samples taken, odd ones averaged.
Image doubled(const Image& half, int w, int h)
{
    return generate(w, h, [&](int y, int x) {
        const double ty = y / 2.0;
        const double tx = x / 2.0;
        const int y0 = y / 2;
        const int x0 = x / 2;
        const double ay = ty - y0;
        const double ax = tx - x0;
        return half(y0, x0) * (1 - ax) * (1 - ay) + half(y0, x0 + 1) * ax * (1 - ay) +
               half(y0 + 1, x0) * (1 - ax) * ay + half(y0 + 1, x0 + 1) * ax * ay;
    });
}

std::vector<unsigned char> classicPipeline(const Image& in, const Settings& s)
{
    const Image l11 = separable(in, lowPass(2.0, 11));
    const Image l7 = separable(in, lowPass(3.0, 7));
    // Keeps every second pixel without averaging, so the low-pass l7 has to come first.
    const Image d1 = generate((in.w + 1) / 2, (in.h + 1) / 2, [&](int y, int x) { return l7(2 * y, 2 * x); });
    const auto t = smoothedAmplitudes(d1, 0, 10, 7);
    const Image lp = separable(d1, lowPass(s[4] / 10.0, 15));
    const Image p0 = convolve2d(d1, highPass(0.0, s[4] / 10.0));
    const Image p45 = convolve2d(d1, highPass(kPi / 4.0, s[4] / 10.0));
    // Here setting 3 is a contrast offset, with 20 meaning none; the other pipeline uses it to
    // scale negative detail.
    const WeightParams wp{s[0] / 10.0, s[1] * 0.25, (s[3] - 20) / 20.0, 0.0, 0.0, false, false};
    const Weights c = weights(t, lp, wp);
    // The weights have the same size as d1, hence shift 0, and a scale of 1.0 leaves negative
    // detail as it is.
    const Image rec = reconstruct(d1, lp, p0, p45, c, 0, 1.0);
    const Image f = doubled(rec, in.w, in.h);
    const double e = std::trunc(s[2] * 102.0);
    return toBytes(generate(in.w, in.h, [&](int y, int x) {
        return f(y, x) + e * (in(y, x) - l11(y, x)) / 1024.0;
    }));
}

}  // namespace

std::vector<unsigned char> filter(const std::vector<unsigned char>& src, int width, int height,
                                  const Settings& s)
{
    // `src` must hold width x height bytes, row after row without gaps.
    const Image in = generate(width, height, [&](int y, int x) {
        return static_cast<double>(src[static_cast<std::size_t>(y) * width + x]);
    });
    return s[10] != 0 ? newPipeline(in, s) : classicPipeline(in, s);
}

}  // namespace asrref
