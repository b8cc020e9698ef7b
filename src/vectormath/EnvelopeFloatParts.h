#pragma once
// The pieces the float envelope detector's SSE2 and AVX2 forms share.
// Internal to the library: not installed, not part of its interface.

#include <cstddef>

namespace vectormath_detail
{
// One row of one component in phases: phase p, element m holds sample m*d + p.
struct EnvelopePhases
{
    const float* data;
    std::ptrdiff_t stride; // floats between two phases
};

// Where each tap's samples start in a row's phases: tap t = q*d + p reads
// phase p from element q on.
struct EnvelopeTapOffsets
{
    const float* taps;
    const std::ptrdiff_t* offsets;
    int count;
};

// Built with -mavx2, called only where the processor has it: the outputs of
// a row in blocks of eight lanes, each lane adding the taps in the scalar
// form's order; `components` is 2 (I, Q) or 3 (and P). The outputs done.
int envelopeFloatBlocksAvx2(const EnvelopePhases* phases, int components, EnvelopeTapOffsets taps,
                            int outSamples, float* row);
} // namespace vectormath_detail
