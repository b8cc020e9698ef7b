#include "imgchain/OptimizedFilters.h"

#include "platform/CheckedByHand.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KVZ_WIDE_CHROMA 1
#endif

namespace
{
// Four independent look-ups per round keep the loads in flight; the
// compiler cannot unroll a gather loop this way on its own. Under the thread
// checker a pixel loop tells it the whole rows it reads and writes at once.
template <typename Out>
KVZ_CHECKED_BY_HAND void lookUp(const std::uint8_t* in, Out* out, int count, const Out* table)
{
#if defined(__SANITIZE_THREAD__)
    if (count > 0) {
        __tsan_read_range(in, static_cast<unsigned long>(count));
        __tsan_read_range(table, 256 * sizeof(Out));
        __tsan_write_range(out, sizeof(Out) * static_cast<unsigned long>(count));
    }
#endif
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const Out a = table[in[i]];
        const Out b = table[in[i + 1]];
        const Out c = table[in[i + 2]];
        const Out d = table[in[i + 3]];
        out[i] = a;
        out[i + 1] = b;
        out[i + 2] = c;
        out[i + 3] = d;
    }
    for (; i < count; ++i)
        out[i] = table[in[i]];
}
#ifdef KVZ_WIDE_CHROMA
// The zero-masked form with every lane kept is the same instruction; the
// plain intrinsic trips g++ 12's uninitialised-value warning.
#define lanes(a, b, order) _mm512_maskz_shuffle_i64x2(0xFF, (a), (b), (order))

// A gather of 32-bit pixels costs several times a plain copy; byte
// permutes over the table split into its four byte planes (B, G, R, X)
// look up 64 pixels per round and write them straight out, so the loop
// runs at the speed of the stores.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int lookUpWide(const std::uint8_t* in, std::uint32_t* out,
                                                                       int count, const std::uint32_t* table)
{
    alignas(64) std::uint8_t planes[4][256];
    for (int entry = 0; entry < 256; ++entry)
        for (int plane = 0; plane < 4; ++plane)
            planes[plane][entry] = static_cast<std::uint8_t>(table[entry] >> (8 * plane));
    __m512i quarters[4][4];
    for (int plane = 0; plane < 4; ++plane)
        for (int quarter = 0; quarter < 4; ++quarter)
            quarters[plane][quarter] = _mm512_load_si512(planes[plane] + 64 * quarter);

    int i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i index = _mm512_loadu_si512(in + i);
        // Each permute sees 128 entries through the low 7 bits; bit 7 picks the half.
        const __mmask64 upper = _mm512_movepi8_mask(index);
        __m512i bytes[4];
        for (int plane = 0; plane < 4; ++plane)
            bytes[plane] = _mm512_mask_blend_epi8(
                upper, _mm512_permutex2var_epi8(quarters[plane][0], index, quarters[plane][1]),
                _mm512_permutex2var_epi8(quarters[plane][2], index, quarters[plane][3]));
        // The unpacks interleave within 128-bit lanes: q<k> lane L holds
        // pixels 16L + 4k .. 16L + 4k + 3, so a 4 x 4 lane transpose follows.
        const __m512i bgLow = _mm512_unpacklo_epi8(bytes[0], bytes[1]);
        const __m512i bgHigh = _mm512_unpackhi_epi8(bytes[0], bytes[1]);
        const __m512i rxLow = _mm512_unpacklo_epi8(bytes[2], bytes[3]);
        const __m512i rxHigh = _mm512_unpackhi_epi8(bytes[2], bytes[3]);
        const __m512i q0 = _mm512_unpacklo_epi16(bgLow, rxLow);
        const __m512i q1 = _mm512_unpackhi_epi16(bgLow, rxLow);
        const __m512i q2 = _mm512_unpacklo_epi16(bgHigh, rxHigh);
        const __m512i q3 = _mm512_unpackhi_epi16(bgHigh, rxHigh);
        const __m512i t0 = lanes(q0, q1, 0x44);
        const __m512i t1 = lanes(q2, q3, 0x44);
        const __m512i t2 = lanes(q0, q1, 0xEE);
        const __m512i t3 = lanes(q2, q3, 0xEE);
        _mm512_storeu_si512(out + i, lanes(t0, t1, 0x88));
        _mm512_storeu_si512(out + i + 16, lanes(t0, t1, 0xDD));
        _mm512_storeu_si512(out + i + 32, lanes(t2, t3, 0x88));
        _mm512_storeu_si512(out + i + 48, lanes(t2, t3, 0xDD));
    }
    return i;
}
#undef lanes

bool hasWideLookUp()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
}
#endif

// Every pixel: the wide loop where the CPU has it, the plain loop for the rest.
void lookUpPixels(const std::uint8_t* in, std::uint32_t* out, int count, const std::uint32_t* table)
{
    int done = 0;
#ifdef KVZ_WIDE_CHROMA
    // Below one round the table split costs more than it saves.
    if (count >= 64 && hasWideLookUp())
        done = lookUpWide(in, out, count, table);
#endif
    lookUp(in + done, out + done, count - done, table);
}
} // namespace

bool OptimizedFilters::ApplyChroma(const std::uint8_t* image, std::uint32_t* destination,
                                   const std::uint32_t* table, int count, const std::uint8_t* mask, int fill)
{
    if (!mask || fill == 0) {
        lookUpPixels(image, destination, count, table);
        return true;
    }
    const auto fillPixel = static_cast<std::uint32_t>(fill);
    for (int i = 0; i < count; ++i)
        destination[i] = mask[i] ? table[image[i]] : fillPixel;
    return true;
}

void OptimizedFilters::ApplyByteTable(std::uint8_t* data, int count, const std::uint8_t* table)
{
    lookUp(data, data, count, table);
}
