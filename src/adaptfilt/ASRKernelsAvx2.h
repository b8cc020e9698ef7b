#pragma once

#include <cstddef>
#include <cstdint>

struct ASRWeightPass;

// AVX2 forms of the speckle filter's hottest loops: 16 samples per
// instruction, the same sums as the SSE2 forms bit for bit. Call them only on
// processors with AVX2; they cover the same column groups of 8 as the SSE2
// forms, so both write the same samples.
namespace asr_avx2 {

// The symmetric pass of `length` taps over `cols` columns; false, having
// done nothing, for lengths other than 3 to 15 (odd).
bool symmetricPass(int length, const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                   std::ptrdiff_t s, std::ptrdiff_t step, const int16_t* pairs,
                   const int16_t* folded, bool fold, int shift, int bias);

// A pass of n taps at `step`, shifted and saturated.
void tapRunPass(const int16_t* in, int16_t* out, unsigned rows, unsigned cols, std::ptrdiff_t s,
                std::ptrdiff_t step, const int16_t* pairs, int n, int shift, int bias);

// The amplitudes of a quadrature pair of kernels over n samples at `offs`.
void amplitudePass(const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                   std::ptrdiff_t s, const std::ptrdiff_t* offs, int n, const int16_t* pairsC,
                   const int16_t* pairsD);

// One row of both folded 15 x 15 high-pass bands over `cols` columns.
void foldedHighPassRow(const int16_t* p, std::ptrdiff_t s, const int16_t* f0, const int16_t* f45,
                       int16_t* out0, int16_t* out45, unsigned cols);

// The directional weights of `cols` columns.
void weightPass(const ASRWeightPass& pass, unsigned cols);

}  // namespace asr_avx2
