// Built with -mavx2; the filter calls it only on processors that have AVX2.
#include <immintrin.h>

#include "adaptfilt/ASRSimdLanes16.h"
#include "adaptfilt/ASRWideKernels.h"

namespace {

struct Madd {
    static __m256i dot(__m256i acc, __m256i a, __m256i b)
    {
        return _mm256_add_epi32(acc, _mm256_madd_epi16(a, b));
    }
};

using Forms = asr_simd::WideForms<asr_simd::Lanes16<Madd>, asr_simd::Lanes8<1>>;

}  // namespace

const ASRWideKernels ASRWideKernels::avx2 = {Forms::symmetricPass, Forms::tapRunPass,
                                             Forms::amplitudePass, Forms::foldedHighPassRow,
                                             asr_simd::wideWeightPass<1>};
