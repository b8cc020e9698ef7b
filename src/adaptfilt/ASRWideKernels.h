#pragma once

#include <cstddef>
#include <cstdint>

struct ASRWeightPass;

// One instruction set's forms of the speckle filter's hottest loops, more
// samples per instruction than the SSE2 forms and the same results bit for
// bit. They cover the same column groups of 8 as the SSE2 forms, so both
// write the same samples. Each table is built in its own translation unit,
// compiled for its instruction set: use it only where the processor has it.
struct ASRWideKernels {
    // The symmetric pass of `length` taps over `cols` columns; false, having
    // done nothing, for lengths other than 3 to 15 (odd).
    bool (*symmetricPass)(int length, const int16_t* in, int16_t* out, unsigned rows,
                          unsigned cols, std::ptrdiff_t s, std::ptrdiff_t step,
                          const int16_t* pairs, const int16_t* folded, bool fold, int shift,
                          int bias);
    // A pass of n taps at `step`, shifted and saturated.
    void (*tapRunPass)(const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                       std::ptrdiff_t s, std::ptrdiff_t step, const int16_t* pairs, int n,
                       int shift, int bias);
    // The amplitudes of a quadrature pair of kernels over n samples at `offs`.
    void (*amplitudePass)(const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                          std::ptrdiff_t s, const std::ptrdiff_t* offs, int n,
                          const int16_t* pairsC, const int16_t* pairsD);
    // One row of both folded 15 x 15 high-pass bands over `cols` columns.
    void (*foldedHighPassRow)(const int16_t* p, std::ptrdiff_t s, const int16_t* f0,
                              const int16_t* f45, int16_t* out0, int16_t* out45, unsigned cols);
    // The directional weights of `cols` columns.
    void (*weightPass)(const ASRWeightPass& pass, unsigned cols);

    // AVX2: 16 samples per instruction.
    static const ASRWideKernels avx2;
    // AVX-512 VNNI at 256 bits: the AVX2 forms with each product-sum and its
    // accumulation in one instruction.
    static const ASRWideKernels avx512Vnni;

    // The fastest table this processor runs, or nullptr for the SSE2 forms.
    static const ASRWideKernels* best();
};
