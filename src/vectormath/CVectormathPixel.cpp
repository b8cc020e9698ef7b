/*
 * Converts arrays of pixels and samples between layouts and number types, and reduces sample
 * arrays to sums, dot products and means. Each public method runs an SSE2 loop over whole groups
 * of 4, 8 or 16 elements, then a scalar loop carries the same index on to count, so neither loop
 * touches elements past the end. The helpers in the unnamed namespace hold the shuffling and
 * rounding that the pixel and byte conversions share. No state is kept between calls. In the
 * float-to-byte and short dot product methods the two loops round differently, so an element's
 * result can depend on whether it falls in a group or in the leftovers.
 */
#include "vectormath/CVectormath.h"
#include "vectormath/Sse2LineHelpers.h"
#include "vectormath/Sse2Reductions.h"

#include <cmath>
#include <cstdint>

using namespace vectormath_detail;

namespace
{
// Distance in bytes. Loops over shorts and ints divide it by the element size: 1024 / 2 = 512
// shorts is still 1024 bytes.
constexpr int kPixelBytePrefetch = 1024;
constexpr int kPixelFloatPrefetch = 16; // 64 bytes of floats

// Sixteen pixels from four planes, blue first in memory.
void interleave(unsigned char* dst, __m128i blue, __m128i green, __m128i red, __m128i alpha)
{
    // Pairing bytes first and 16-bit units second gives b g r a per pixel. Swapping the arguments
    // of either step changes the channel order in memory.
    const __m128i bgLo = _mm_unpacklo_epi8(blue, green);
    const __m128i bgHi = _mm_unpackhi_epi8(blue, green);
    const __m128i raLo = _mm_unpacklo_epi8(red, alpha);
    const __m128i raHi = _mm_unpackhi_epi8(red, alpha);
    storeu(dst, _mm_unpacklo_epi16(bgLo, raLo));
    storeu(dst + 16, _mm_unpackhi_epi16(bgLo, raLo));
    storeu(dst + 32, _mm_unpacklo_epi16(bgHi, raHi));
    storeu(dst + 48, _mm_unpackhi_epi16(bgHi, raHi));
}

// Byte `Channel` of sixteen pixels.
template <int Channel>
__m128i channel(const unsigned char* src)
{
    const __m128i mask = _mm_set1_epi32(0xFF);
    __m128i words[4];
    for (int k = 0; k < 4; ++k)
        words[k] = _mm_and_si128(_mm_srli_epi32(loadu(src + 16 * k), 8 * Channel), mask);
    // Masked values are 0 to 255, so neither saturating pack can alter them; the packs only narrow
    // and keep pixel order.
    return _mm_packus_epi16(_mm_packs_epi32(words[0], words[1]), _mm_packs_epi32(words[2], words[3]));
}

// Scaled value -> integer as the group part does it: rounded to nearest even
// and saturated to 16 bits. NaN lands on -32768, like the out-of-range
// conversion result it stands for.
__m128i roundSaturate16(__m128 v)
{
    v = _mm_max_ps(v, _mm_set1_ps(-32768.0f)); // NaN -> -32768 (maxps keeps its second operand)
    // This must follow the max: by now NaN has been replaced, and both bounds fit the integer
    // conversion.
    v = _mm_min_ps(v, _mm_set1_ps(32767.0f));
    return _mm_cvtps_epi32(v);
}

// Eight floats to eight magnitudes, still 16 bits wide; the caller's unsigned pack does the clamp
// to 255. A scaled value of -3.5 rounds to -4 and gives 4, while 300 stays 300 here and becomes
// 255 in the pack.
__m128i scaledHalf(const float* src, __m128 scale)
{
    const __m128i lo = roundSaturate16(_mm_mul_ps(_mm_loadu_ps(src), scale));
    const __m128i hi = roundSaturate16(_mm_mul_ps(_mm_loadu_ps(src + 4), scale));
    const __m128i v = _mm_packs_epi32(lo, hi);
    // 16-bit absolute value that wraps (-32768 stays -32768, packed to 0).
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

// The indices come out signed. The caller reads them back as unsigned short, so -1 selects entry
// 65535 and negative values use the upper half of a 65536-entry table.
__m128i tableIndexHalf(const float* src)
{
    return _mm_packs_epi32(roundSaturate16(_mm_loadu_ps(src)), roundSaturate16(_mm_loadu_ps(src + 4)));
}

// Index of a left-over value: truncated toward zero, low 16 bits. Values
// beyond the 32-bit range saturate first; NaN maps like the group part.
unsigned tableIndexOne(float v)
{
    if (std::isnan(v))
        return 0x8000u;
    // The range tests come first because casting an out-of-range float to an integer is undefined.
    // 2147483648.0f is the first float too large, hence >=, whereas -2147483648.0f itself still
    // converts. Example: -1.5 truncates to -1 and yields index 65535.
    std::int32_t t;
    if (v >= 2147483648.0f)
        t = INT32_MAX;
    else if (v < -2147483648.0f)
        t = INT32_MIN;
    else
        t = std::int32_t(v);
    return std::uint32_t(t) & 0xFFFFu;
}

unsigned char scaledOne(float v)
{
    if (std::isnan(v))
        return 0;
    // Clamping before the cast keeps the conversion in range, infinities included. Below the limit
    // the fraction is dropped, so -3.9 gives 3.
    if (std::fabs(v) >= 255.0f)
        return 255;
    const int t = int(v);
    return static_cast<unsigned char>(t < 0 ? -t : t);
}
} // namespace

// Writes 4 * count bytes. Output grows faster than input is consumed, so dst must not overlap
// source bytes still to be read.
void CVectormath::BWToColour(unsigned char* dst, const unsigned char* src, int count, unsigned char alpha)
{
    const __m128i a = _mm_set1_epi8(char(alpha));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        prefetchNta(src + i + kPixelBytePrefetch);
        const __m128i g = loadu(src + i);
        interleave(dst + 4 * i, g, g, g, a);
    }
    for (; i < count; ++i) {
        unsigned char* p = dst + 4 * i;
        p[0] = p[1] = p[2] = src[i];
        p[3] = alpha;
    }
}

void CVectormath::RGBToColour(unsigned char* dst, const unsigned char* red, const unsigned char* green,
                              const unsigned char* blue, int count, unsigned char alpha)
{
    const __m128i a = _mm_set1_epi8(char(alpha));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        prefetchNta(red + i + kPixelBytePrefetch);
        prefetchNta(green + i + kPixelBytePrefetch);
        prefetchNta(blue + i + kPixelBytePrefetch);
        // The planes arrive as red, green, blue but are handed over blue first, matching p[0] to
        // p[3] below.
        interleave(dst + 4 * i, loadu(blue + i), loadu(green + i), loadu(red + i), a);
    }
    for (; i < count; ++i) {
        unsigned char* p = dst + 4 * i;
        p[0] = blue[i];
        p[1] = green[i];
        p[2] = red[i];
        p[3] = alpha;
    }
}

// Takes byte 0 of each pixel as the grey value, with no weighting of the other channels; this
// reverses BWToColour, which writes the same value to all three.
void CVectormath::ColourToBW(unsigned char* dst, const unsigned char* src, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        prefetchNta(src + 4 * i + kPixelBytePrefetch);
        storeu(dst + i, channel<0>(src + 4 * i));
    }
    for (; i < count; ++i)
        dst[i] = src[4 * i];
}

void CVectormath::ColourToRGB(unsigned char* red, unsigned char* green, unsigned char* blue,
                              const unsigned char* src, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        prefetchNta(src + 4 * i + kPixelBytePrefetch);
        // Each call reads the same 64 source bytes again after the previous store, so the output
        // planes must not overlap src.
        storeu(blue + i, channel<0>(src + 4 * i));
        storeu(green + i, channel<1>(src + 4 * i));
        storeu(red + i, channel<2>(src + 4 * i));
    }
    for (; i < count; ++i) {
        blue[i] = src[4 * i];
        green[i] = src[4 * i + 1];
        red[i] = src[4 * i + 2];
    }
}

// Groups round to nearest even and leftovers truncate: a scaled 2.7 becomes 3 in a group but 2 in
// the tail. With count 17, only element 16 takes the tail path.
void CVectormath::FloatToByte(unsigned char* dst, const float* src, float scale, int count)
{
    const __m128 s = _mm_set1_ps(scale);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        prefetchNta(src + i + kPixelFloatPrefetch);
        const __m128i first = scaledHalf(src + i, s);
        const __m128i second = scaledHalf(src + i + 8, s);
        storeu(dst + i, _mm_packus_epi16(first, second));
    }
    for (; i < count; ++i)
        dst[i] = scaledOne(src[i] * scale);
}

void CVectormath::FloatToByte(unsigned char* dst, const float* src, const unsigned char* table, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        prefetchNta(src + i + kPixelFloatPrefetch);
        // The aligned store needs this 16-byte alignment, and the unsigned type turns negative
        // indices into 32768 to 65535.
        alignas(16) unsigned short index[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), tableIndexHalf(src + i));
        _mm_store_si128(reinterpret_cast<__m128i*>(index + 8), tableIndexHalf(src + i + 8));
        for (int k = 0; k < 16; ++k)
            dst[i + k] = table[index[k]];
    }
    for (; i < count; ++i)
        dst[i] = table[tableIndexOne(src[i])];
}

void CVectormath::ShortToFloat(float* dst, const short* src, const float* gains, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        prefetchNta(src + i + kPixelBytePrefetch / 2);
        const __m128i v = loadu(src + i);
        _mm_storeu_ps(dst + i, _mm_mul_ps(_mm_cvtepi32_ps(widenLo16(v)), _mm_loadu_ps(gains + i)));
        _mm_storeu_ps(dst + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(widenHi16(v)), _mm_loadu_ps(gains + i + 4)));
    }
    for (; i < count; ++i)
        dst[i] = float(src[i]) * gains[i];
}

void CVectormath::SumFloatArrays(float* dst, const float* a, const float* b, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        prefetchNta(a + i + kPixelFloatPrefetch);
        prefetchNta(b + i + kPixelFloatPrefetch);
        _mm_storeu_ps(dst + i, _mm_add_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
    }
    for (; i < count; ++i)
        dst[i] = a[i] + b[i];
}

float CVectormath::SumFloats(const float* src, int count)
{
    // Lane k collects elements k, k + 4, k + 8 and so on. Float addition depends on order, so
    // changing the group width can change the last bits of the result.
    __m128 acc = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        prefetchNta(src + i + kPixelFloatPrefetch);
        acc = _mm_add_ps(acc, _mm_loadu_ps(src + i));
    }
    float sum = laneSum(acc);
    for (; i < count; ++i)
        sum += src[i];
    return sum;
}

void CVectormath::FScaleArray(float* dst, const float* src, float scale, int count)
{
    const __m128 s = _mm_set1_ps(scale);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        prefetchNta(src + i + kPixelFloatPrefetch);
        _mm_storeu_ps(dst + i, _mm_mul_ps(_mm_loadu_ps(src + i), s));
    }
    for (; i < count; ++i)
        dst[i] = src[i] * scale;
}

// Each product is scaled down by 15 bits with a shift that rounds toward minus infinity. Groups
// add two neighbouring products before shifting, leftovers shift each alone: two products of 20000
// give 40000 >> 15 = 1 in a group, but 0 + 0 in the tail.
float CVectormath::DotProduct(const short* a, const short* b, int count)
{
    __m128 acc = _mm_setzero_ps();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        prefetchNta(a + i + kPixelBytePrefetch / 2);
        prefetchNta(b + i + kPixelBytePrefetch / 2);
        // One rounding per neighbouring pair.
        const __m128i pairs = _mm_srai_epi32(_mm_madd_epi16(loadu(a + i), loadu(b + i)), 15);
        acc = _mm_add_ps(acc, _mm_cvtepi32_ps(pairs));
    }
    float sum = laneSum(acc);
    for (; i < count; ++i)
        sum += float((int(a[i]) * int(b[i])) >> 15);
    return sum;
}

float CVectormath::FDotProduct(const float* a, const float* b, int count)
{
    __m128 acc = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        prefetchNta(a + i + kPixelFloatPrefetch);
        prefetchNta(b + i + kPixelFloatPrefetch);
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
    }
    float sum = laneSum(acc);
    for (; i < count; ++i)
        sum += a[i] * b[i];
    return sum;
}

void CVectormath::FDotProduct(float* sumX, float* sumY, const float* x, const float* y, const float* w,
                              int count)
{
    __m128 accX = _mm_setzero_ps();
    __m128 accY = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        prefetchNta(x + i + kPixelFloatPrefetch);
        prefetchNta(y + i + kPixelFloatPrefetch);
        const __m128 vw = _mm_loadu_ps(w + i);
        accX = _mm_add_ps(accX, _mm_mul_ps(_mm_loadu_ps(x + i), vw));
        accY = _mm_add_ps(accY, _mm_mul_ps(_mm_loadu_ps(y + i), vw));
    }
    // Leftovers are summed apart from zero and join lane 0 before the lanes are folded, unlike the
    // single-sum overload, which adds each one to the folded total. The rounding order therefore
    // differs.
    float restX = 0.0f;
    float restY = 0.0f;
    for (; i < count; ++i) {
        restX += x[i] * w[i];
        restY += y[i] * w[i];
    }
    *sumX = laneSum(_mm_add_ss(accX, _mm_set_ss(restX)));
    *sumY = laneSum(_mm_add_ss(accY, _mm_set_ss(restY)));
}

// Returns the mean divided by 256. Example: 256, 512, 768, 1024, 256 sum to 2816; 2816 / 5 =
// 563.2, and times 0.00390625 that is 2.2. A count of zero gives 0 / 0, which is NaN.
float CVectormath::SumProduct(const int* src, int count)
{
    __m128i acc = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        prefetchNta(src + i + kPixelBytePrefetch / 4);
        acc = _mm_add_epi32(acc, loadu(src + i));
    }
    // Unsigned lanes make the additions wrap with defined behaviour. The signed result is right
    // whenever the true group total fits 32 bits, even if a single lane wrapped on the way.
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
    float sum = float(std::int32_t(lanes[0] + lanes[1] + lanes[2] + lanes[3]));
    for (; i < count; ++i)
        sum += float(src[i]);
    return sum / float(count) * 0.00390625f;
}

float CVectormath::SumProduct2(const short* src, int count)
{
    const __m128i ones = _mm_set1_epi16(1);
    __m128i acc = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        prefetchNta(src + i + kPixelBytePrefetch / 2);
        // Multiplying by one makes madd a widening add of neighbours: 1 to 8 become 3, 7, 11, 15,
        // total 36, mean 4.5. Up to 65536 samples cannot overflow, since 65536 * -32768 is exactly
        // the lowest 32-bit value.
        acc = _mm_add_epi32(acc, _mm_madd_epi16(loadu(src + i), ones));
    }
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
    float sum = float(std::int32_t(lanes[0] + lanes[1] + lanes[2] + lanes[3]));
    for (; i < count; ++i)
        sum += float(src[i]);
    return sum / float(count);
}
