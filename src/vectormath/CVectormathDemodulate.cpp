#include "vectormath/CVectormath.h"
#include "vectormath/Sse2LineHelpers.h"

#include <cstring>

using namespace vectormath_detail;

namespace
{
// The single-precision number nearest to 1/32767.
constexpr float kInv32767 = 1.0f / 32767.0f;
constexpr float kInv32768 = 1.0f / 32768.0f;

// The aligned load faults unless the address is a multiple of 16; stepping by 8 shorts keeps an
// aligned table aligned.
__m128i loadTable(const short* table)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(table));
}

// ---- float forms ------------------------------------------------------------

void storeScaled(float* out, Products32 p, __m128 scale)
{
    _mm_storeu_ps(out, _mm_mul_ps(_mm_cvtepi32_ps(p.lo), scale));
    _mm_storeu_ps(out + 4, _mm_mul_ps(_mm_cvtepi32_ps(p.hi), scale));
}

// outI from cosTable, outQ from sinTable; each exact product converted to
// float and then scaled in single precision.
void demodulateFloat(const short* rf, const short* sinTable, const short* cosTable, float* outI,
                     float* outQ, int count, float scale, bool prefetch)
{
    const __m128 vScale = _mm_set1_ps(scale);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        if (prefetch) {
            prefetchNta(rf + i + 512); // 1024 bytes ahead
            prefetchNta(sinTable + i + 512);
            prefetchNta(cosTable + i + 512);
        }
        const __m128i r = loadu(rf + i);
        storeScaled(outI + i, multiply16(r, loadu(cosTable + i)), vScale);
        storeScaled(outQ + i, multiply16(r, loadu(sinTable + i)), vScale);
    }
    // The tail repeats the vector arithmetic in the same order: integer product, conversion, then
    // scaling.
    for (; i < count; ++i) {
        outI[i] = static_cast<float>(int(rf[i]) * cosTable[i]) * scale;
        outQ[i] = static_cast<float>(int(rf[i]) * sinTable[i]) * scale;
    }
}

// ---- 16-bit forms -------------------------------------------------------------

// sat16((r * t) >> 15) for eight samples.
__m128i mixQ15(__m128i r, __m128i t)
{
    const Products32 p = multiply16(r, t);
    // The shift rounds down and the pack saturates: 16384 * 16384 gives 8192, -1 * 1 gives -1, and
    // -32768 * -32768 shifts to 32768, which is held at 32767.
    return _mm_packs_epi32(_mm_srai_epi32(p.lo, 15), _mm_srai_epi32(p.hi, 15));
}

int wholeGroups(int samples)
{
    return samples - samples % 8;
}
} // namespace

void CVectormath::Demodulate(const short* rf, const short* sinTable, const short* cosTable,
                             float* outI, float* outQ, int count)
{
    demodulateFloat(rf, sinTable, cosTable, outI, outQ, count, kInv32767, true);
}

void CVectormath::DemodulateColor(const short* rf, const short* sinTable, const short* cosTable,
                                  float* outI, float* outQ, int count)
{
    demodulateFloat(rf, sinTable, cosTable, outI, outQ, count, kInv32768, false);
}

// Takes cosTable before sinTable, the reverse of the float forms. From count 8 up, both tables and
// both outputs must be 16-byte aligned. The product 1000 * 16384 is stored as 128000.
void CVectormath::DemodulateColorNew(const short* rf, const short* cosTable, const short* sinTable,
                                     int* outI, int* outQ, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i r = loadu(rf + i);
        const Products32 pi = multiply16(r, loadTable(cosTable + i));
        const Products32 pq = multiply16(r, loadTable(sinTable + i));
        auto* dI = reinterpret_cast<__m128i*>(outI + i);
        auto* dQ = reinterpret_cast<__m128i*>(outQ + i);
        _mm_store_si128(dI, _mm_srai_epi32(pi.lo, 7));
        _mm_store_si128(dI + 1, _mm_srai_epi32(pi.hi, 7));
        _mm_store_si128(dQ, _mm_srai_epi32(pq.lo, 7));
        _mm_store_si128(dQ + 1, _mm_srai_epi32(pq.hi, 7));
    }
    for (; i < count; ++i) {
        outI[i] = (int(rf[i]) * cosTable[i]) >> 7;
        outQ[i] = (int(rf[i]) * sinTable[i]) >> 7;
    }
}

void CVectormath::DemodulateNew(const short* rf, short* outQ, short* outI, const short* sinTable,
                                const short* cosTable, int lines, int samples)
{
    // A negative samples would turn the tail size below into a huge std::size_t, so such input
    // returns before any write.
    if (lines < 1 || samples < 1)
        return;
    const int whole = wholeGroups(samples);
    for (int line = 0; line < lines; ++line) {
        const std::ptrdiff_t row = std::ptrdiff_t(line) * samples;
        for (int i = 0; i < whole; i += 8) {
            const __m128i r = loadu(rf + row + i);
            storeu(outQ + row + i, mixQ15(r, loadTable(sinTable + i)));
            storeu(outI + row + i, mixQ15(r, loadTable(cosTable + i)));
        }
        // The last samples % 8 elements are zeroed, not mixed: 20 samples give 16 results and 4
        // zeros, and fewer than 8 give a row of zeros.
        const std::size_t rest = std::size_t(samples - whole) * sizeof(short);
        std::memset(outQ + row + whole, 0, rest);
        std::memset(outI + row + whole, 0, rest);
    }
}

void CVectormath::DemodulateHarmInterp(const short* rf, const short* tableA, const short* tableB,
                                       short* outA, short* outB, short* outC, short* outD,
                                       const short* tableC, const short* tableD, int lines,
                                       int samples)
{
    if (lines < 2 || samples < 1)
        return;
    const int whole = wholeGroups(samples);
    // The last line is not mixed, and its output rows stay as the caller left them, as do the
    // final samples % 8 elements of the other rows.
    for (int line = 0; line + 1 < lines; ++line) {
        const std::ptrdiff_t row = std::ptrdiff_t(line) * samples;
        for (int i = 0; i < whole; i += 8) {
            const __m128i r = loadu(rf + row + i);
            storeu(outA + row + i, mixQ15(r, loadTable(tableA + i)));
            storeu(outB + row + i, mixQ15(r, loadTable(tableB + i)));
            storeu(outC + row + i, mixQ15(r, loadTable(tableC + i)));
            storeu(outD + row + i, mixQ15(r, loadTable(tableD + i)));
        }
    }
}
