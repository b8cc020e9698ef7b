#pragma once
// Four-lane reductions of the kernels: neighbouring lanes are combined first,
// then the two halves, so that every kernel rounds the same way:
// (l0 + l1) + (l2 + l3). Internal to the library.

#include <emmintrin.h>

namespace vectormath_detail
{
// The lane sum broadcast into all four lanes.
inline __m128 laneSumAll(__m128 v)
{
    const __m128 pairs = _mm_add_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_add_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2)));
}

inline float laneSum(__m128 v)
{
    return _mm_cvtss_f32(laneSumAll(v));
}

inline float laneMax(__m128 v)
{
    const __m128 pairs = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(_mm_max_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2))));
}

inline double laneSum(__m128d v)
{
    return _mm_cvtsd_f64(_mm_add_sd(v, _mm_unpackhi_pd(v, v)));
}
} // namespace vectormath_detail
