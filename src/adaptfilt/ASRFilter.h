/*
 * Declares the filter object, whose one working entry point, applyFilter, drives a long list of
 * private stages. The stages pass images to each other through buffers of m_pool and read the
 * settings of the current call from the member fields, which a pipeline fills before its first
 * stage. The pool and the kernels survive between calls, so repeated calls with equal sizes and
 * settings skip allocation and kernel design. Only the enable switch is shared between objects.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "adaptfilt/ASRKernelStore.h"
#include "adaptfilt/ASRWorkPool.h"

// A forward declaration is enough, as the class holds just a pointer to it.
struct ASRWideKernels;

// Adaptive speckle-reduction filter of 8-bit ultrasound images. It measures,
// at reduced resolution, how strongly and in which direction the image is
// structured and rebuilds the image's detail with direction-dependent
// weights. One object serves one caller at a time; different objects are
// independent.
class ASRFilter {
public:
    // Throws std::runtime_error when the work pool or the kernel store cannot be allocated.
    ASRFilter();
    ~ASRFilter();
    // Copies are ruled out: the buffers are owned through unique_ptr and a second object must not
    // work in them.
    ASRFilter(const ASRFilter&) = delete;
    ASRFilter& operator=(const ASRFilter&) = delete;

    // Filters one width x height image (rows contiguous); src may equal dst.
    // Returns 1, or 0 after a plain copy while the filter is disabled.
    int applyFilter(const unsigned char* src, unsigned char* dst, int width, int height,
                    int s1, int s2, int s3, int s4, int s5, int s6, int s7, int s8, int s9,
                    int s10, int s11, int s12, int s13, int s14, int s15, int s16, int s17,
                    int s18, int s19, int s20, int s21, int s22);

    static bool isEnabled();
    // Acts on all objects at once and is looked up at the start of each applyFilter call, so a
    // change takes effect with the next image.
    static void setEnabled(bool enabled);

    // Told the name of each stage of applyFilter as it finishes, for timing
    // the pipeline stage by stage; none by default.
    using StageListener = void (*)(void* context, const char* stage);
    // The listener runs synchronously inside applyFilter, so its own time counts towards the
    // stages. The context is stored and handed back untouched; the caller keeps it alive. Passing
    // nullptr as listener turns reporting off.
    void setStageListener(StageListener listener, void* context);

private:
    // The probe can call stages singly; it then has to supply the preparation that a pipeline
    // normally does, such as initialize and the kernels.
    friend class ASRFilterProbe;  // white-box access for the unit tests

    // Sizes of one image level of the current call.
    struct Level {
        // Columns of image content. Borders and row padding are not included, so this is not the
        // distance between rows.
        unsigned w;
        unsigned h;
    };

    // The classic reconstruction's variants (mode selectors 6 to 10).
    struct ClassicMode {
        // True only for s6 = 1 with s8 = 1: lowPassInput then leaves out L11.
        bool skipLpc;
        // Handed to blendClassic. It is never true together with skipLpc.
        bool edgeTerm;
        int recon;  // 0 standard, 1 C0 P0 only, 2 the single-direction term
        // Taken from s9, and only when recon is 2; false in the other modes.
        bool useC135;
    };

    // Must run before any stage of a call: it sets the image size and both strides and makes the
    // pool large enough. It may replace the pool, so buffer pointers taken earlier become invalid.
    void initialize(unsigned width, unsigned height);
    bool rvz_init();
    bool rvz_init_params(int lp, int lpc, int lpf, int sigma, int size);
    bool rvz_filter_setup();

    // Kernel design.
    bool iso_lpf(float cutoff, unsigned length, float* taps, int16_t* q15, int16_t* pairs,
                 int16_t* folded);
    bool iso_hpf(float angle, float cutoff, unsigned size, float* taps, int16_t* q15,
                 int16_t* arr);
    // The caller notes sigma and size in the kernel store afterwards. Calling it without that
    // leaves directionalAmplitudes with the border width of the previous kernel.
    bool tensor_lpf(int sigma, int size);
    bool ifft1d(const float* spectrum, unsigned n, float* taps);
    bool ifft2d(const float* spectrum, unsigned size, float* taps);
    void buildLowPass(ASRKernel1D& k, float cutoff, int length, unsigned& builds);
    // The builders take no arguments, so the cut-off fields have to be stored before they are
    // called, as both pipelines do.
    void buildLpc();
    void buildLp();
    void buildLpf();
    // Goes with buildLp: both depend on the same cache key, builtLpCut.
    void buildHighPass();

    // Pipelines.
    void runNewPipeline(const unsigned char* src, const int* s);
    // s points to 23 values of which s[0] is unused, as for the new pipeline.
    void runClassicPipeline(const unsigned char* src, const int* s);
    void loadSource(const unsigned char* src);
    // Needs the bordered source that loadSource left in kBordered, so no stage that borders
    // another level may come between the two.
    void lowPassInput(bool withLpc, int16_t* l7);
    // Uses kLpfOut, kLp, kP0 and kP45 for raw amplitudes, besides kBordered and kTemp; whatever
    // they held is lost.
    void directionalAmplitudes(const int16_t* level, Level lv, int set);
    void highPassBands(const int16_t* level, Level lv);
    // Reads the bytes the blend stage put into the kJxx buffer, so nothing may write there in
    // between.
    void copyStagingTo(unsigned char* dst) const;
    void stageDone(const char* stage) const;

    // Levels.
    Level fullLevel() const { return {m_columns, m_rows}; }
    Level levelOf(unsigned f) const;
    // Column factor first, then row factor; the float resampling functions below take them the
    // other way round. Swapping them goes unnoticed while both are equal.
    Level levelOf(float fx, float fy) const;
    Level halfOf(Level lv) const;

    // Stages: border, resampling.
    bool rvz_imBorder_short(int bx, int by, unsigned f, const int16_t* src, int16_t* dst);
    bool rvz_imBorder_new_short(int bx, int by, float fx, float fy, const int16_t* src,
                                int16_t* dst);
    bool rvz_imBorder(int bx, int by, unsigned f, const float* src, float* dst);
    // bx and by are separate because the 0 and 90 degree filters need 6 samples along one axis and
    // 5 along the other.
    void borderLevel(Level lv, int bx, int by, const int16_t* src, int16_t* dst) const;
    bool rvz_decimate_short(const int16_t* src, int16_t* dst);
    bool rvz_custom_float_decimate_short(const int16_t* src, int16_t* dst, float fy, float fx);
    // The new pipeline uses it twice, for R1 to R2 and for Lp to Lq, so both results match the
    // level at which the weights are computed.
    bool rvz_downSample_new_short(const int16_t* src, int16_t* dst);
    bool rvz_downSample_short(const int16_t* src, int16_t* dst);
    void downSampleLevel(Level in, const int16_t* src, int16_t* dst) const;
    unsigned halveInterior(Level in, const int16_t* src, int16_t* dst) const;
    void halveLevel(Level in, const int16_t* src, int16_t* dst, unsigned firstColumn = 0) const;
    bool rvz_interpLinear_short(const int16_t* src, int16_t* dst);
    // Needed only when a factor differs from 1.0; otherwise the reconstruction already is the
    // full-size image.
    bool rvz_custom_float_interp_short(const int16_t* src, int16_t* dst, float fy, float fx);
    bool rvz_custom_decimate_short(const int16_t* src, int16_t* dst, unsigned rowStep,
                                   unsigned colStep);
    bool rvz_custom_interp_short(const int16_t* src, int16_t* dst, unsigned rowFactor,
                                 unsigned colFactor);
    bool rvz_deciAxialSamplesOnly_short(const int16_t* src, int16_t* dst);
    bool rvz_interpAxialSamplesOnly_short(const int16_t* src, int16_t* dst);
    void doubleLevel(Level in, bool doubleRows, bool doubleCols, const int16_t* src,
                     int16_t* dst, unsigned firstColumn = 0) const;
    unsigned doubleBothInterior(Level out, const int16_t* src, int16_t* dst) const;

    // Stages: filters. `bordered` holds the level with the filter's border.
    bool rvz_isoFilter2_short_SSE(const int16_t* pairs, const int16_t* folded, int length,
                                  unsigned f, const int16_t* bordered, int16_t* dst,
                                  int16_t* temp);
    // Takes fx before fy, the opposite of the float resampling functions.
    bool rvz_isoFilter2_short_new_SSE(const int16_t* pairs, const int16_t* folded, int length,
                                      float fx, float fy, const int16_t* bordered,
                                      int16_t* dst, int16_t* temp);
    bool rvz_isoFilter3_short_SSE(const int16_t* pairs, const int16_t* folded, int length,
                                  unsigned f, const int16_t* bordered, int16_t* dst,
                                  int16_t* temp);
    // Expects a border of 3. lowPassInput gets that by passing a pointer 2 rows and 2 columns into
    // the image bordered by 5.
    bool rvz_isoFilter4_short_SSE(const int16_t* pairs, const int16_t* folded, int length,
                                  unsigned f, const int16_t* bordered, int16_t* dst,
                                  int16_t* temp);
    // Borrowed pointers; the arrays must outlive the pass that uses them.
    struct Taps {
        const int16_t* pairs;
        const int16_t* folded;
        int length;
    };
    void symmetricPass(const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                       std::ptrdiff_t step, const Taps& taps, int shift, int bias) const;
    void tapRun(const int16_t* in, int16_t* out, unsigned rows, unsigned cols,
                std::ptrdiff_t step, const int16_t* pairs, int n, int shift, int bias) const;
    void amplitudeRun(const int16_t* in, int16_t* out, Level lv, const std::ptrdiff_t* offs, int n,
                      const int16_t* pairsC, const int16_t* pairsD) const;
    void separableFilter(Level lv, const int16_t* pairs, const int16_t* folded, int length,
                         const int16_t* bordered, int16_t* dst, int16_t* temp) const;
    bool rvz_aniFilter1_short_SSE(const int16_t* arr, const int16_t* bordered, int size,
                                  unsigned f, int16_t* dst);
    bool rvz_aniFilter1_short_new_SSE(const int16_t* arr, const int16_t* bordered, int size,
                                      float fx, float fy, int16_t* dst);
    void highPassFilter(Level lv, const int16_t* arr, const int16_t* bordered,
                        int16_t* dst) const;
    // Produces both bands from the one bordered image that highPassBands also used for Lp.
    void highPassPair(Level lv, const int16_t* bordered, int16_t* dst0, int16_t* dst45) const;

    // alpha and beta deliver the 0 and 90 degree amplitudes. The forms without `old` serve the
    // classic pipeline, the `old` ones the new pipeline.
    bool rvz_alpha_short_SSE(const int16_t* smooth, const int16_t* even, const int16_t* odd,
                             const int16_t* bordered, int16_t* dst, int16_t* temp);
    bool rvz_alpha_short_old_SSE(const int16_t* smooth, const int16_t* even, const int16_t* odd,
                                 const int16_t* bordered, int16_t* dst, int16_t* temp);
    bool rvz_beta_short_SSE(const int16_t* smooth, const int16_t* even, const int16_t* odd,
                            const int16_t* bordered, int16_t* dst, int16_t* temp);
    bool rvz_beta_short_old_SSE(const int16_t* smooth, const int16_t* even, const int16_t* odd,
                                const int16_t* bordered, int16_t* dst, int16_t* temp);
    // `even` and `odd` here are the 25-entry arrays of bandTaps, not the 13 taps alpha and beta
    // receive. The odd taps arrive negated.
    bool rvz_gama_short_SSE(const int16_t* diag, const int16_t* even, const int16_t* odd,
                            const int16_t* bordered, int16_t* dst, int16_t* temp);
    bool rvz_multiResolution_new_SSE(const int16_t* diag, const int16_t* even,
                                     const int16_t* odd, const int16_t* bordered, int16_t* dst,
                                     int16_t* temp);
    // Counterpart of rvz_gama_short_SSE for 135 degrees; the odd taps arrive with their stored
    // sign.
    bool rvz_quater_short_SSE(const int16_t* diag, const int16_t* even, const int16_t* odd,
                              const int16_t* bordered, int16_t* dst, int16_t* temp);
    bool rvz_highResolution_short_new_SSE(const int16_t* diag, const int16_t* even,
                                          const int16_t* odd, const int16_t* bordered,
                                          int16_t* dst, int16_t* temp);
    void axialAmplitude(Level lv, bool vertical, const int16_t* smooth, const int16_t* even,
                        const int16_t* odd, const int16_t* bordered, int16_t* dst,
                        int16_t* temp) const;
    void diagonalAmplitude(Level lv, bool rising, const int16_t* diag, const int16_t* even,
                           const int16_t* odd, const int16_t* bordered, int16_t* dst,
                           int16_t* temp) const;
    // Takes the raw amplitudes without a border, unlike the variant below.
    bool rvz_tensorSpecialFilter_short_SSE(const int16_t* a0, const int16_t* a45,
                                           const int16_t* a90, const int16_t* a135,
                                           int16_t* out0, int16_t* out45, int16_t* out90,
                                           int16_t* out135, int16_t* temp);
    // The inputs must already carry a border as wide as the built tensor size. The outputs may be
    // the same buffers as the inputs, which is how directionalAmplitudes calls it.
    bool rvz_tensorSpecialFilter_new_short_SSE(const int16_t* b0, const int16_t* b45,
                                               const int16_t* b90, const int16_t* b135,
                                               int16_t* out0, int16_t* out45, int16_t* out90,
                                               int16_t* out135, int16_t* temp);
    void tensorSmooth(Level lv, const int16_t* bordered, int16_t* out, int16_t* temp) const;
    Level structureLevel() const;
    Level structureLevelClassic() const;

    // Adaptive weighting.
    bool rvz_ASRFormCalc_short_SSE(int16_t* t0, int16_t* t45, int16_t* t90, int16_t* t135,
                                   float* jxx, float* jxy, float* jyy, float* lambda1,
                                   float* lambda2, float* mask, int s6, int s7, int s8, int s10);
    // Chosen by the new pipeline when settings 13, 15 and 16 are all zero.
    bool rvz_ASRFormCalc_new_short_SSE(int16_t* t0, int16_t* t45, int16_t* t90, int16_t* t135,
                                       float* jxx, float* jxy, float* jyy, float* lambda1,
                                       float* lambda2, float* mask, int s6, int s7, int s8,
                                       int s10);
    // Chosen when setting 13, 15 or 16 is nonzero. noiseModel is true if 15 or 16 is set, fullNorm
    // if 13 is; with s13 = 1 and the others 0, only fullNorm is true.
    bool new_rvz_ASRFormCalc_new_short_SSE(int16_t* t0, int16_t* t45, int16_t* t90,
                                           int16_t* t135, float* jxx, float* jxy, float* jyy,
                                           float* lambda1, float* lambda2, float* mask,
                                           int s6, int s7, int s8, int s10, float* measure,
                                           const int16_t* lq, bool noiseModel, bool fullNorm);
    bool new_rvz_ASRFormCalc_short_SSE(int16_t* t0, int16_t* t45, int16_t* t90,
                                       int16_t* t135, float* jxx, float* jxy, float* jyy,
                                       float* lambda1, float* lambda2, float* mask, int s6,
                                       int s7, int s8, int s10, float* measure,
                                       const int16_t* lq, bool noiseModel, bool fullNorm);
    // Owns nothing: the pointers refer to buffers of the caller, and t is both input and output.
    struct WeightingInputs {
        Level lv;
        int16_t* t[4];  // 0, 45, 90, 135 degrees; weights are written over them
        float* jxx;
        float* jxy;
        float* jyy;
        float* lambda1;
        float* lambda2;
        float* mask;
        float* measure;
        const int16_t* lq;
        bool noiseModel;
        bool fullNorm;
        bool threshold;
        float theta;
    };
    void adaptiveWeights(const WeightingInputs& in) const;
    static WeightingInputs weightingInputs(Level lv, int16_t* t0, int16_t* t45, int16_t* t90,
                                           int16_t* t135, float* jxx, float* jxy, float* jyy,
                                           float* lambda1, float* lambda2, float* mask);
    static void setThreshold(WeightingInputs& in, int s6, int s7, int s8, int s10);
    void weightsWithOptions(Level lv, int16_t* const* t, float* const* j, float* measure,
                            const int16_t* lq, bool noiseModel, bool fullNorm) const;

    // Takes two sizes because R1 and the bands are at `lv` while the weights `c` are at the
    // coarser `structure` level. The pipeline passes the former R2 buffer as `out`, so R2 must no
    // longer be needed.
    void reconstructNew(Level lv, Level structure, const int16_t* r1, const int16_t* lp,
                        const int16_t* p0, const int16_t* p45, const int16_t* const* c,
                        int contrast, int16_t* out) const;
    void reconstructClassic(Level lv, const ClassicMode& mode, const int16_t* d1,
                            const int16_t* lp, const int16_t* p0, const int16_t* p45,
                            const int16_t* const* c, int16_t* out) const;
    // u must be within 0 .. 255; runNewPipeline clamps it. `out` is the staging area rather than
    // the caller's image.
    void blendNew(const int16_t* f, const int16_t* in, const int16_t* l11, int u,
                  unsigned char* out) const;
    void blendClassic(const int16_t* f, const int16_t* in, const int16_t* l11, bool edgeTerm,
                      unsigned char* out) const;
    int edgeWeight() const;

    // Null only after a failed enlargement; the next applyFilter call with the filter enabled
    // allocates it again.
    std::unique_ptr<ASRWorkPool> m_pool;
    // Holds the kernels together with the settings they were built from, which decide whether a
    // call must rebuild them.
    std::unique_ptr<ASRKernelStore> m_kernels;
    unsigned m_rows = 0;
    unsigned m_columns = 0;
    // Setting 18 divided by 10, at least 0.1; 30 gives 3.0. The new pipeline writes it on each
    // run.
    float m_lpfCutoff = 3.0f;
    int m_lpfLength = 7;
    // Reduction of the level on which the bands are computed: 2 in the classic pipeline, 1 in the
    // new one, which uses the two float factors instead.
    unsigned m_firstFactor = 2;
    // Both float factors are at least 1.0, because a smaller one would enlarge the level beyond
    // the work buffers.
    float m_columnFactor = 1.0f;
    float m_rowFactor = 1.0f;
    // Doubles as the marker of the running pipeline: 1 for classic, 2 for new.
    unsigned m_secondFactor = 1;
    int m_tensorSigma = 3;
    // The new pipeline's clamped setting, 1 .. 7. The border width is not read from here but from
    // the size recorded in the kernel store.
    int m_tensorSize = 1;
    // Setting 1 divided by 10, so 28 gives 2.8.
    float m_lineStrength = 2.8f;
    // Setting 2 in quarters, so 32 gives 8.0.
    float m_smoothLevel = 8.0f;
    // Settings 15 and 16 in hundredths; a nonzero value in either switches the noise model on.
    float m_sigmaMP = 0.0f;
    float m_sigmaMM = 0.0f;
    float m_anisotropyBalance = 0.5f;
    // The new pipeline resets it to 0 so that a value from an earlier classic call on the same
    // object does not carry over.
    float m_contrastOffset = 0.0f;
    float m_lpCutoff = 1.0f;
    // 15 taps reach 7 samples to each side, the border highPassBands applies. A longer kernel
    // needs that border, and possibly the stride, widened too.
    int m_lpLength = 15;
    int m_hpKernelSize = 15;
    // Setting 3 as it is, without scaling.
    float m_weight = 0.5f;
    float m_lpcCutoff = 2.0f;
    // 11 taps need the border of 5 that loadSource lays around the source.
    int m_lpcLength = 11;
    // Distance between rows in 16-bit samples, a multiple of 8: 640 columns plus 22 of border make
    // 662, rounded up to 664.
    unsigned m_stride = 0;
    // Distance between rows of the output staging area, in bytes and not in samples.
    unsigned m_stagingStride = 0;
    // The forms of the hottest stages for the widest instruction set the
    // processor has; nullptr for the SSE2 forms, which the tests also select
    // to compare with.
    const ASRWideKernels* m_wide = nullptr;
    StageListener m_stageListener = nullptr;
    // Not owned; handed to the listener unchanged.
    void* m_stageContext = nullptr;
};
