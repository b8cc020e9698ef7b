/*
 * Provides scalar models of the image and Doppler kernels, with helpers to generate random input
 * and compare results bit by bit. Most functions are independent and stateless, and the caller
 * owns the buffers. Integer kernels pass through small wrap and clamp helpers that imitate 16-bit
 * and 32-bit lanes, so overflow is part of the expected result. Float kernels keep a fixed order
 * of summation, since another order could change the last bits. Where a grouped flag is passed,
 * the caller must derive it from the element's position, because the function cannot know it.
 */
#pragma once
// Plain scalar references for the colour/Doppler, band, median, extremum,
// averaging, correlation and pixel kernels. Written straight from the
// formulas, one element at a time; where a kernel's whole SIMD groups and its
// left-over elements are meant to compute differently, the reference takes a
// `grouped` flag or the group size and follows the same split. Lane sums are
// modelled as four separate sums reduced as (l0 + l1) + (l2 + l3).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace ref2
{
// ---- test helpers -----------------------------------------------------------

inline bool sameFloat(float a, float b)
{
    // Any two NaNs count as equal whatever their payload. Other values are compared by their bits,
    // so 0.0 and -0.0 differ.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    std::uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y;
}

inline bool sameDouble(double a, double b)
{
    // Follows the same rule as sameFloat: NaN matches NaN, and signed zeros differ.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    std::uint64_t x, y;
    std::memcpy(&x, &a, 8);
    std::memcpy(&y, &b, 8);
    return x == y;
}

template <typename T>
std::vector<T> randomVector(std::mt19937& rng, std::size_t n, T lo, T hi)
{
    std::vector<T> v(n);
    if constexpr (std::is_floating_point_v<T>) {
        std::uniform_real_distribution<T> d(lo, hi);
        for (auto& x : v)
            x = d(rng);
    } else {
        // Draws in long long because the standard distribution is not defined for character types.
        // Both limits are included here, whereas the floating-point branch excludes hi.
        std::uniform_int_distribution<long long> d(lo, hi);
        for (auto& x : v)
            x = static_cast<T>(d(rng));
    }
    return v;
}

inline std::vector<unsigned char> randomBytes(std::mt19937& rng, std::size_t n)
{
    return randomVector<unsigned char>(rng, n, 0, 255);
}

inline std::vector<short> randomShorts(std::mt19937& rng, std::size_t n)
{
    return randomVector<short>(rng, n, -32768, 32767);
}

inline std::vector<float> randomFloats(std::mt19937& rng, std::size_t n, float lo = -100.0f, float hi = 100.0f)
{
    return randomVector<float>(rng, n, lo, hi);
}

// Four lane sums: element i goes to lane i % 4 of the whole groups of four.
struct Lanes
{
    float l[4] = {0, 0, 0, 0};
    // The caller chooses the lane, normally k % 4, and must add in ascending order to match the
    // rounding of a lane register.
    void add(int lane, float v) { l[lane] += v; }
    float total() const { return (l[0] + l[1]) + (l[2] + l[3]); }
};

// ---- colour and Doppler -----------------------------------------------------

inline float parabolicSin(float t)
{
    // Expects t between -pi and pi. At t = pi / 2 the parabola gives 2 - 1 = 1 and the second step
    // adds nothing; at 0 and pi both steps give about 0.
    const float y = 1.2732395f * t + -0.40528473f * t * std::fabs(t);
    return y + 0.225f * (y * std::fabs(y) - y);
}

inline void mixingClutter(int count, float* re, float* im, float step)
{
    // These three lengths take the approximated sine path; other lengths call the double-precision
    // library functions, so results differ slightly between the two.
    const bool fast = count == 8 || count == 10 || count == 12;
    for (int k = 0; k < count; ++k) {
        float c, s;
        if (fast) {
            // The first sample gets angle 0 without a multiplication, so it stays unrotated even
            // if step is not finite.
            float t = k == 0 ? 0.0f : float(k) * step;
            // Removing whole turns leaves an angle within one turn of zero, and the next step
            // brings it into the range that parabolicSin needs.
            t = t - 6.2831855f * std::trunc(t / 6.2831855f);
            if (t > 3.1415927f)
                t -= 6.2831855f;
            else if (t < -3.1415927f)
                t += 6.2831855f;
            // The cosine is the sine a quarter turn ahead. The shift can pass pi, so the angle is
            // wrapped again.
            float u = t + 1.5707964f;
            if (u >= 3.1415927f)
                u -= 6.2831855f;
            s = parabolicSin(t);
            c = parabolicSin(u);
        } else {
            const float t = float(k) * step;
            c = float(std::cos(double(t)));
            s = float(std::sin(double(t)));
        }
        // Both parts are copied first because re[k] is overwritten before im[k] is computed from
        // the old value.
        const float r = re[k], i = im[k];
        re[k] = c * r - s * i;
        im[k] = c * i + s * r;
    }
}

struct AutoCorr
{
    // re and im hold the unnormalised sum of products of neighbouring samples. variance is 1 minus
    // its magnitude over the power, and powerDb is the mean power plus 1 on a decibel scale, so
    // zero power gives 0.
    float variance, powerDb, re, im;
};

inline AutoCorr autoCorrelate(int count, const float* I, const float* Q)
{
    const bool fast = count == 8 || count == 10 || count == 12;
    AutoCorr out{};
    if (fast) {
        // Ten samples are padded with zeros to three groups of four, and at() also supplies the
        // zero that follows the last sample.
        const int padded = count == 10 ? 12 : count;
        auto at = [&](const float* x, int k) { return k < count ? x[k] : 0.0f; };
        Lanes re, im, p;
        for (int k = 0; k < padded; ++k) {
            re.add(k % 4, at(I, k) * at(I, k + 1) + at(Q, k) * at(Q, k + 1));
            im.add(k % 4, at(I, k) * at(Q, k + 1) - at(Q, k) * at(I, k + 1));
            p.add(k % 4, at(I, k) * at(I, k) + at(Q, k) * at(Q, k));
        }
        out.re = re.total();
        out.im = im.total();
        const float r0 = p.total();
        const float inv = count == 8 ? 0.125f : (count == 10 ? 0.1f : 0.083333299f);
        // The power here covers all samples but the products only count - 1 of them. Eight samples
        // of I = 1, Q = 0 give 1 - 7 / 8 = 0.125. Zero power is caught to avoid a division by
        // zero.
        out.variance = r0 != 0.0f ? 1.0f - float(std::sqrt(double(out.re * out.re + out.im * out.im))) / r0 : 0.0f;
        out.powerDb = 10.0f * float(std::log10(double(r0 * inv + 1.0f)));
        return out;
    }
    float re = 0, im = 0, r0 = 0;
    // This path leaves the last sample out of r0, so a constant signal has variance 0 here, unlike
    // in the short lengths above.
    for (int k = 0; k <= count - 2; ++k) {
        re += I[k] * I[k + 1] + Q[k] * Q[k + 1];
        im += I[k] * Q[k + 1] - Q[k] * I[k + 1];
        r0 += I[k] * I[k] + Q[k] * Q[k];
    }
    out.re = re;
    out.im = im;
    out.variance = r0 != 0.0f ? 1.0f - float(std::sqrt(double(re * re + im * im))) / r0 : 0.0f;
    // The last sample is added back for the mean power only; count must be at least 1.
    const float all = r0 + (I[count - 1] * I[count - 1] + Q[count - 1] * Q[count - 1]);
    out.powerDb = 10.0f * float(std::log10(double(all / float(count) + 1.0f)));
    return out;
}

inline void iirPerformMatrix(int count, const float* I, const float* Q, float* outI, float* outQ,
                             const float* m)
{
    // Multiplies the row-major count by count matrix with both input vectors. The outputs must not
    // overlap the inputs, because each row reads the whole input again.
    const bool fast = count == 8 || count == 10 || count == 12;
    for (int r = 0; r < count; ++r) {
        if (!fast) {
            float si = 0, sq = 0;
            for (int c = 0; c < count; ++c) {
                si += m[r * count + c] * I[c];
                sq += m[r * count + c] * Q[c];
            }
            outI[r] = si;
            outQ[r] = sq;
            continue;
        }
        const int padded = count == 10 ? 12 : count;
        Lanes si, sq;
        for (int c = 0; c < padded; ++c) {
            // The check comes before the read: for count 10, columns 10 and 11 would otherwise
            // pick up weights of the next row.
            const float w = c < count ? m[r * count + c] : 0.0f;
            si.add(c % 4, w * (c < count ? I[c] : 0.0f));
            sq.add(c % 4, w * (c < count ? Q[c] : 0.0f));
        }
        outI[r] = si.total();
        outQ[r] = sq.total();
    }
}

inline void atan2Bound(const float* im, const float* re, float bound, float* angle, float* neg)
{
    for (int i = 0; i < 4; ++i) {
        // The small offset keeps the denominator above zero when both parts are 0; the ratio is
        // then -1 and the angle about pi / 2.
        const float a = std::fabs(im[i]) + 1e-10f;
        float r, base;
        if (re[i] >= 0) {
            r = (re[i] - a) / (re[i] + a);
            base = 0.78539819f;
        } else {
            // In the left half-plane the ratio is mirrored so the denominator stays positive, and
            // the base moves from pi / 4 to 3 pi / 4.
            r = (re[i] + a) / (a - re[i]);
            base = 2.3561945f;
        }
        float t = ((r * r) * 0.1963f - 0.9817f) * r + base;
        // The angle was computed from the absolute imaginary part, so its sign is restored here,
        // before clamping.
        if (im[i] < 0)
            t = -t;
        // bound is a fraction of pi, so 0.5 limits the angle to plus or minus pi / 2.
        const float lo = bound * -3.1415927f;
        const float hi = bound * 3.1415927f;
        angle[i] = t <= lo ? lo : (t >= hi ? hi : t);
        neg[i] = -angle[i];
    }
}

inline float colorLowPass(const short* d, const float* t, int count)
{
    float s[4] = {0, 0, 0, 0};
    const int whole = count / 8 * 8;
    for (int g = 0; g < whole; g += 8) {
        // Each group of eight feeds the four lanes twice, first with elements 0 to 3 and then with
        // 4 to 7; the two steps must not be merged, as that would round differently.
        for (int j = 0; j < 4; ++j)
            s[j] += float(d[g + j]) * t[g + j];
        for (int j = 0; j < 4; ++j)
            s[j] += float(d[g + 4 + j]) * t[g + 4 + j];
    }
    float sum = (s[0] + s[1]) + (s[2] + s[3]);
    // Leftovers are added one by one to the reduced total, not to a lane.
    for (int k = whole; k < count; ++k)
        sum += float(d[k]) * t[k];
    return sum;
}

// ---- bands and FFT ------------------------------------------------------------

inline void separateBands(const unsigned char* g, short* low, short* high, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            // The 5 by 5 window does not fit in the two outer rows and columns, so the low band
            // takes the pixel itself and the high band is 0.
            if (x < 2 || y < 2 || x > w - 3 || y > h - 3) {
                low[i] = short(g[i] * 128);
                high[i] = 0;
                continue;
            }
            static const int k[5] = {1, 4, 6, 4, 1};
            int s = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    s += k[dy + 2] * k[dx + 2] * g[(y + dy) * w + x + dx];
            // The weights add up to 256, so halving gives the pixel scale times 128. The maximum,
            // 255 * 128 = 32640, still fits a short.
            low[i] = short(s >> 1);
            // The high band is the exact remainder, so low + high equals g * 128 and combineBand
            // returns the original pixel if neither band was changed.
            high[i] = short(g[i] * 128 - (s >> 1));
        }
}

inline unsigned char combineBand(short low, short high)
{
    // Adding in int avoids 16-bit overflow, and the clamp catches bands that were altered in
    // between.
    return (unsigned char)std::clamp((int(low) + int(high)) >> 7, 0, 255);
}

// Direct DFT magnitudes over the table, bin by bin.
inline float fftMagnitude(float* mags, const float* x, const float* table, int n)
{
    float best = 0.0f;
    for (int b = 0; b < n; ++b) {
        float re = 0, im = 0;
        for (int k = 0; k < n; ++k) {
            // The table holds n real factors followed by n imaginary ones, and the phase repeats
            // after n steps. For n = 8, b = 3 and k = 5, 15 % 8 selects entry 7. The 64-bit
            // product cannot overflow.
            const int idx = int((std::int64_t(b) * k) % n);
            re += x[k] * table[idx];
            im += x[k] * table[n + idx];
        }
        mags[b] = std::sqrt(re * re + im * im);
        if (mags[b] > best)
            best = mags[b];
    }
    // The largest magnitude is returned beside the per-bin results; it is 0 for an all-zero input.
    return best;
}

// ---- medians --------------------------------------------------------------------

template <typename T>
T sortedMedian(std::vector<T> v)
{
    // Sorts its own copy, so the caller's data keeps its order. An even size yields the lower
    // middle, index 1 of 4; the vector must not be empty.
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) / 2];
}

template <typename T>
void median2D(T* dst, const T* src, int stride, int cols, int rows, int radius, int minCols)
{
    // The whole image is copied first, so borders and images too small to filter end up unchanged.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            dst[y * stride + x] = src[y * stride + x];
    if (rows < 2 * radius + 1 || cols < minCols || cols < 2 * radius + 1)
        return;
    for (int y = radius; y < rows - radius; ++y)
        for (int x = radius; x < cols - radius; ++x) {
            std::vector<T> w;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    w.push_back(src[(y + dy) * stride + x + dx]);
            dst[y * stride + x] = sortedMedian(w);
        }
}

// ---- extremum and 2x2 --------------------------------------------------------------

inline unsigned char extremum(const unsigned char* v, int n)
{
    int m = -1, e = 0, sum = 0;
    for (int r = 0; r < n; ++r) {
        const int d = std::abs(int(v[r]) - 127);
        sum += v[r];
        // On equal distance the later value wins, and starting at -1 ensures that the first value
        // is taken.
        if (d >= m) {
            m = d;
            e = v[r];
        }
    }
    // This is the truncated mean of the other values, so n must be at least 2.
    const int a = (sum - e) / (n - 1);
    // The farther e lies from 127, the more it counts. For 100, 120, 150, 130, e is 100, m is 27
    // and a is 133, so (133 * 101 + 100 * 27) >> 7 = 126.
    return (unsigned char)((a * (128 - m) + e * m) >> 7);
}

// ---- averaging ------------------------------------------------------------------------

inline std::int16_t wrap16(std::int64_t v)
{
    // Reduces modulo 65536 and reads the result as signed, so 70000 becomes 4464.
    return std::int16_t(std::uint16_t(std::uint64_t(v) & 0xFFFF));
}

inline unsigned char clampByte(std::int64_t v)
{
    return (unsigned char)std::clamp<std::int64_t>(v, 0, 255);
}

inline unsigned char persist(unsigned char c, unsigned char p, int wc, int wp, bool grouped)
{
    if (grouped) {
        // Each product and their sum wrap at 16 bits before the shift. With c = 255, wc = 200 and
        // p = 0, 51000 wraps to -14536 and clamps to 0.
        const std::int16_t v = wrap16(wrap16(std::int64_t(c) * wrap16(wc)) + wrap16(std::int64_t(p) * wrap16(wp)));
        return clampByte(v >> 4);
    }
    const std::int32_t v = std::int32_t(std::uint32_t(std::int64_t(c) * wc + std::int64_t(p) * wp));
    // Leftovers use 32 bits and keep the low byte instead of clamping: the same 51000 gives 3187,
    // whose low byte is 115.
    return (unsigned char)((v >> 4) & 0xFF);
}

inline short columnAverage(const short* src, int lines, int stride, int j, bool grouped)
{
    float sum = 0;
    for (int k = 0; k < lines; ++k)
        sum += float(src[k * stride + j]);
    const float q = sum / float(lines);
    // Whole groups round to nearest and saturate, while leftovers truncate and wrap; a mean of 3.5
    // gives 4 in a group and 3 after it.
    if (grouped)
        return short(std::clamp(std::nearbyint(q), -32768.0f, 32767.0f));
    return wrap16(std::int64_t(std::trunc(q)));
}

inline unsigned char applyDivisor(unsigned char s, unsigned short m, bool grouped)
{
    if (grouped)
        return clampByte((std::int32_t(s) * std::int16_t(m)) >> 8);
    return (unsigned char)(((std::uint32_t(s) * m) >> 8) & 0xFF);
}

inline std::uint32_t weightedTerm(unsigned char s, unsigned short w)
{
    // The product wraps at 16 bits before the shift: 255 * 300 = 76500 becomes 10964 and yields
    // 685.
    return std::uint16_t(s * w) >> 4;
}

// ---- correlation ------------------------------------------------------------------------

inline long long sumAbsDiff(const unsigned char* a, const unsigned char* b, int n)
{
    long long s = 0;
    for (int i = 0; i < n; ++i)
        s += std::abs(int(a[i]) - int(b[i]));
    return s;
}

// Two 16-bit products summed in 32 bits, wrapping as the hardware does.
inline std::int32_t pairSum32(short a0, short b0, short a1, short b1)
{
    // Only four inputs of -32768 overflow: the sum 2^31 becomes -2^31. Adding in 64 bits and
    // narrowing afterwards avoids signed overflow.
    return std::int32_t(std::uint32_t(std::int64_t(a0) * b0 + std::int64_t(a1) * b1));
}

template <typename Acc>
struct PairSums
{
    // Holds the plain sums of both inputs, their sums of squares and the sum of cross products;
    // the choice of Acc sets the rounding.
    Acc a = 0, b = 0, aa = 0, bb = 0, ab = 0;
};

// Groups of eight: lane j sums the pair (2j, 2j + 1) of each group; the
// elements after the groups add one by one.
template <typename Acc>
PairSums<Acc> pairSums(const short* a, const short* b, int n)
{
    Acc lanes[5][4] = {};
    const int whole = n / 8 * 8;
    for (int g = 0; g < whole; g += 8)
        for (int j = 0; j < 4; ++j) {
            // In the group starting at 8, lane 3 takes elements 14 and 15.
            const int i = g + 2 * j;
            lanes[0][j] += Acc(a[i] + a[i + 1]);
            lanes[1][j] += Acc(b[i] + b[i + 1]);
            // The pair is added as a 32-bit integer first and converted once, so its rounding
            // differs from adding two converted products.
            lanes[2][j] += Acc(pairSum32(a[i], a[i], a[i + 1], a[i + 1]));
            lanes[3][j] += Acc(pairSum32(b[i], b[i], b[i + 1], b[i + 1]));
            lanes[4][j] += Acc(pairSum32(a[i], b[i], a[i + 1], b[i + 1]));
        }
    Acc t[5];
    for (int s = 0; s < 5; ++s)
        t[s] = (lanes[s][0] + lanes[s][1]) + (lanes[s][2] + lanes[s][3]);
    for (int i = whole; i < n; ++i) {
        t[0] += Acc(a[i]);
        t[1] += Acc(b[i]);
        t[2] += Acc(a[i] * a[i]);
        t[3] += Acc(b[i] * b[i]);
        t[4] += Acc(a[i] * b[i]);
    }
    return {t[0], t[1], t[2], t[3], t[4]};
}

template <typename Acc>
Acc normalizedCovariance(const short* a, const short* b, int n)
{
    const PairSums<Acc> s = pairSums<Acc>(a, b, n);
    const Acc N = Acc(n), ma = s.a / N, mb = s.b / N;
    // This is the sum of (a - ma) * (b - mb) multiplied out, so it needs the totals only and no
    // second pass over the data. n must not be 0.
    const Acc cov = s.ab - mb * s.a - ma * s.b + N * ma * mb;
    const Acc va = s.aa - Acc(2) * ma * s.a + N * ma * ma;
    const Acc vb = s.bb - Acc(2) * mb * s.b + N * mb * mb;
    // Each root is taken in double and narrowed to Acc before the two are multiplied; taking one
    // root of the product would round differently.
    return cov / (Acc(std::sqrt(double(vb))) * Acc(std::sqrt(double(va))));
}

// Score of one template position, from the formulas, with the score
// saturated at 255 and flat patches scoring 0.
inline int templateScore(const unsigned char* image, int imageCols, int imageRows, const unsigned char* templ,
                         int h, int patchCols, float templStd, float templMean, int row, int col, bool fine)
{
    const int rows = 2 * h + 1, n = rows * patchCols;
    std::vector<int> p(n);
    for (int r = 0; r < rows; ++r) {
        // Rows beyond the top or bottom repeat the edge row. Columns are not clamped, so col to
        // col + patchCols - 1 must lie inside the image.
        const int src = std::clamp(row + r, 0, imageRows - 1);
        for (int c = 0; c < patchCols; ++c)
            p[r * patchCols + c] = image[src * imageCols + col + c];
    }
    int sum = 0;
    for (int v : p)
        sum += v;
    // The mean is cut to an integer, which keeps the spread and the cross sum in integer
    // arithmetic.
    const int pm = int(float(sum) / float(n));
    int spread = 0;
    for (int v : p)
        spread += (v - pm) * (v - pm);
    const float sd = float(std::sqrt(double(float(spread) / float(n))));
    // A flat patch or flat template would make the scale below divide by zero.
    if (sd * templStd == 0.0f)
        return 0;
    const float scale = float(255.0 / double(sd * templStd));
    const int tm = int(templMean);
    int cross = 0;
    // The coarse mode correlates every second row, while the mean and deviation above still use
    // the full patch.
    for (int r = 0; r < rows; r += fine ? 1 : 2)
        for (int c = 0; c < patchCols; ++c)
            cross += (p[r * patchCols + c] - pm) * (templ[r * patchCols + c] - tm);
    // The coarse divisor is based on half the element count, to go with the skipped rows. The fine
    // form divides in float and the coarse one in double.
    const double raw = fine ? double(float(cross) * scale / float(n - 1)) : double(float(cross) * scale) / (n * 0.5 - 1);
    // The sign is dropped, so an inverted match scores like a direct one: -80.6 gives 80.
    return int(std::min(255.0, std::fabs(std::trunc(raw))));
}

// ---- pixels ---------------------------------------------------------------------------------

inline unsigned char floatToByteScaled(float v, bool grouped)
{
    if (grouped) {
        // NaN and values at or below -32768 end up at 0, because the absolute value 32768 wraps to
        // -32768 and is then clamped. -300 gives 255.
        const float r = std::isnan(v) ? -32768.0f : std::clamp(std::nearbyint(v), -32768.0f, 32767.0f);
        const std::int16_t a = wrap16(std::abs(std::int64_t(r)));
        return clampByte(a);
    }
    if (std::isnan(v))
        return 0;
    // Leftovers truncate rather than round, so 2.7 gives 2 instead of 3, and large negative values
    // such as -40000 give 255 here.
    const double t = std::trunc(double(v));
    const double a = std::fabs(t);
    return a >= 255 ? 255 : (unsigned char)a;
}

inline unsigned tableIndex(float v, bool grouped)
{
    if (std::isnan(v))
        return 0x8000u;
    // Whole groups round and saturate at 16 bits before the bits are read as unsigned: 40000 gives
    // 32767 and -1 gives 65535.
    if (grouped)
        return std::uint16_t(std::int16_t(std::clamp(std::nearbyint(v), -32768.0f, 32767.0f)));
    // Leftovers truncate, saturate at 32 bits and keep the low 16 bits, so 70000 gives 4464. The
    // clamp keeps the integer cast in range.
    const double t = std::clamp(std::trunc(double(v)), -2147483648.0, 2147483647.0);
    return std::uint32_t(std::int32_t(t)) & 0xFFFFu;
}
} // namespace ref2
