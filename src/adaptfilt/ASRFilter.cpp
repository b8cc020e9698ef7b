/*
 * Runs one 8-bit image through speckle reduction as a chain of stages over a pool of shared
 * buffers. applyFilter sizes the pool, picks one of two pipelines by s11 and copies the finished
 * bytes out last. Both pipelines turn settings into fields, rebuild kernels whose settings
 * changed, low-pass the source, derive directional amplitudes and weights, rebuild the detail with
 * them and blend it with the input. Buffers change role along the way, so a stage moved earlier or
 * later can read data that another has overwritten.
 */
#include "adaptfilt/ASRFilter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "adaptfilt/ASRCoefficientSet.h"
#include "adaptfilt/ASRWideKernels.h"

namespace {

// One switch for all filter objects of the process. It starts off, so applyFilter merely copies
// until setEnabled(true) is called.
bool g_isEnabled = false;

constexpr std::size_t kInitialCapacity = 0x80000;

// Work pool roles. Later stages reuse the buffers of stages whose results
// are no longer needed.
enum ShortBuffer : std::size_t {
    kInput,      // I, the source as 16-bit samples
    kLpcOut,     // L11
    kLpfOut,     // L7; later one raw amplitude, then Lq
    kBordered,   // bordered stage input; later the full-size reconstruction F
    kTemp,       // the separable filters' intermediate pass
    kDecimated,  // R1 (new) or D1 (classic)
    kStructure,  // R2; later the reconstruction at the decimated level
    kT0,
    kT45,
    kT90,
    kT135,
    // Before the bands are computed, kLp, kP0 and kP45 carry the raw 45, 90 and 135 degree
    // amplitudes inside directionalAmplitudes.
    kLp,
    kP0,
    kP45,
};

// kJxx has a second life: once the weights exist, the blend stage writes the output bytes into it
// and copyStagingTo reads them from there.
enum FloatBuffer : std::size_t { kJxx, kJxy, kJyy, kLambda1, kLambda2, kMask, kMeasure };

// The diagonal band kernels as the amplitude filters read them: E or O at
// t = -6..6 on the diagonal, then half-way t + 0.5 for t = -6..5.
std::array<int16_t, 25> bandTaps(const ASRCoefficientSet& set, bool odd, int sign)
{
    // Entries 0 .. 12 are the diagonal taps with t = 0 at 6, entries 13 .. 24 the half-way taps
    // with t = 0 at 19. With set 0, odd and sign -1, t = -6 yields 158 from diagonalTap and is
    // stored as -158.
    std::array<int16_t, 25> taps{};
    for (int t = -6; t <= 6; ++t)
        taps[t + 6] = static_cast<int16_t>(sign * set.diagonalTap(odd, t));
    for (int t = -6; t <= 5; ++t)
        taps[13 + t + 6] = static_cast<int16_t>(sign * set.halfwayTap(odd, t));
    return taps;
}

// Every failed allocation of the filter reports the same way.
template <typename T, typename... Args>
std::unique_ptr<T> allocate(Args&&... args)
{
    // Only std::bad_alloc is translated; another exception from T's constructor passes through
    // unchanged.
    try {
        return std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("ASR Filter buffer allocation failed");
    }
}

}  // namespace

// The pool and the kernel store must exist before rvz_init runs. A failed allocation of either
// leaves the constructor as std::runtime_error.
ASRFilter::ASRFilter()
    : m_pool(allocate<ASRWorkPool>(kInitialCapacity)),
      m_kernels(allocate<ASRKernelStore>()),
      m_wide(ASRWideKernels::best())
{
    rvz_init();
}

ASRFilter::~ASRFilter() = default;

bool ASRFilter::isEnabled() { return g_isEnabled; }

void ASRFilter::setEnabled(bool enabled) { g_isEnabled = enabled; }

void ASRFilter::setStageListener(StageListener listener, void* context)
{
    m_stageListener = listener;
    m_stageContext = context;
}

void ASRFilter::stageDone(const char* stage) const
{
    if (m_stageListener)
        m_stageListener(m_stageContext, stage);
}

void ASRFilter::initialize(unsigned width, unsigned height)
{
    m_columns = width;
    m_rows = height;
    // Wide enough for the widest bordered level (11 on each side) and for the
    // last group of 8 columns a filter computes.
    m_stride = (width + 22 + 7) & ~7u;
    // Rows of the output staging area are padded to a multiple of 16 bytes: 640 stays 640, 650
    // becomes 656.
    m_stagingStride = (width + 15) & ~15u;
    // The 48 extra rows and columns exceed what rounding down to 8 drops plus the widest border. A
    // 640 x 480 image needs 528 x 688 = 363264 elements, which the initial 524288 already cover.
    const std::size_t needed =
        (std::size_t{height & ~7u} + 48) * (std::size_t{width & ~7u} + 48);
    // The pool only grows, so a smaller image after a larger one reuses it. m_pool is null here if
    // an earlier enlargement threw.
    if (m_pool && m_pool->capacity() >= needed)
        return;
    // Releasing the old pool first keeps the two from existing at once. If the new allocation
    // throws, the pointer stays null and the next call allocates again.
    m_pool.reset();
    m_pool = allocate<ASRWorkPool>(needed);
}

int ASRFilter::applyFilter(const unsigned char* src, unsigned char* dst, int width, int height,
                           int s1, int s2, int s3, int s4, int s5, int s6, int s7, int s8, int s9,
                           int s10, int s11, int s12, int s13, int s14, int s15, int s16, int s17,
                           int s18, int s19, int s20, int s21, int s22)
{
    const bool empty = width <= 0 || height <= 0;
    if (!g_isEnabled) {
        // memmove rather than memcpy, because src and dst may overlap without being equal.
        if (!empty && src != dst)
            std::memmove(dst, src, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        return 0;
    }
    // An enabled filter answers 1 for an empty image and leaves dst untouched. The later stages
    // rely on at least one row and one column, for example when loadSource repeats the last sample
    // of a row.
    if (empty)
        return 1;
    initialize(static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The padding element at index 0 makes s[n] the same setting as the parameter sn.
    const int s[23] = {0,   s1,  s2,  s3,  s4,  s5,  s6,  s7,  s8,  s9,  s10, s11,
                       s12, s13, s14, s15, s16, s17, s18, s19, s20, s21, s22};
    if (s11 != 0)
        runNewPipeline(src, s);
    else
        runClassicPipeline(src, s);
    // dst is first written here, long after loadSource took its copy of src, which is what allows
    // filtering in place.
    copyStagingTo(dst);
    stageDone("copy out");
    return 1;
}

void ASRFilter::runNewPipeline(const unsigned char* src, const int* s)
{
    ASRKernelStore& k = *m_kernels;
    const ASRWorkPool& pool = *m_pool;
    // Factors below 1.0 would resample past the work buffers; cut-offs must
    // stay positive, the tensor size within the kernels' range, u below 256.
    const int lpCut = std::max(s[5], 1);
    const int lpcCut = std::max(s[17], 1);
    const int lpfCut = std::max(s[18], 1);
    const int tensorSize = std::clamp(s[19], 1, 7);
    const int u = std::clamp(s[12], 0, 255);
    m_firstFactor = 1;
    // directionalAmplitudes and highPassBands tell the pipelines apart by this value: 1 means
    // classic. It must be set before either runs.
    m_secondFactor = 2;
    // A setting of 15 resamples rows by 1.5; 10 or less gives exactly 1.0, which the unitFactors
    // comparison below depends on.
    m_rowFactor = static_cast<float>(std::max(s[21], 10)) / 10.0f;
    m_columnFactor = static_cast<float>(std::max(s[22], 10)) / 10.0f;
    m_lineStrength = static_cast<float>(s[1]) / 10.0f;
    m_smoothLevel = static_cast<float>(s[2]) * 0.25f;
    m_weight = static_cast<float>(s[3]);
    m_lpCutoff = static_cast<float>(lpCut) / 10.0f;
    m_tensorSigma = s[14];
    m_sigmaMP = static_cast<float>(s[15]) / 100.0f;
    m_sigmaMM = static_cast<float>(s[16]) / 100.0f;
    m_lpcCutoff = static_cast<float>(lpcCut) / 10.0f;
    m_lpfCutoff = static_cast<float>(lpfCut) / 10.0f;
    m_tensorSize = tensorSize;
    m_contrastOffset = 0.0f;

    // Kernels are cached under the integer setting they were built from. The setting is noted only
    // after the build, so a build that throws is repeated on the next call. The high-pass kernels
    // share the key of Lp and must be rebuilt along with it.
    if (lpCut != k.builtLpCut) {
        buildLp();
        buildHighPass();
        k.builtLpCut = lpCut;
    }
    if (lpcCut != k.builtLpcCut) {
        buildLpc();
        k.builtLpcCut = lpcCut;
    }
    if (lpfCut != k.builtLpfCut) {
        buildLpf();
        k.builtLpfCut = lpfCut;
    }
    // The recorded size is more than a cache key: directionalAmplitudes uses it as the border
    // width around the raw amplitudes.
    if (s[14] != k.builtTensorSigma || tensorSize != k.builtTensorSize) {
        tensor_lpf(s[14], tensorSize);
        k.builtTensorSigma = s[14];
        k.builtTensorSize = tensorSize;
    }

    stageDone("kernels");
    loadSource(src);
    const float fx = m_columnFactor;
    const float fy = m_rowFactor;
    // Without resampling R1 is L7 and the reconstruction is F: each stage
    // then writes where the next reads instead of copying the whole image.
    const bool unitFactors = fx == 1.0f && fy == 1.0f;
    int16_t* r1 = pool.shorts(kDecimated);
    lowPassInput(true, unitFactors ? r1 : pool.shorts(kLpfOut));
    // The resampling functions take the row factor first, unlike levelOf, which takes the column
    // factor first.
    if (!unitFactors)
        rvz_custom_float_decimate_short(pool.shorts(kLpfOut), r1, fy, fx);
    rvz_downSample_new_short(r1, pool.shorts(kStructure));
    stageDone("resample R1 R2");
    // This overwrites kLpfOut and kBordered, so R1 and R2 must have been derived from L7 by now.
    directionalAmplitudes(pool.shorts(kStructure), structureLevel(), s[20]);
    const Level r1Level = levelOf(fx, fy);
    // Has to follow the amplitudes, whose raw results occupied kLp, kP0 and kP45 until the tensor
    // smoothing consumed them.
    highPassBands(r1, r1Level);
    int16_t* lq = pool.shorts(kLpfOut);
    // Lq is Lp brought down to the level of the weights. It is made before the weighting because
    // that stage may read it.
    rvz_downSample_new_short(pool.shorts(kLp), lq);
    stageDone("resample Lq");

    int16_t* t[4] = {pool.shorts(kT0), pool.shorts(kT45), pool.shorts(kT90), pool.shorts(kT135)};
    float* j[6] = {pool.floats(kJxx),     pool.floats(kJxy),     pool.floats(kJyy),
                   pool.floats(kLambda1), pool.floats(kLambda2), pool.floats(kMask)};
    // Settings 13, 15 and 16 are extensions of the weighting; with all three at zero the plain
    // form runs, which needs neither Lq nor the measure buffer.
    if (s[13] != 0 || s[15] != 0 || s[16] != 0)
        new_rvz_ASRFormCalc_new_short_SSE(t[0], t[1], t[2], t[3], j[0], j[1], j[2], j[3], j[4],
                                          j[5], s[6], s[7], s[8], s[10], pool.floats(kMeasure), lq,
                                          s[15] != 0 || s[16] != 0, s[13] != 0);
    else
        rvz_ASRFormCalc_new_short_SSE(t[0], t[1], t[2], t[3], j[0], j[1], j[2], j[3], j[4], j[5],
                                      s[6], s[7], s[8], s[10]);
    stageDone("weights");

    // R2 has served its purpose once the amplitudes exist, so its buffer takes the reconstruction.
    int16_t* rec = pool.shorts(kStructure);
    reconstructNew(r1Level, structureLevel(), r1, pool.shorts(kLp), pool.shorts(kP0),
                   pool.shorts(kP45), t, s[4], rec);
    stageDone("reconstruct");
    // kBordered is free again after highPassBands, the last stage here to read a bordered level.
    int16_t* full = unitFactors ? rec : pool.shorts(kBordered);
    if (!unitFactors)
        rvz_custom_float_interp_short(rec, full, fy, fx);
    stageDone("interpolate");
    blendNew(full, pool.shorts(kInput), pool.shorts(kLpcOut), u,
             reinterpret_cast<unsigned char*>(pool.floats(kJxx)));
    stageDone("blend");
}

// Works at a fixed reduction by 2 and, unlike the new pipeline, computes the weights before the
// high-pass bands, since its weighting does not read Lp.
void ASRFilter::runClassicPipeline(const unsigned char* src, const int* s)
{
    ASRKernelStore& k = *m_kernels;
    const ASRWorkPool& pool = *m_pool;
    const int lpCut = std::max(s[5], 1);
    m_firstFactor = 2;
    m_secondFactor = 1;
    m_lineStrength = static_cast<float>(s[1]) / 10.0f;
    m_smoothLevel = static_cast<float>(s[2]) * 0.25f;
    m_weight = static_cast<float>(s[3]);
    // Setting 20 is neutral: 20 gives 0, 30 gives 0.5 and 0 gives -1.
    m_contrastOffset = static_cast<float>(s[4] - 20) / 20.0f;
    m_lpCutoff = static_cast<float>(lpCut) / 10.0f;

    if (lpCut != k.builtLpCut) {
        buildLp();
        buildHighPass();
        k.builtLpCut = lpCut;
    }
    // This pipeline has one fixed tensor kernel. An object that alternates between the pipelines
    // rebuilds it whenever the new one used another sigma or size.
    if (k.builtTensorSigma != 10 || k.builtTensorSize != 7) {
        tensor_lpf(10, 7);
        k.builtTensorSigma = 10;
        k.builtTensorSize = 7;
    }

    // Default for combinations not matched below: with s6 = 0 and s8 = 0 the standard
    // reconstruction runs with the edge term. s9 counts only when s6 = 0 and s8 = 1.
    ClassicMode mode{false, s[8] == 0, 0, false};
    if (s[6] == 1 && s[8] == 1)
        mode = {true, false, 0, false};
    else if (s[6] == 1 && s[8] == 0)
        mode = {false, true, 1, false};
    else if (s[6] == 0 && s[8] == 1)
        mode = {false, false, 2, s[9] != 0};

    stageDone("kernels");
    loadSource(src);
    // When L11 is skipped its buffer keeps old contents; that mode also has edgeTerm false, which
    // is passed to the blend along with the buffer.
    lowPassInput(!mode.skipLpc, pool.shorts(kLpfOut));
    int16_t* d1 = pool.shorts(kDecimated);
    rvz_decimate_short(pool.shorts(kLpfOut), d1);
    stageDone("resample D1");
    directionalAmplitudes(d1, structureLevelClassic(), 0);

    int16_t* t[4] = {pool.shorts(kT0), pool.shorts(kT45), pool.shorts(kT90), pool.shorts(kT135)};
    rvz_ASRFormCalc_short_SSE(t[0], t[1], t[2], t[3], pool.floats(kJxx), pool.floats(kJxy),
                              pool.floats(kJyy), pool.floats(kLambda1), pool.floats(kLambda2),
                              pool.floats(kMask), s[6], s[7], s[8], s[10]);
    stageDone("weights");

    const Level half = levelOf(m_firstFactor);
    // Replaces the raw amplitudes in kLp, kP0 and kP45, so it must come after
    // directionalAmplitudes. D1 is still intact in kDecimated.
    highPassBands(d1, half);
    int16_t* rec = pool.shorts(kStructure);
    reconstructClassic(half, mode, d1, pool.shorts(kLp), pool.shorts(kP0), pool.shorts(kP45), t,
                       rec);
    stageDone("reconstruct");
    int16_t* full = pool.shorts(kBordered);
    rvz_interpLinear_short(rec, full);
    stageDone("interpolate");
    blendClassic(full, pool.shorts(kInput), pool.shorts(kLpcOut), mode.edgeTerm,
                 reinterpret_cast<unsigned char*>(pool.floats(kJxx)));
    stageDone("blend");
}

// The source as 16-bit samples, and in the same pass the same bordered by
// 5 on every side (rows repeated above and below, samples left and right),
// which both low-pass filters read.
void ASRFilter::loadSource(const unsigned char* src)
{
    constexpr unsigned kBorder = 5;
    int16_t* image = m_pool->shorts(kInput);
    int16_t* bordered = m_pool->shorts(kBordered);
    auto borderedRow = [&](unsigned y) { return bordered + std::size_t{y} * m_stride; };
    for (unsigned y = 0; y < m_rows; ++y) {
        const unsigned char* in = src + std::size_t{y} * m_columns;
        int16_t* out = image + std::size_t{y} * m_stride;
        for (unsigned x = 0; x < m_columns; ++x)
            out[x] = in[x];
        int16_t* row = borderedRow(y + kBorder);
        std::fill(row, row + kBorder, out[0]);
        std::memcpy(row + kBorder, out, m_columns * sizeof(int16_t));
        std::fill(row + kBorder + m_columns, row + 2 * kBorder + m_columns, out[m_columns - 1]);
    }
    const std::size_t rowBytes = (m_columns + 2 * kBorder) * sizeof(int16_t);
    // Runs after the side borders are filled and copies whole bordered rows, so the corners are
    // covered too. Row 5 is the first image row and row m_rows + 4 the last.
    for (unsigned k = 0; k < kBorder; ++k) {
        std::memcpy(borderedRow(k), borderedRow(kBorder), rowBytes);
        std::memcpy(borderedRow(m_rows + kBorder + k), borderedRow(m_rows + kBorder - 1), rowBytes);
    }
    stageDone("load");
}

// L11 (LPC kernel, border 5) and L7 (LPF kernel, border 3, into `l7`) of
// the input, both from the source bordered by 5.
void ASRFilter::lowPassInput(bool withLpc, int16_t* l7)
{
    const ASRWorkPool& pool = *m_pool;
    const ASRKernelStore& k = *m_kernels;
    const int16_t* bordered = pool.shorts(kBordered);
    if (withLpc) {
        rvz_isoFilter3_short_SSE(k.lpc.pairs, k.lpc.folded, k.lpc.length, 1, bordered,
                                 pool.shorts(kLpcOut), pool.shorts(kTemp));
        stageDone("low-pass L11");
    }
    // Starting 2 rows and 2 columns further in leaves 3 of the 5 border samples on each side, half
    // the length of a 7-tap filter.
    rvz_isoFilter4_short_SSE(k.lpf.pairs, k.lpf.folded, k.lpf.length, 1,
                             bordered + 2 * std::size_t{m_stride} + 2, l7, pool.shorts(kTemp));
    stageDone("low-pass L7");
}

// The four tensor-smoothed directional amplitudes of `level` into T0..T135.
// The classic pipeline runs at the first factor's level with set 0.
void ASRFilter::directionalAmplitudes(const int16_t* level, Level lv, int set)
{
    const ASRWorkPool& pool = *m_pool;
    const bool classic = m_secondFactor == 1;
    const ASRCoefficientSet& c = ASRCoefficientSet::select(set);
    int16_t* bordered = pool.shorts(kBordered);
    int16_t* temp = pool.shorts(kTemp);
    // Ordered 0, 45, 90, 135 degrees like out, though the code fills 0, 2, 1, 3. `level` must not
    // be one of these buffers, nor kBordered or kTemp, since all are overwritten while it is still
    // being read.
    int16_t* raw[4] = {pool.shorts(kLpfOut), pool.shorts(kLp), pool.shorts(kP0), pool.shorts(kP45)};
    int16_t* out[4] = {pool.shorts(kT0), pool.shorts(kT45), pool.shorts(kT90), pool.shorts(kT135)};

    // The borders match the half lengths of the filters: 6 for 13 taps and 5 for 11. The 90 degree
    // filter needs them swapped, and the diagonal ones need 5 + 6 = 11 both ways.
    borderLevel(lv, 6, 5, level, bordered);
    if (classic)
        rvz_alpha_short_SSE(c.smooth, c.even, c.odd, bordered, raw[0], temp);
    else
        rvz_alpha_short_old_SSE(c.smooth, c.even, c.odd, bordered, raw[0], temp);

    borderLevel(lv, 5, 6, level, bordered);
    if (classic)
        rvz_beta_short_SSE(c.smooth, c.even, c.odd, bordered, raw[2], temp);
    else
        rvz_beta_short_old_SSE(c.smooth, c.even, c.odd, bordered, raw[2], temp);

    const auto even = bandTaps(c, false, 1);
    // The two diagonals share one coefficient set; the 45 degree filter gets the odd taps negated,
    // the 135 degree filter gets them as stored.
    const auto oddNegated = bandTaps(c, true, -1);
    const auto odd = bandTaps(c, true, 1);
    borderLevel(lv, 11, 11, level, bordered);
    if (classic) {
        rvz_gama_short_SSE(c.diagonal, even.data(), oddNegated.data(), bordered, raw[1], temp);
        rvz_quater_short_SSE(c.diagonal, even.data(), odd.data(), bordered, raw[3], temp);
        stageDone("amplitudes");
        rvz_tensorSpecialFilter_short_SSE(raw[0], raw[1], raw[2], raw[3], out[0], out[1], out[2],
                                          out[3], temp);
        stageDone("tensor smoothing");
        return;
    }
    rvz_multiResolution_new_SSE(c.diagonal, even.data(), oddNegated.data(), bordered, raw[1], temp);
    rvz_highResolution_short_new_SSE(c.diagonal, even.data(), odd.data(), bordered, raw[3], temp);
    // The border width comes from the kernel actually built, so buffers and kernel cannot disagree
    // on it.
    const int f = m_kernels->builtTensorSize;
    for (int d = 0; d < 4; ++d)
        borderLevel(lv, f, f, raw[d], out[d]);
    stageDone("amplitudes");
    // Input and output are the same buffers here: the loop above put the bordered amplitudes
    // straight into T0 .. T135, and smoothing replaces them.
    rvz_tensorSpecialFilter_new_short_SSE(out[0], out[1], out[2], out[3], out[0], out[1], out[2],
                                          out[3], temp);
    stageDone("tensor smoothing");
}

// Lp, P0 and P45 of `level` (border 7).
void ASRFilter::highPassBands(const int16_t* level, Level lv)
{
    const ASRWorkPool& pool = *m_pool;
    const ASRKernelStore& k = *m_kernels;
    int16_t* bordered = pool.shorts(kBordered);
    // One border of 7, half of a 15-tap kernel, serves both the low-pass and the high-pass pair,
    // so the low-pass must leave `bordered` unchanged.
    borderLevel(lv, 7, 7, level, bordered);
    if (m_secondFactor == 1)
        rvz_isoFilter2_short_SSE(k.lp.pairs, k.lp.folded, k.lp.length, m_firstFactor, bordered,
                                 pool.shorts(kLp), pool.shorts(kTemp));
    else
        rvz_isoFilter2_short_new_SSE(k.lp.pairs, k.lp.folded, k.lp.length, m_columnFactor,
                                     m_rowFactor, bordered, pool.shorts(kLp), pool.shorts(kTemp));
    stageDone("low-pass Lp");
    highPassPair(lv, bordered, pool.shorts(kP0), pool.shorts(kP45));
    stageDone("high-pass P0 P45");
}

void ASRFilter::copyStagingTo(unsigned char* dst) const
{
    const auto* staging = reinterpret_cast<const unsigned char*>(m_pool->floats(kJxx));
    // Row by row, because staging rows are padded and the caller's rows are contiguous.
    for (unsigned y = 0; y < m_rows; ++y)
        std::memcpy(dst + std::size_t{y} * m_columns, staging + std::size_t{y} * m_stagingStride,
                    m_columns);
}
