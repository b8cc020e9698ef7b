/*
 * Computes in scalar code the values that the line kernels are compared with. The functions keep
 * no state and write into buffers supplied by the caller, with sizes and strides counted in
 * elements. Small helpers for saturation, 16-bit wrapping, FIR sums and clip marks carry the
 * shared arithmetic, and the line functions loop over them. Where whole groups of eight or four
 * behave differently from the leftovers, the loop compares the index with the grouped length and
 * picks the matching rule. The order of float additions is part of the result, so rearranging a
 * sum can change its last bits.
 */
#pragma once
// Plain scalar references of the line kernels (allocation frame, envelope
// detection and smoothing, demodulation, pulse-inversion blending and gain,
// line resampling), written straight from their formulas, one element at a
// time, for bit-for-bit comparison with the SIMD kernels.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace refI
{
// Takes a wide argument so that a sum of two shorts or a rounded product is clamped before it is
// narrowed.
inline short sat16(long long v)
{
    return static_cast<short>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

// Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536 where sat16 would give
// 32767.
inline short low16(long long v)
{
    return static_cast<short>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFF));
}

// ---- envelope detection ---------------------------------------------------------

struct EnvelopeGeometry
{
    // Both strides are distances between line starts in elements. outSamples is the number of
    // computed values per row and must not exceed outStride, or a row would run into the next one.
    int lines;
    int inStride;
    int outStride;
    int outSamples;
};

inline float firFloat(const short* in, const float* taps, int tapCount)
{
    float s = 0.0f;
    for (int t = 0; t < tapCount; ++t) {
        // The product is rounded to float before it is added, and the taps are summed in ascending
        // order; a fused multiply-add or another order could change the last bits.
        const float product = float(in[t]) * taps[t];
        s = s + product;
    }
    return s;
}

// Reference forms: float taps; only outputs 0..outSamples-1 are written.
inline void envelopeFloat(const short* inI, const short* inQ, const short* inP, float* out,
                          const float* taps, EnvelopeGeometry g, int tapCount, int decimation)
{
    for (int L = 0; L < g.lines; ++L)
        for (int k = 0; k < g.outSamples; ++k) {
            const long base = long(L) * g.inStride + long(k) * decimation;
            const float sI = firFloat(inI + base, taps, tapCount);
            const float sQ = firFloat(inQ + base, taps, tapCount);
            const float sumSquares = sQ * sQ + sI * sI;
            float v = std::sqrt(sumSquares);
            // The third input is optional. Its filtered value is added with its sign after the
            // square root, so the result can be negative.
            if (inP)
                v = v + firFloat(inP + base, taps, tapCount);
            out[long(L) * g.outStride + k] = v;
        }
}

// Wrapping 32-bit sum of 16-bit products, taps in plain tap order.
inline std::int32_t firFixed(const short* in, const std::vector<int>& taps)
{
    // The sum is kept unsigned because unsigned overflow wraps by definition, while signed
    // overflow would be undefined. Each product must still fit 32 bits, which holds for taps in
    // the 16-bit range.
    std::uint32_t a = 0;
    for (std::size_t t = 0; t < taps.size(); ++t)
        a += static_cast<std::uint32_t>(std::int32_t(in[t]) * taps[t]);
    return static_cast<std::int32_t>(a);
}

// The shift drops the fraction before the conversion and rounds towards minus infinity: 32767
// gives 0, but -1 gives -1.
inline float component(std::int32_t a)
{
    return float(a >> 15);
}

// SIMD forms: fixed-point FIR, shift by 15, magnitude; tail up to outStride cleared.
inline void envelopeFixed(const short* inI, const short* inQ, const short* inP, float* out,
                          const std::vector<int>& taps, int decimation, EnvelopeGeometry g)
{
    for (int L = 0; L < g.lines; ++L) {
        float* row = out + long(L) * g.outStride;
        for (int k = 0; k < g.outSamples; ++k) {
            const long base = long(L) * g.inStride + long(k) * decimation;
            const float fI = component(firFixed(inI + base, taps));
            const float fQ = component(firFixed(inQ + base, taps));
            // Both components are already whole numbers here, so fractions lost in the shift do
            // not reach the magnitude.
            const float sumSquares = fQ * fQ + fI * fI;
            float v = std::sqrt(sumSquares);
            if (inP)
                v = v + component(firFixed(inP + base, taps));
            row[k] = v;
        }
        // Unlike envelopeFloat, this form owns the full row up to outStride and overwrites
        // whatever the caller had there.
        for (int k = g.outSamples; k < g.outStride; ++k)
            row[k] = 0.0f;
    }
}

// ---- Envelope / EnvelopeSum -----------------------------------------------------

inline float laneSum(const float* in, const float* w, int count)
{
    // Element i of the whole groups goes to lane i % 4. With count 10, elements 0 to 7 fill the
    // lanes and elements 8 and 9 go to the separate rest.
    float lane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const int groups = count / 4;
    for (int g = 0; g < groups; ++g)
        for (int j = 0; j < 4; ++j) {
            const float product = in[4 * g + j] * w[4 * g + j];
            lane[j] = lane[j] + product;
        }
    float rest = 0.0f;
    for (int i = 4 * groups; i < count; ++i) {
        const float product = in[i] * w[i];
        rest = rest + product;
    }
    // The leftovers are summed on their own and join lane 0 before the lanes are reduced; adding
    // them to the final total instead could round differently.
    lane[0] = lane[0] + rest;
    return (lane[0] + lane[1]) + (lane[2] + lane[3]);
}

// Applies the same weights to both inputs and takes the magnitude of the two weighted sums.
inline float envelope(const float* inI, const float* inQ, const float* w, int count)
{
    const float sI = laneSum(inI, w, count);
    const float sQ = laneSum(inQ, w, count);
    const float sumSquares = sQ * sQ + sI * sI;
    return std::sqrt(sumSquares);
}

// The third weighted sum is added with its sign, outside the square root.
inline float envelopeSum(const float* inI, const float* inQ, const float* inP, const float* w,
                         int count)
{
    return envelope(inI, inQ, w, count) + laneSum(inP, w, count);
}

// ---- smoothing filter -----------------------------------------------------------

// (-a + 6b + 22c + 6d - e) / 32, exact for the values these filters see.
inline double kernel5(double a, double b, double c, double d, double e)
{
    // The weights add up to 32, so a constant area keeps its value. The negative outer weights can
    // push the result outside 0..255: a lone 255 at e gives about -8, which is why the callers
    // clamp.
    return (-a + 6 * b + 22 * c + 6 * d - e) / 32.0;
}

// Clamps first, so the cast sees only values a byte can hold; 99.9 becomes 99.
inline unsigned char clampTruncate(double x)
{
    return x > 255 ? 255 : (x < 0 ? 0 : static_cast<unsigned char>(std::trunc(x)));
}

// Halves round up, so 99.5 becomes 100. Values between 254.5 and 255 become 255 and still fit.
inline unsigned char clampRound(double x)
{
    return x > 255 ? 255 : (x < 0 ? 0 : static_cast<unsigned char>(std::trunc(x + 0.5)));
}

inline std::vector<double> acrossRows(const unsigned char* src, int rows, int cols)
{
    // The first pass stays in double, so a second pass along the columns works on unrounded values
    // and the result is rounded once.
    std::vector<double> work(std::size_t(rows) * cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto at = [&](int rr) { return double(src[std::size_t(rr) * cols + c]); };
            // The filter needs two rows on either side, so the two outer rows at each edge are
            // copied. With 5 rows only row 2 is filtered, and with 4 or fewer none is.
            const bool filtered = rows > 4 && r >= 2 && r <= rows - 3;
            work[std::size_t(r) * cols + c] =
                filtered ? kernel5(at(r - 2), at(r - 1), at(r), at(r + 1), at(r + 2)) : at(r);
        }
    return work;
}

inline void filterTheEnvelop(unsigned char* dst, const unsigned char* src, int rows, int cols,
                             bool alongRows)
{
    // The source is read completely before the first write to dst, so the two may be the same
    // buffer.
    const std::vector<double> work = acrossRows(src, rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const double* w = work.data() + std::size_t(r) * cols;
            unsigned char& o = dst[std::size_t(r) * cols + c];
            // The flag also selects the rounding: one pass truncates, while two passes round to
            // nearest, including in the border columns that skip the second filter.
            if (!alongRows)
                o = clampTruncate(w[c]);
            else if (cols > 4 && c >= 2 && c <= cols - 3)
                o = clampRound(kernel5(w[c - 2], w[c - 1], w[c], w[c + 1], w[c + 2]));
            else
                o = clampRound(w[c]);
        }
}

// ---- demodulation ---------------------------------------------------------------

inline void demodulateFloat(const short* rf, const short* firstTable, const short* secondTable,
                            float* out1, float* out2, int count, float scale)
{
    for (int i = 0; i < count; ++i) {
        // The 16-bit product is exact in 32 bits; rounding happens at the conversion to float and
        // again at the scaling.
        out1[i] = float(std::int32_t(rf[i]) * firstTable[i]) * scale;
        out2[i] = float(std::int32_t(rf[i]) * secondTable[i]) * scale;
    }
}

// The largest product, 2^30, becomes 2^23 after the shift, so the result needs the 32-bit return
// type.
inline std::int32_t mix7(short r, short t)
{
    return (std::int32_t(r) * t) >> 7;
}

inline short mixQ15(short r, short t)
{
    // Saturation matters for one input pair only: -32768 times -32768 gives 32768 after the shift,
    // which becomes 32767.
    return sat16((std::int32_t(r) * t) >> 15);
}

// Both outputs of DemodulateNew: whole groups of eight mixed, leftovers 0.
inline void demodulateNew(const short* rf, short* outQ, short* outI, const short* sinT,
                          const short* cosT, int lines, int samples)
{
    // With 20 samples the first 16 are mixed and the last 4 are set to 0. The tables are indexed
    // by the position in the line, so all lines share them.
    const int whole = samples / 8 * 8;
    for (int L = 0; L < lines; ++L)
        for (int i = 0; i < samples; ++i) {
            const std::size_t k = std::size_t(L) * samples + i;
            outQ[k] = i < whole ? mixQ15(rf[k], sinT[i]) : 0;
            outI[k] = i < whole ? mixQ15(rf[k], cosT[i]) : 0;
        }
}

// ---- pulse inversion and gain ---------------------------------------------------

inline bool atLimit(short v)
{
    return v == 32767 || v == -32768;
}

// Both samples must sit at a limit, though not at the same one: 32767 with -32768 is marked, 32767
// with 32766 is not.
inline short clipMark(short a, short b)
{
    return atLimit(a) && atLimit(b) ? 1023 : 0;
}

inline void blendTwoRF2D(const short* pairs, short* out, short* marks, int pairCount, int samples,
                         int start, int end, int percent)
{
    // Rounding down with floor matters for negative edges: -5 belongs to group -1, whereas integer
    // division would give 0.
    const int gStart = int(std::floor(start / 8.0));
    const int gEnd = int(std::floor(end / 8.0));
    const int s8 = 8 * gStart;
    const int L = 8 * gEnd - s8;
    // An empty ramp makes L zero and the slope not finite, but the slope is then unused: with gEnd
    // <= gStart no group reaches the ramp branch.
    const float slope = (float(percent) / float(L)) / 100.0f;
    const float wEnd = 1.0f - float(percent) / 100.0f;
    for (int p = 0; p < pairCount; ++p)
        for (int pos = 0; pos < samples / 8 * 8; ++pos) {
            const short a = pairs[std::size_t(2 * p) * samples + pos];
            const short b = pairs[std::size_t(2 * p + 1) * samples + pos];
            const int g = pos / 8;
            short v;
            if (g < gStart) {
                v = sat16(a + b);
            } else if (g < gEnd) {
                // The weight of b falls from 1 at s8 and would reach wEnd at the first position
                // after the ramp, so the two branches join without a step.
                const float w = 1.0f - float(pos - s8) * slope;
                // The weighted b is rounded to an integer before a is added, with ties to even in
                // the default rounding mode, and the sum is then saturated.
                v = sat16(a + std::lrint(w * float(b)));
            } else {
                v = sat16(a + std::lrint(wEnd * float(b)));
            }
            out[std::size_t(p) * samples + pos] = v;
            marks[std::size_t(p) * samples + pos] = clipMark(a, b);
        }
}

// Turns each pair into Factor output lines that run from its own sum towards the sum of the next
// pair. The input must hold two lines beyond the last pair, and an odd last line in count starts
// no pair.
template <int Factor>
void interpRFHarm(short* out, const short* pairs, short* marks, int count, int samples)
{
    const int P = count / 2;
    for (int p = 0; p < P; ++p) {
        auto line = [&](int l) { return pairs + std::size_t(l) * samples; };
        auto outLine = [&](int l) { return out + std::size_t(l) * samples; };
        for (int i = 0; i < samples; ++i) {
            // Saturating the sums first keeps the interpolated values, which lie between S0 and
            // S1, within 16 bits.
            const int S0 = sat16(line(2 * p)[i] + line(2 * p + 1)[i]);
            const int S1 = sat16(line(2 * p + 2)[i] + line(2 * p + 3)[i]);
            if (Factor == 2) {
                outLine(2 * p)[i] = short(S0);
                outLine(2 * p + 1)[i] = short((S0 + S1) >> 1);
            } else {
                outLine(4 * p)[i] = short(S0);
                outLine(4 * p + 1)[i] = short((3 * S0 + S1) >> 2);
                outLine(4 * p + 2)[i] = short((S0 + S1) >> 1);
                outLine(4 * p + 3)[i] = short((S0 + 3 * S1) >> 2);
            }
            // Marks describe the pair itself and skip the leftover samples. With factor 2 the
            // marks of the second output line are left untouched.
            if (i < samples / 8 * 8)
                marks[std::size_t(Factor * p) * samples + i] = clipMark(line(2 * p)[i], line(2 * p + 1)[i]);
        }
        // The copy spans the whole line, so leftover positions of the three copies take whatever
        // the caller had in the first marks line.
        if (Factor == 4 && samples > 0)
            for (int k = 1; k < 4; ++k)
                std::memcpy(marks + std::size_t(4 * p + k) * samples, marks + std::size_t(4 * p) * samples,
                            std::size_t(samples) * sizeof(short));
    }
}

inline void applyGain(const float* values, const float* gains, int* out, int count)
{
    const int grouped = count / 4 * 4;
    for (int i = 0; i < count; ++i) {
        const float x = values[i] * gains[i];
        // Elements in whole groups of four round to nearest, ties to even in the default mode; the
        // leftovers drop the fraction. A product of 3.5 thus gives 4 or 3 depending on its
        // position.
        out[i] = i < grouped ? int(std::nearbyint(x)) : int(std::trunc(x));
    }
}

// ---- line resampling ------------------------------------------------------------

// Output block of source lines a, b: weights of b in quarters per output line.
template <typename T>
T interpValue(int a, int b, int quarter, int factor)
{
    // With factor 2 the index q is 0 or 1, and 1 means halfway, not a quarter. The arithmetic runs
    // in int, so byte inputs cannot overflow.
    if (factor == 2)
        return T(quarter == 0 ? a : (a + b) >> 1);
    switch (quarter) {
    case 0: return T(a);
    case 1: return T((3 * a + b) >> 2);
    case 2: return T((a + b) >> 1);
    default: return T((a + 3 * b) >> 2);
    }
}

// Blocks i = 0 .. lines-2 of 2x / 4x line interpolation.
template <typename T>
void interpolateBlocks(T* dst, const T* src, int lines, int samples, int factor)
{
    // The last source line has no successor, so the final factor output lines are left for the
    // caller; with fewer than two lines nothing is written.
    for (int i = 0; i + 1 < lines; ++i)
        for (int q = 0; q < factor; ++q)
            for (int s = 0; s < samples; ++s)
                dst[(std::size_t(factor) * i + q) * samples + s] = interpValue<T>(
                    src[std::size_t(i) * samples + s], src[std::size_t(i + 1) * samples + s], q, factor);
}

template <typename T>
void setLine(T* dst, int line, int samples, const T* from)
{
    // A null source clears the line.
    for (int s = 0; s < samples; ++s)
        dst[std::size_t(line) * samples + s] = from ? from[s] : T(0);
}

inline void interpolate2(short* dst, const short* src, int lines, int samples)
{
    interpolateBlocks(dst, src, lines, samples, 2);
    setLine(dst, 2 * lines - 2, samples, src + std::size_t(lines - 1) * samples);
    // With 3 source lines, outputs 0 to 3 are interpolated, 4 repeats the last source line and 5
    // is cleared. The template argument is spelled out because it cannot be deduced from nullptr.
    setLine<short>(dst, 2 * lines - 1, samples, nullptr);
}

inline void interpolate4(short* dst, const short* src, int lines, int samples)
{
    interpolateBlocks(dst, src, lines, samples, 4);
    // Here the whole last block repeats the last source line.
    for (int k = 1; k <= 4; ++k)
        setLine(dst, 4 * lines - k, samples, src + std::size_t(lines - 1) * samples);
}

inline void interpolate2_8bit(unsigned char* dst, const unsigned char* src, int lines, int samples)
{
    interpolateBlocks(dst, src, lines, samples, 2);
    for (int k = 1; k <= 2; ++k)
        setLine(dst, 2 * lines - k, samples, src + std::size_t(lines - 1) * samples);
}

// lines >= 2
inline void interpolate4_8bit(unsigned char* dst, const unsigned char* src, int lines, int samples)
{
    interpolateBlocks(dst, src, lines, samples, 4);
    // Clears the last two blocks, including the one just interpolated, so this must run after
    // interpolateBlocks. With 3 source lines only outputs 0 to 3 keep values; with fewer than 2
    // the index would go negative.
    for (int k = 1; k <= 8; ++k)
        setLine<unsigned char>(dst, 4 * lines - k, samples, nullptr);
}

inline int sampleAt(const short* s, int count, int k)
{
    // Samples outside the line count as zero, so the filters below can run up to both ends without
    // special cases.
    return k < 0 || k >= count ? 0 : s[k];
}

inline int halfBand8(const short* s, int n, int j)
{
    // Estimates the value midway between j and j + 1 from samples j - 3 to j + 4. The weights add
    // up to 1024, matching the shift by 10, so a constant line is kept away from the ends.
    return (634 * (sampleAt(s, n, j) + sampleAt(s, n, j + 1)) - 170 * (sampleAt(s, n, j - 1) + sampleAt(s, n, j + 2)) +
            61 * (sampleAt(s, n, j - 2) + sampleAt(s, n, j + 3)) -
            13 * (sampleAt(s, n, j - 3) + sampleAt(s, n, j + 4))) >>
           10;
}

inline int halfBand4(const short* s, int n, int j)
{
    // The weights add up to 16, matching the shift by 4. The negative outer weights allow results
    // beyond 16 bits, so the caller has to narrow them.
    return (9 * (sampleAt(s, n, j) + sampleAt(s, n, j + 1)) - (sampleAt(s, n, j - 1) + sampleAt(s, n, j + 2))) >> 4;
}

// Upsample2: positions 3 .. count-5 in groups of eight saturate; every other
// interpolated value keeps the low 16 bits.
inline void upsample2(short* dst, const short* src, int count)
{
    // Lines too short for the filter leave dst untouched.
    if (count < 9)
        return;
    // These are the positions whose eight taps all lie inside the line. With count 20 there are 13
    // of them, one whole group, so j = 3 to 10 saturate and the others wrap.
    const int interior = count - 5 - 3 + 1;
    const int groupedEnd = 3 + interior / 8 * 8; // first j after the groups
    for (int j = 0; j < count; ++j) {
        const int m = halfBand8(src, count, j);
        dst[2 * j] = src[j];
        dst[2 * j + 1] = (j >= 3 && j < groupedEnd) ? sat16(m) : low16(m);
    }
}

// Upsample2Fast: groups of eight from j = 0 while m(8g + 8) is still interior
// (8g + 8 <= count - 3); inside them every value but m(0) saturates.
inline void upsample2Fast(short* dst, const short* src, int count)
{
    if (count < 5)
        return;
    // With count 20 this gives two groups, so j = 1 to 15 saturate; j = 0 and j = 16 to 19 keep
    // the low 16 bits.
    const int groups = count - 3 >= 8 ? (count - 3) / 8 : 0;
    for (int j = 0; j < count; ++j) {
        const int m = halfBand4(src, count, j);
        dst[2 * j] = src[j];
        dst[2 * j + 1] = (j >= 1 && j < 8 * groups) ? sat16(m) : low16(m);
    }
}
} // namespace refI
