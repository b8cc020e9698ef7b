#pragma once
// Small SSE2 building blocks shared by the line kernels of CVectormath.
// Internal to the library: not installed, not part of its interface.

#include <emmintrin.h>
#include <xmmintrin.h>

namespace vectormath_detail
{
inline __m128i loadu(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

inline void storeu(void* p, __m128i v)
{
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// Sign-extends the lower / upper four 16-bit lanes to 32 bits.
inline __m128i widenLo16(__m128i v)
{
    return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
}

inline __m128i widenHi16(__m128i v)
{
    return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
}

// Exact 32-bit products of eight 16-bit pairs, lanes 0..3 and 4..7.
struct Products32
{
    __m128i lo;
    __m128i hi;
};

inline Products32 multiply16(__m128i a, __m128i b)
{
    const __m128i low = _mm_mullo_epi16(a, b);
    const __m128i high = _mm_mulhi_epi16(a, b);
    return {_mm_unpacklo_epi16(low, high), _mm_unpackhi_epi16(low, high)};
}

// Prefetch that does not pollute the cache; a hint only, never faults.
inline void prefetchNta(const void* p)
{
    _mm_prefetch(static_cast<const char*>(p), _MM_HINT_NTA);
}

// The low 16 bits of a 32-bit value, as the one-by-one paths store them.
inline short low16(int v)
{
    return static_cast<short>(static_cast<unsigned short>(static_cast<unsigned int>(v) & 0xFFFFu));
}

inline short sat16(long long v)
{
    return static_cast<short>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}
} // namespace vectormath_detail
