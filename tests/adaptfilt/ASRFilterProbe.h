/*
 * Gives tests direct access to the members and single stages of ASRFilter, which otherwise work
 * together inside the filter. The probe keeps no state: each function acts on the filter passed
 * in, and most forward their arguments unchanged. A test first calls prepare() to set up sizes and
 * factors, then takes working buffers from the filter's pool or brings its own, and runs one stage
 * at a time. The asrtest helpers supply the input images.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "adaptfilt/ASRFilter.h"

// White-box access to the filter's kernels, pool and stages for the tests.
class ASRFilterProbe {
public:
    using Level = ASRFilter::Level;

    // Dereferences the store without a check, so the filter must already hold one. The reference
    // is to the filter's own object and ends with it.
    static const ASRKernelStore& kernels(const ASRFilter& f) { return *f.m_kernels; }
    // Unlike kernels(), this can report that there is no pool, by returning null. The filter keeps
    // ownership.
    static const ASRWorkPool* pool(const ASRFilter& f) { return f.m_pool.get(); }
    static unsigned stride(const ASRFilter& f) { return f.m_stride; }

    // Prepares `f` for stage calls on a width x height image with the new
    // pipeline's factors.
    static void prepare(ASRFilter& f, unsigned width, unsigned height, float fx = 1.0f,
                        float fy = 1.0f)
    {
        // Runs before the assignments, so the factors set below are the ones the stages see,
        // whatever initialize() leaves in them.
        f.initialize(width, height);
        f.m_firstFactor = 1;
        f.m_secondFactor = 2;
        f.m_columnFactor = fx;
        f.m_rowFactor = fy;
    }
    // The memory belongs to the pool, which must exist. Asking for the same index again means
    // sharing the buffer, so source, destination and scratch need different ones.
    static int16_t* buffer(const ASRFilter& f, std::size_t i) { return f.m_pool->shorts(i); }
    // Selects the forms of the stages that have wider ones: nullptr for SSE2.
    static void useWide(ASRFilter& f, const ASRWideKernels* wide) { f.m_wide = wide; }
    static void symmetricPass(ASRFilter& f, const int16_t* in, int16_t* out, unsigned rows,
                              unsigned cols, std::ptrdiff_t step, const ASRKernel1D& k, int shift,
                              int bias)
    {
        // The kernel goes in as one braced group, so the order pairs, folded, length has to match
        // the type the filter expects.
        f.symmetricPass(in, out, rows, cols, step, {k.pairs, k.folded, k.length}, shift, bias);
    }

    static void border(ASRFilter& f, Level lv, int bx, int by, const int16_t* src, int16_t* dst)
    {
        f.borderLevel(lv, bx, by, src, dst);
    }
    static void separable(ASRFilter& f, Level lv, const ASRKernel1D& k, const int16_t* bordered,
                          int16_t* dst, int16_t* temp)
    {
        f.separableFilter(lv, k.pairs, k.folded, k.length, bordered, dst, temp);
    }
    static void highPass(ASRFilter& f, Level lv, const ASRHighPassKernel& k,
                         const int16_t* bordered, int16_t* dst)
    {
        f.highPassFilter(lv, k.arr, bordered, dst);
    }
    // Takes no kernel, unlike highPass(), and fills two outputs in one call, so d0 and d45 must be
    // separate buffers.
    static void highPassPair(ASRFilter& f, Level lv, const int16_t* bordered, int16_t* d0,
                             int16_t* d45)
    {
        f.highPassPair(lv, bordered, d0, d45);
    }
    static void axial(ASRFilter& f, Level lv, bool vertical, const int16_t* smooth,
                      const int16_t* even, const int16_t* odd, const int16_t* bordered,
                      int16_t* dst, int16_t* temp)
    {
        f.axialAmplitude(lv, vertical, smooth, even, odd, bordered, dst, temp);
    }
    static void diagonal(ASRFilter& f, Level lv, bool rising, const int16_t* diag,
                         const int16_t* even, const int16_t* odd, const int16_t* bordered,
                         int16_t* dst, int16_t* temp)
    {
        f.diagonalAmplitude(lv, rising, diag, even, odd, bordered, dst, temp);
    }
    static void tensor(ASRFilter& f, int sigma, int size) { f.tensor_lpf(sigma, size); }
    static void tensorSmooth(ASRFilter& f, Level lv, const int16_t* bordered, int16_t* out,
                             int16_t* temp)
    {
        f.tensorSmooth(lv, bordered, out, temp);
    }
    // The factors come as fy, fx here and in floatInterp(), but as fx, fy in prepare(). All are
    // floats, so a swap compiles without complaint and shows only when the two differ.
    static void floatDecimate(ASRFilter& f, const int16_t* src, int16_t* dst, float fy, float fx)
    {
        f.rvz_custom_float_decimate_short(src, dst, fy, fx);
    }
    static void floatInterp(ASRFilter& f, const int16_t* src, int16_t* dst, float fy, float fx)
    {
        f.rvz_custom_float_interp_short(src, dst, fy, fx);
    }
    // Has no level parameter: the filter's own full level is used, so the buffers must fit the
    // size the filter was prepared for.
    static void doubleScalar(ASRFilter& f, const int16_t* src, int16_t* dst)
    {
        f.doubleLevel(f.fullLevel(), true, true, src, dst);
    }
    static void interpLinear(ASRFilter& f, const int16_t* src, int16_t* dst)
    {
        f.rvz_interpLinear_short(src, dst);
    }
    static void customDecimate(ASRFilter& f, const int16_t* src, int16_t* dst, unsigned rowStep,
                               unsigned colStep)
    {
        f.rvz_custom_decimate_short(src, dst, rowStep, colStep);
    }
    static void axialDecimate(ASRFilter& f, const int16_t* src, int16_t* dst)
    {
        f.rvz_deciAxialSamplesOnly_short(src, dst);
    }
    static void axialInterp(ASRFilter& f, const int16_t* src, int16_t* dst)
    {
        f.rvz_interpAxialSamplesOnly_short(src, dst);
    }
    static void customInterp(ASRFilter& f, const int16_t* src, int16_t* dst, unsigned rowFactor,
                             unsigned colFactor)
    {
        f.rvz_custom_interp_short(src, dst, rowFactor, colFactor);
    }
    // The float counterpart of border(); it takes no level, so the size comes from the filter
    // itself.
    static void borderFloat(ASRFilter& f, int bx, int by, const float* src, float* dst)
    {
        f.rvz_imBorder(bx, by, 1, src, dst);
    }
    static float* floatBuffer(const ASRFilter& f, std::size_t i) { return f.m_pool->floats(i); }
    static void downSample(ASRFilter& f, const int16_t* src, int16_t* dst)
    {
        f.rvz_downSample_new_short(src, dst);
    }
    // Calls halveLevel() directly, while halve() goes through downSampleLevel(). Both take the
    // same arguments, so a test can run them on one image and compare the outputs.
    static void halveScalar(ASRFilter& f, Level in, const int16_t* src, int16_t* dst)
    {
        f.halveLevel(in, src, dst);
    }
    static void halve(ASRFilter& f, Level in, const int16_t* src, int16_t* dst)
    {
        f.downSampleLevel(in, src, dst);
    }

    // The adaptive weighting at `lv` over the four images t (weights are
    // written over them); returns nothing, the caller reads t.
    static void weights(ASRFilter& f, Level lv, int16_t* const* t, bool fullNorm = false)
    {
        // Float buffers 0 to 5, and 6 below, are handed over as working memory, so a test must not
        // keep data of its own in them. The array t must hold four valid images.
        ASRFilter::WeightingInputs in = ASRFilter::weightingInputs(
            lv, t[0], t[1], t[2], t[3], f.m_pool->floats(0), f.m_pool->floats(1),
            f.m_pool->floats(2), f.m_pool->floats(3), f.m_pool->floats(4), f.m_pool->floats(5));
        // Set separately because weightingInputs() is not given these two; they have to be in
        // place before the weights are computed.
        in.fullNorm = fullNorm;
        in.measure = f.m_pool->floats(6);
        f.adaptiveWeights(in);
    }
    // Also zeroes the contrast offset, so a value set earlier does not leak into the result. The
    // scalars stay in the filter for later calls.
    static void setWeightingScalars(ASRFilter& f, float lineStrength, float smoothLevel)
    {
        f.m_lineStrength = lineStrength;
        f.m_smoothLevel = smoothLevel;
        f.m_contrastOffset = 0.0f;
    }
    static void reconstructNew(ASRFilter& f, Level lv, Level structure, const int16_t* r1,
                               const int16_t* lp, const int16_t* p0, const int16_t* p45,
                               const int16_t* const* c, int contrast, int16_t* out)
    {
        f.reconstructNew(lv, structure, r1, lp, p0, p45, c, contrast, out);
    }
};

// Image helpers shared by the tests.
namespace asrtest {

// Writes `rows` x `cols` samples of value(y, x) at `stride`.
template <typename F>
void fill(int16_t* image, unsigned cols, unsigned rows, unsigned stride, F value)
{
    // The stride counts samples, not bytes: with a stride of 16, row 2 column 3 is element 35. It
    // must be at least cols or rows overwrite each other, and samples between cols and the stride
    // keep their old contents. Values are narrowed to 16 bits, so 40000 would be stored as -25536.
    for (unsigned y = 0; y < rows; ++y)
        for (unsigned x = 0; x < cols; ++x)
            image[y * stride + x] = static_cast<int16_t>(value(y, x));
}

// A textured test image: blocks, a ramp, a bright line and pseudo-random
// speckle, reproducible.
std::vector<unsigned char> texturedImage(int width, int height, unsigned seed);

}  // namespace asrtest
