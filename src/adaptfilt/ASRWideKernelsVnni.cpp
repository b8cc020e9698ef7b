// Built with -mavx2 -mavx512vl -mavx512vnni; the filter calls it only on
// processors that have all three.
#include <immintrin.h>

#include "adaptfilt/ASRSimdLanes16.h"
#include "adaptfilt/ASRWideKernels.h"

namespace {

// vpdpwssd: the same wrapping 32-bit sum as pmaddwd and an add.
struct FusedDot {
    static __m256i dot(__m256i acc, __m256i a, __m256i b) { return _mm256_dpwssd_epi32(acc, a, b); }
};

using Forms = asr_simd::WideForms<asr_simd::Lanes16<FusedDot>, asr_simd::Lanes8<2>>;

}  // namespace

const ASRWideKernels ASRWideKernels::avx512Vnni = {Forms::symmetricPass, Forms::tapRunPass,
                                                   Forms::amplitudePass, Forms::foldedHighPassRow,
                                                   asr_simd::wideWeightPass<2>};
