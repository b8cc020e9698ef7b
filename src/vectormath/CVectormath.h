#pragma once
// SIMD signal and image kernels of the imaging chain. Every member is static;
// nobody creates a CVectormath.

#include <cstdint>

class CVectormath
{
public:
    CVectormath& operator=(const CVectormath&) { return *this; }

    // ---- frame: aligned allocation -------------------------------------
    // The word just before a block from aligned_malloc holds the start of the
    // underlying heap block; the word is pointer-sized (8 bytes on x86-64).
    // Release such blocks with aligned_free only. Any alignment of 1 or more
    // works, powers of two or not.
    // Returns null when the heap is exhausted, when alignment is 0, or when
    // size + alignment + that word no longer fits an unsigned int.
    static void* aligned_malloc(unsigned int size, unsigned int alignment);
    static void aligned_free(void* block);

    // ---- envelope detection: I/Q lines -> float envelope lines ------------
    // Reference forms, float taps.
    static void EnvelopDetectGen(const short* inI, const short* inQ, float* out, const float* taps,
                                 int lines, int inStride, int outStride, int outSamples, int tapCount,
                                 int decimation);
    static void EnvelopDetectGenPI(const short* inI, const short* inQ, const short* inP, float* out,
                                   const float* taps, int lines, int inStride, int outStride,
                                   int outSamples, int tapCount, int decimation);
    static void EvelopDetectHarmGen(const short* inI, const short* inQ, const short* inP, float* out,
                                    const float* taps, int lines, int inStride, int outStride,
                                    int outSamples, int tapCount, int decimation);
    // The float forms vectorised: any decimation and tap count, results equal
    // to EnvelopDetectGen's / EnvelopDetectGenPI's bit for bit; they read no
    // sample the reference does not and leave the row tail as it was.
    static void EnvelopDetectGenVec(const short* inI, const short* inQ, float* out, const float* taps,
                                    int lines, int inStride, int outStride, int outSamples, int tapCount,
                                    int decimation);
    static void EnvelopDetectGenVecPI(const short* inI, const short* inQ, const short* inP, float* out,
                                      const float* taps, int lines, int inStride, int outStride,
                                      int outSamples, int tapCount, int decimation);
    // The same with four lanes only (the form of processors without AVX2,
    // which the two above use where it has it); inP may be null.
    static void EnvelopDetectGenVecSSE2(const short* inI, const short* inQ, const short* inP, float* out,
                                        const float* taps, int lines, int inStride, int outStride,
                                        int outSamples, int tapCount, int decimation);
    // SIMD forms: Q15 taps in 16-byte aligned memory; decimation and tap count
    // are built in (the arguments are ignored). Decimation 4 takes "doubled
    // quads" (each group of four taps stored twice), decimation 8 flat taps.
    // D4F4 and D4F8 (and their PI forms) may read 4 samples past the last
    // window of a row. Floats between outSamples and outStride are cleared.
    static void EnvelopDetectGenSSE4(const short* inI, const short* inQ, float* out, const short* taps,
                                     int lines, int inStride, int outStride, int outSamples,
                                     int tapCount, int decimation);
    static void EnvelopDetectGenSSED4F4(const short* inI, const short* inQ, float* out,
                                        const short* taps, int lines, int inStride, int outStride,
                                        int outSamples, int tapCount, int decimation);
    static void EnvelopDetectGenSSED4F8(const short* inI, const short* inQ, float* out,
                                        const short* taps, int lines, int inStride, int outStride,
                                        int outSamples, int tapCount, int decimation);
    static void EnvelopDetectGenSSED8F4(const short* inI, const short* inQ, float* out,
                                        const short* taps, int lines, int inStride, int outStride,
                                        int outSamples, int tapCount, int decimation);
    static void EnvelopDetectGenSSE4PI(const short* inI, const short* inQ, const short* inP, float* out,
                                       const short* taps, int lines, int inStride, int outStride,
                                       int outSamples, int tapCount, int decimation);
    static void EnvelopDetectGenSSED4F4PI(const short* inI, const short* inQ, const short* inP,
                                          float* out, const short* taps, int lines, int inStride,
                                          int outStride, int outSamples, int tapCount, int decimation);
    static void EnvelopDetectGenSSED4F8PI(const short* inI, const short* inQ, const short* inP,
                                          float* out, const short* taps, int lines, int inStride,
                                          int outStride, int outSamples, int tapCount, int decimation);
    static void EnvelopDetectGenSSED8F4PI(const short* inI, const short* inQ, const short* inP,
                                          float* out, const short* taps, int lines, int inStride,
                                          int outStride, int outSamples, int tapCount, int decimation);
    static void EvelopDetectDec4(const short* inI, const short* inQ, float* out, const short* taps,
                                 int lines, int inStride, int outStride, int outSamples);
    static void EvelopDetectHarmDec4(const short* inI, const short* inQ, const short* inP, float* out,
                                     const short* taps, int lines, int inStride, int outStride,
                                     int outSamples);

    // ---- envelope smoothing and sums --------------------------------------
    static float Envelope(const float* inI, const float* inQ, const float* weights, int count);
    static float EnvelopeSum(const float* inI, const float* inQ, const float* inP,
                             const float* weights, int count);
    // Envelope of `outCount` windows `decimation` samples apart (window k
    // starts at sample k * decimation), four windows at a time: out[k] equals
    // Envelope(inI + k * decimation, inQ + k * decimation, weights, count) bit
    // for bit, and no sample past the last window is read.
    static void EnvelopeLine(const float* inI, const float* inQ, const float* weights, int count,
                             int decimation, float* out, int outCount);
    static void FilterTheEnvelop(unsigned char* dst, const unsigned char* src, float* work, int rows,
                                 int cols, int alongRows);
    // Ignores work and alongRows: always the across-row pass alone.
    static void FilterTheEnvelopSSE(unsigned char* dst, const unsigned char* src, float* work,
                                    int rows, int cols, int alongRows);

    // ---- demodulation: RF x sine/cosine tables ------------------------------
    static void Demodulate(const short* rf, const short* sinTable, const short* cosTable, float* outI,
                           float* outQ, int count);
    static void DemodulateColor(const short* rf, const short* sinTable, const short* cosTable,
                                float* outI, float* outQ, int count);
    // cosTable, sinTable, outI and outQ 16-byte aligned.
    static void DemodulateColorNew(const short* rf, const short* cosTable, const short* sinTable,
                                   int* outI, int* outQ, int count);
    // Tables 16-byte aligned; the samples after the last whole group of eight
    // of every line are set to 0 in both outputs.
    static void DemodulateNew(const short* rf, short* outQ, short* outI, const short* sinTable,
                              const short* cosTable, int lines, int samples);
    // Tables 16-byte aligned; the last line and each line's leftover samples
    // are not written.
    static void DemodulateHarmInterp(const short* rf, const short* tableA, const short* tableB,
                                     short* outA, short* outB, short* outC, short* outD,
                                     const short* tableC, const short* tableD, int lines,
                                     int samples);

    // ---- pulse-inversion blending, harmonic interpolation, gain -------------
    static void BlendTwoRF2D(const short* pairs, short* out, short* clipMarks, int pairCount,
                             int samples, int startSample, int endSample, int percent);
    static void InterpRFHarm2(short* out, const short* pairs, short* clipMarks, int count,
                              int samples);
    static void InterpRFHarm4(short* out, const short* pairs, short* clipMarks, int count,
                              int samples);
    // Whole groups of four round to nearest even, the last count % 4 truncate.
    static void ApplyGain(const float* values, const float* gains, int* out, int count);

    // ---- line resampling and transposition ----------------------------------
    static void Interpolate2(short* dst, const short* src, int lines, int samples);
    static void Interpolate4(short* dst, const short* src, int lines, int samples);
    static void Interpolate2_8bit(unsigned char* dst, const unsigned char* src, int lines,
                                  int samples);
    static void Interpolate4_8bit(unsigned char* dst, const unsigned char* src, int lines,
                                  int samples);
    static void Interpolate_8bit(unsigned char* dst, const unsigned char* src, int lines,
                                 int samples, int factorLog2);
    static void Upsample2(short* dst, const short* src, int count);
    static void Upsample2Fast(short* dst, const short* src, int count);
    // work: pitch 1024, dst: pitch 512, both 16-byte aligned; cols <= 1024,
    // rows <= 512.
    static void TransposeImage(unsigned char* src, int cols, int rows, unsigned char* work,
                               unsigned char* dst);

    // ---- colour/Doppler, bands and FFT, medians, extremum, averaging,
    //      correlation, pixel conversions -----------------------------------
    // Colour and Doppler estimation. Ensembles of 8, 10 and 12 take fast
    // paths; for 10 the arrays hold 12 elements, the last two left as read.
    static void MixingClutter(int count, float* re, float* im, float phaseStep);
    static void AutoCorrelateSSE(int count, const float* inI, const float* inQ, float* variance,
                                 float* powerDb, float* corrRe, float* corrIm);
    static void IIRPerformMatrix(int count, float* inI, float* inQ, float* outI, float* outQ,
                                 float* matrix);
    // Always converts exactly four elements.
    static void ATan2Bound(int count, float* im, float* re, float bound, float* angle,
                           float* negAngle);
    static float ColorLowPass(const short* data, const float* taps, int count);

    // Band splitting (low + high = pixel * 128) and the FFT magnitude.
    static void SeparateBands(const unsigned char* image, short* low, short* high, int width,
                              int height);
    static void CombineBands(unsigned char* image, const short* low, const short* high, int count);
    // Released with aligned_free; null when n < 1 or the heap is exhausted.
    static float* CreateFFTCoeffs(int n);
    // n a power of two of at least 16, else returns 1.0 and writes nothing.
    static float FFTmagnitude(float* magnitudes, const float* signal, const float* coeffs, int n);

    // Exact medians. The 2-D forms copy src to dst and filter the interior;
    // the elements between cols and stride are never touched.
    static void MedianFilter(unsigned char* dst, const unsigned char* in0, const unsigned char* in1,
                             const unsigned char* in2, int count);
    static void MedianFilter(short* dst, const short* in0, const short* in1, const short* in2,
                             int count);
    static void MedianFilter(unsigned char* dst, const unsigned char* in0, const unsigned char* in1,
                             const unsigned char* in2, const unsigned char* in3,
                             const unsigned char* in4, int count);
    static void MedianFilter(short* dst, const short* in0, const short* in1, const short* in2,
                             const short* in3, const short* in4, int count);
    static void MedianFilter2DWin3(unsigned char* dst, const unsigned char* src, int stride,
                                   int cols, int rows);
    static void MedianFilter2DWin3(float* dst, const float* src, int stride, int cols, int rows);
    static void MedianFilter2DWin3Short(short* dst, short* src, int stride, int cols, int rows);
    static void MedianFilter2DWin5(unsigned char* dst, const unsigned char* src, int stride,
                                   int cols, int rows);
    static void MedianFilter2DWin5(float* dst, const float* src, int stride, int cols, int rows);
    static void MedianFilter2DWin5Short(short* dst, short* src, int stride, int cols, int rows);

    // Extremum (value farthest from mid-grey) and 2x2 mean filters.
    static void ExtremumFilter(unsigned char* dst, const unsigned char* in0,
                               const unsigned char* in1, const unsigned char* in2, int count);
    static void ExtremumFilter(unsigned char* dst, const unsigned char* in0,
                               const unsigned char* in1, const unsigned char* in2,
                               const unsigned char* in3, const unsigned char* in4, int count);
    static void Filter2x2(unsigned char* dst, const unsigned char* src, int cols, int rows);

    // Frame averaging and persistence. Whole SIMD groups and the elements
    // left over may round or saturate differently (see each definition).
    static void PersistImage(const unsigned char* current, const unsigned char* previous,
                             unsigned char* dst, int currentWeight, int previousWeight, int count);
    static void TemporalAverage2(unsigned char* dst, const unsigned char* src, int count);
    static void TemporalAverage4(unsigned char* dst, const unsigned char* src1,
                                 const unsigned char* src2, const unsigned char* src3, int count);
    static void TemporalAverage4Fast(unsigned char* dst, const unsigned char* src1,
                                     const unsigned char* src2, const unsigned char* src3,
                                     int count);
    static void Average(float* dst, const float* src, int count);
    static void Average(float* dst, const float* a, const float* b, int count, float weight);
    static void Average(short* dst, const short* src, int lines, int stride, int count);
    static void Average2(short* dst, const short* a, const short* b, int count);
    static void WeightedAverage(unsigned char* dst, const unsigned char* a, const unsigned char* b,
                                int count, int percent);
    static void ApplyDivisorMask(unsigned char* dst, const unsigned char* src,
                                 const unsigned short* mask, int count);
    static void MaskAverage(unsigned char* dst, const unsigned char* const* sources,
                            int sourceCount, const unsigned short* mask, int count);
    static void MaskAverage(unsigned char* dst, const unsigned char* const* sources,
                            int sourceCount, const unsigned short* mask, int count,
                            unsigned short* weights);
    static void MaskAverage(short* dst, const short* const* sources, int sourceCount,
                            const unsigned short* mask, int count);
    static void MaskAverageWithDifferentDivisors(unsigned char* dst,
                                                 const unsigned char* const* sources,
                                                 int sourceCount, int count,
                                                 unsigned short* weights);
    // The outer pair is the first and the last source.
    static void AdaptiveAverage(unsigned char* dst, const unsigned char* const* sources,
                                int sourceCount, const unsigned short* mask, int count,
                                unsigned char* select);
    static void WeightAdjustAverage(unsigned char* dst, const unsigned char* const* sources,
                                    int sourceCount, const unsigned short* mask, int count,
                                    unsigned char* select, unsigned char weight);
    static void AddSaturate(short* dst, float* clipped, const short* a, const short* b, int count);

    // Correlation and block matching. Candidate patches that would reach
    // outside their image row are skipped; scores saturate at 255.
    static void RoughCorrelation(unsigned char* image, unsigned short* inRow, unsigned short* inCol,
                                 unsigned short* outRow, unsigned short* outCol, int inCount,
                                 int* outCount, unsigned char* patch, unsigned char* templ,
                                 unsigned char* scores, int halfHeight, int imageCols,
                                 int imageRows, int* scratch, int patchCols, float templStd,
                                 float templMean, int threshold);
    static void FineCorrelation(unsigned char* image, unsigned short* inRow, unsigned short* inCol,
                                unsigned short* outRow, unsigned short* outCol, int inCount,
                                int* outCount, unsigned char* patch, unsigned char* templ,
                                unsigned char* scores, int halfHeight, int imageCols,
                                int imageRows, int* scratch, int patchCols, float templStd,
                                float templMean, int threshold, int colOffset);
    static long long SumAbsDiff(const unsigned char* a, const unsigned char* b, int count);
    static float SumAbsDiff(const float* a, const float* b, int count);
    static double Correlation(const short* a, const short* b, int count);
    static float CorrelationF(const short* a, const short* b, int count);
    static double NormalizedCorrelation(const short* a, const short* b, int count);
    static float NormalizedCorrelationF(const short* a, const short* b, int count);
    static double NormalizedCovariance(const short* a, const short* b, int count);
    static float NormalizedCovarianceF(const short* a, const short* b, int count);
    // 1-based; x counts from firstCol. An all-zero region gives (0, 0).
    static void Centroid(float& x, float& y, const unsigned char* image, int cols, int rows,
                         int firstCol);
    static void Distance(float* dst, const float* src, int count);
    static void MaxAbsoluteValue(short* dst, const short* src, int lines, int stride, int count);

    // Pixel conversions (32-bit pixels are bytes B, G, R, A) and vector
    // arithmetic.
    static void BWToColour(unsigned char* dst, const unsigned char* src, int count,
                           unsigned char alpha);
    static void RGBToColour(unsigned char* dst, const unsigned char* red,
                            const unsigned char* green, const unsigned char* blue, int count,
                            unsigned char alpha);
    static void ColourToBW(unsigned char* dst, const unsigned char* src, int count);
    static void ColourToRGB(unsigned char* red, unsigned char* green, unsigned char* blue,
                            const unsigned char* src, int count);
    static void FloatToByte(unsigned char* dst, const float* src, float scale, int count);
    // table holds 65536 entries: every input maps to a 16-bit index.
    static void FloatToByte(unsigned char* dst, const float* src, const unsigned char* table,
                            int count);
    static void ShortToFloat(float* dst, const short* src, const float* gains, int count);
    static void SumFloatArrays(float* dst, const float* a, const float* b, int count);
    static float SumFloats(const float* src, int count);
    static void FScaleArray(float* dst, const float* src, float scale, int count);
    static float DotProduct(const short* a, const short* b, int count);
    static float FDotProduct(const float* a, const float* b, int count);
    static void FDotProduct(float* sumX, float* sumY, const float* x, const float* y,
                            const float* w, int count);
    static float SumProduct(const int* src, int count);
    static float SumProduct2(const short* src, int count);
};
