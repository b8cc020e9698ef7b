#pragma once

#include <cstdint>

// One separable kernel: float design taps, Q15 taps and two SIMD arrangements
// (adjacent tap pairs, each pair repeated across a 128-bit vector; an odd
// last tap is paired with 0): `pairs` of all taps, and `folded`, the taps of
// the first half and the centre, for applying the symmetric kernel to sums
// of mirrored samples. Both passes of a separable filter read the same ones.
struct ASRKernel1D {
    static constexpr int kMaxTaps = 32;
    static constexpr int kMaxPairs = kMaxTaps / 2;
    alignas(16) float taps[kMaxTaps] = {};
    alignas(16) int16_t q15[kMaxTaps] = {};
    alignas(16) int16_t pairs[kMaxPairs * 8] = {};
    alignas(16) int16_t folded[kMaxPairs * 8] = {};
    int length = 0;
};

// One 15 x 15 directional high-pass kernel.
struct ASRHighPassKernel {
    static constexpr int kSize = 15;
    static constexpr int kPairsPerRow = (kSize + 1) / 2;
    // Point symmetry folds the 225 taps onto 113 summed sample pairs: rows
    // 0 to 6 (8 tap pairs each, the last with 0) and the first half and centre
    // of row 7 (4 pairs).
    static constexpr int kFoldedPairs = 7 * kPairsPerRow + 4;
    float taps[32 * 32] = {};
    int16_t q15[kSize * kSize] = {};
    alignas(16) int16_t arr[kSize * kPairsPerRow * 8] = {};
    alignas(16) int16_t folded[kFoldedPairs * 8] = {};
    bool pointSymmetric = false;
};

// Every kernel the filter designs at run time, the integer settings they were
// last built from, and how often each was built.
struct ASRKernelStore {
    ASRKernel1D lpc;
    ASRKernel1D lp;
    ASRKernel1D lpf;
    ASRKernel1D tensor;
    ASRHighPassKernel hp0;
    ASRHighPassKernel hp45;

    int builtLpCut = 10;
    int builtLpcCut = 20;
    int builtLpfCut = 30;
    int builtTensorSigma = 3;
    int builtTensorSize = 1;

    unsigned lpcBuilds = 0;
    unsigned lpBuilds = 0;
    unsigned lpfBuilds = 0;
    unsigned highPassBuilds = 0;
    unsigned tensorBuilds = 0;
};
