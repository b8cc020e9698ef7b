#pragma once
// SIMD signal and image kernels of the imaging chain. Every member is static;
// nobody creates a CVectormath.

#include <cstdint>

class CVectormath
{
public:
    CVectormath& operator=(const CVectormath&) { return *this; }

    // ---- frame: aligned allocation -------------------------------------
    // (declarations of the frame and of the envelope, smoothing, demodulation,
    //  pulse-inversion/gain and line-resampling families go in this section)

    // ---- colour/Doppler, bands and FFT, medians, extremum, averaging,
    //      correlation, pixel conversions -----------------------------------
    // (declarations of these families go in this section)
};
