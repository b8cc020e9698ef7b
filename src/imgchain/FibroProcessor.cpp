/*
 * Estimates tissue stiffness from an ensemble of RF lines taken while a vibrator sends shear waves
 * through the tissue. Setters only mark work as due; CalcAll then sizes the arrays in CalcFibro
 * and the display tables in CalcScanConversion, and Process refuses frames until that has
 * succeeded. Process tracks displacement between lines by correlation, turns it into strain, draws
 * the chosen quantity as a byte map and fits the wave's phase over depth. The result matrices hold
 * one row per depth window and one column per line, so the value of window h at line t is at h *
 * ensemble + t. GetElasticity and MergeToXRGB read what the last Process left.
 */
#include "imgchain/FibroProcessor.h"

#include "imgchain/ColorMap.h"
#include "imgchain/InverseDistanceRows.h"
#include "sysutil/kvzLogger.h"
#include "vectormath/CVectormath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace
{
// 2 pi times the 75 Hz of the shear vibration.
constexpr double kShearOmega = 471.23889803846896;
constexpr double kSoundSpeed = 1540.0;
// Samples kept free at both ends of the line so that the search can move
// the current window without leaving the line.
constexpr int kSearchMargin = 20;
// Pixel value of zero; results swing around it, so 125 steps remain above and 130 below before a
// pixel saturates.
constexpr std::uint8_t kZeroPixel = 130;
// Four-fold upsampling of the longest accepted line gives 2^26 samples, which still fits an int.
constexpr int kMaxSamplesPerLine = 1 << 24;

// Returns a zeroed block on a 16-byte boundary, or null for a count of 0, a byte size that wraps
// or a failed allocation. The block must go back through aligned_free, which the AlignedFree
// deleter does.
template <typename T>
T* alignedArray(std::size_t count)
{
    const std::size_t bytes = count * sizeof(T);
    // aligned_malloc sizes in unsigned int; a larger request fails plainly.
    if (count == 0 || bytes / sizeof(T) != count || bytes > std::numeric_limits<unsigned int>::max() - 64)
        return nullptr;
    void* block = CVectormath::aligned_malloc(static_cast<unsigned int>(bytes), 16);
    if (block)
        std::memset(block, 0, bytes);
    return static_cast<T*>(block);
}
} // namespace

void FibroProcessor::AlignedFree::operator()(void* block) const
{
    CVectormath::aligned_free(block);
}

FibroProcessor::FibroProcessor() = default;

// The explicit call is needed for the burst, a raw array, and for closing the audio output; the
// other arrays would free themselves.
FibroProcessor::~FibroProcessor()
{
    DeallocateArrays();
}

// A change frees the arrays at once, so Process returns false until the next CalcAll instead of
// tracking with old sizes. Setting equal parameters keeps everything. The display tables are
// marked too because their size follows the window and line counts.
void FibroProcessor::SetFibroParams(const prmsFibro& p)
{
    if (!(p == m_fibroParams)) {
        DeallocateArrays();
        m_needFibroCalc = true;
        m_needScanConversion = true;
    }
    m_fibroParams = p;
}

// Only the height matters to the stored row table; columns are mapped while drawing, so a new
// width needs no rebuild.
bool FibroProcessor::SetImageDimensions(int width, int height)
{
    if (height != m_height)
        m_needScanConversion = true;
    return ImageProcessor::SetImageDimensions(width, height);
}

// CalcFibro has to come first, since CalcScanConversion reads the window and line counts it sets.
// The flag is cleared even if CalcFibro failed; the null m_rf then keeps Ready false, and the
// attempt is repeated only after a parameter change or ForceAllCalcs.
void FibroProcessor::CalcAll()
{
    if (m_needFibroCalc)
        CalcFibro();
    if (m_needScanConversion)
        CalcScanConversion();
    m_needFibroCalc = false;
    ImageProcessor::CalcAll();
}

void FibroProcessor::ForceAllCalcs()
{
    m_needFibroCalc = true;
    ImageProcessor::ForceAllCalcs();
}

void FibroProcessor::CalcFibro()
{
    DeallocateArrays();
    const prmsFibro& p = m_fibroParams;
    m_numEnsemble = std::max(p.m_ensemble, 0);
    // A line so long that its upsampled length overflows is no line at all.
    const int n = p.m_samplesPerLine > 0 && p.m_samplesPerLine <= kMaxSamplesPerLine ? p.m_samplesPerLine : 0;
    // Rounds up to 8 samples, or 16 bytes, so that every line in m_rf starts on the block's
    // alignment: 1001 samples take a stride of 1008.
    m_lineStride = (n + 7) / 8 * 8;
    m_upsampledSamples = p.m_upsamplingRepetitions == 1 ? n * 2 : p.m_upsamplingRepetitions == 2 ? n * 4 : n;
    // A quarter of the window, so neighbouring windows overlap by three quarters. Sizes below 4
    // give a step of 0 and therefore no windows.
    m_windowStep = p.m_filteringWindowSize / 4;
    m_numWindows = 0;
    // With 1000 samples upsampled by 4 and a window of 128, the step is 32 and (4000 - 128 - 20) /
    // 32 + 1 = 121 windows fit.
    if (m_windowStep > 0 && p.m_filteringWindowSize < m_upsampledSamples)
        m_numWindows = std::max((m_upsampledSamples - p.m_filteringWindowSize - kSearchMargin) / m_windowStep + 1, 0);
    if (m_numEnsemble == 0 || n == 0) {
        // Without an RF block there is nothing to track: Process refuses.
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"no RF lines to track: ensemble %d, samples per line %d", p.m_ensemble, p.m_samplesPerLine);
        return;
    }

    const std::size_t e = std::size_t(m_numEnsemble);
    const std::size_t matrix = std::size_t(m_numWindows) * e;
    const std::size_t windows = std::size_t(m_numWindows);
    m_rf.reset(alignedArray<std::int16_t>(e * std::size_t(m_lineStride)));
    m_refLine.reset(alignedArray<std::int16_t>(std::size_t(m_upsampledSamples)));
    m_curLine.reset(alignedArray<std::int16_t>(std::size_t(m_upsampledSamples)));
    m_upTemp.reset(alignedArray<std::int16_t>(std::size_t(m_upsampledSamples)));
    m_lockInCos.reset(alignedArray<float>(e));
    m_lockInSin.reset(alignedArray<float>(e));
    if (matrix > 0) {
        m_displacement.reset(alignedArray<float>(matrix));
        m_correlation.reset(alignedArray<float>(matrix));
        m_strain.reset(alignedArray<float>(matrix));
        m_filterScratch.reset(alignedArray<float>(matrix));
        m_lockInRe.reset(alignedArray<float>(windows));
        m_lockInIm.reset(alignedArray<float>(windows));
        m_lockInAmplitude.reset(alignedArray<float>(windows));
        m_lockInPhase.reset(alignedArray<float>(windows));
    }
    // All or nothing: one missing array releases the rest. Having no windows is not a failure; the
    // matrices then stay null and Process stops before using them.
    const bool allocated = m_rf && m_refLine && m_curLine && m_upTemp && m_lockInCos && m_lockInSin &&
                           (matrix == 0 || (m_displacement && m_correlation && m_strain && m_filterScratch &&
                                            m_lockInRe && m_lockInIm && m_lockInAmplitude && m_lockInPhase));
    if (!allocated) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"cannot allocate the work arrays for %d lines of %d samples", p.m_ensemble, p.m_samplesPerLine);
        DeallocateArrays();
        return;
    }

    // The line period in seconds is prpO microseconds.
    const double linesPerSecond = p.m_prpO != 0 ? 1e6 / double(p.m_prpO) : 0.0;
    // Cosine and sine of the vibration at the time of line t, the reference for the lock-in in
    // FilterData. A period of 200 microseconds means 5000 lines per second, or about 0.094 rad per
    // line. A period of 0 leaves the angle at 0.
    for (int t = 0; t < m_numEnsemble; ++t) {
        const double angle = linesPerSecond != 0.0 ? kShearOmega / linesPerSecond * t : 0.0;
        m_lockInCos[t] = float(std::cos(angle));
        m_lockInSin[t] = float(std::sin(angle));
    }

    // The burst drives the vibrator through the sound output; playing it is
    // the owner's business.
    if (m_audio.init(44100, 16, 1))
        m_burstLength = std::uint32_t(m_audio.generateSignal(m_burst));
}

// Can be called repeatedly, as everything released is reset to null or 0. The image memory and the
// window and line counts stay, so the last image can still be drawn until the next CalcAll.
void FibroProcessor::DeallocateArrays()
{
    m_rf.reset();
    m_refLine.reset();
    m_curLine.reset();
    m_upTemp.reset();
    m_displacement.reset();
    m_correlation.reset();
    m_strain.reset();
    m_filterScratch.reset();
    m_lockInRe.reset();
    m_lockInIm.reset();
    m_lockInAmplitude.reset();
    m_lockInPhase.reset();
    m_lockInCos.reset();
    m_lockInSin.reset();
    delete[] m_burst;
    m_burst = nullptr;
    m_burstLength = 0;
    m_audio.close();
}

void FibroProcessor::CalcScanConversion()
{
    // Output row i lies at window i W / H: the inverse-distance table with
    // a row step of W and a window size of H does exactly that.
    kvz::depthrows::Build(m_height, 0, double(m_numWindows), m_numWindows, double(std::max(m_height, 1)),
                          m_rowWindow, m_rowWeights);
    // Starts the map at the zero pixel. The assignment may move the storage, so m_image must be
    // taken again afterwards; it is null for an empty map, which MergeToXRGB refuses.
    m_imageMemory.assign(std::size_t(m_numEnsemble) * std::size_t(m_numWindows), kZeroPixel);
    m_image = m_imageMemory.empty() ? nullptr : m_imageMemory.data();
}

// The size comparison catches an image still laid out for earlier window or line counts.
bool FibroProcessor::Ready() const
{
    return !m_needFibroCalc && m_rf && m_imageMemory.size() == std::size_t(m_numEnsemble) * std::size_t(m_numWindows);
}

bool FibroProcessor::Process(const unsigned char* frame, int)
{
    if (!frame || !Ready())
        return false;
    CopyInput(frame);
    // The phase fit leaves out four windows, so nine windows are the fewest accepted here and give
    // it five points; with four it would divide by zero. With too few windows the frame is copied
    // but the image and results stay as they were.
    if (m_numWindows <= 8)
        return true;
    CalcDisplacements();
    CalcStrains();
    FillImage();
    FilterData();
    CalcElasticity();
    return true;
}

// The frame must hold the full ensemble of 16-bit lines packed without gaps; they are spread out
// here to the padded stride of m_rf.
void FibroProcessor::CopyInput(const unsigned char* frame)
{
    const std::size_t lineBytes = std::size_t(m_fibroParams.m_samplesPerLine) * sizeof(std::int16_t);
    for (int i = 0; i < m_numEnsemble; ++i)
        std::memcpy(m_rf.get() + std::size_t(i) * m_lineStride, frame + std::size_t(i) * lineBytes, lineBytes);
}

// Sets line to the samples to track: out after upsampling, or rf itself without a copy when there
// is none. The pointer is therefore valid only as long as the buffer behind it is not refilled,
// which is why the reference and current lines use separate buffers.
void FibroProcessor::PrepareLine(const std::int16_t* rf, std::int16_t* out, const std::int16_t*& line)
{
    const int n = m_fibroParams.m_samplesPerLine;
    switch (m_fibroParams.m_upsamplingRepetitions) {
    case 1:
        CVectormath::Upsample2(out, rf, n);
        line = out;
        break;
    case 2:
        CVectormath::Upsample2(m_upTemp.get(), rf, n);
        CVectormath::Upsample2(out, m_upTemp.get(), 2 * n);
        line = out;
        break;
    default:
        line = rf;
    }
}

// Finds the peak between samples by laying a cosine through the largest value and its two
// neighbours. For 0.5, 0.9, 0.7 the angular step is acos(1.2 / 1.8) = 0.841 and phi is -0.148, so
// the peak lies 0.176 samples after the middle one with a height of 0.910. The offset is relative
// to index count / 2, the position of zero shift.
void FibroProcessor::FitPeak(const double* c, int count, double& offset, double& peak)
{
    int k = 0;
    double best = 0.0;
    for (int j = 0; j < count; ++j)
        if (c[j] > best) {
            best = c[j];
            k = j;
        }
    const double centre = c[k];
    offset = k - count / 2;
    peak = centre;
    // Without a positive peak there is no curve to fit.
    if (!(centre > 0.0))
        return;
    // A peak at either end of the range has a neighbour missing, which counts as no correlation.
    const double p = k > 0 ? c[k - 1] : 0.0;
    const double n = k < count - 1 ? c[k + 1] : 0.0;
    // Neighbours far below zero put the argument beyond -1, where acos has
    // no value; the clamp keeps the fit at its widest curve instead.
    const double cosOmega = std::clamp((p + n) / (2.0 * centre), -1.0, 1.0);
    const double omega = std::acos(cosOmega);
    // sin and cos of phi from their legs, so that both are exactly 0 where
    // the clamp puts the curve at its widest.
    const double x = 2.0 * centre * std::sqrt(1.0 - cosOmega * cosOmega);
    const double y = p - n;
    const double phi = std::atan2(y, x);
    if (omega != 0.0)
        offset -= phi / omega;
    // Where the clamp makes x zero and the neighbours differ, cosPhi is 0 and the sample itself
    // serves as the peak height.
    const double r = std::hypot(x, y);
    const double cosPhi = r > 0.0 ? x / r : 1.0;
    peak = cosPhi != 0.0 ? centre / cosPhi : centre;
}

// Correlates windows of line i with the same depths of line i - lag and stores the shift in
// upsampled samples, positive when the echo moved deeper. The search has at least 3 offsets so
// that a peak can have both neighbours.
void FibroProcessor::CalcDisplacements()
{
    const prmsFibro& p = m_fibroParams;
    const int w = m_numWindows;
    const int e = m_numEnsemble;
    const int size = p.m_filteringWindowSize;
    // Offsets beyond the line's length would all leave it.
    const int search = std::clamp(p.m_searchSize, 3, 2 * m_upsampledSamples + 1);
    // Offset j stands for a shift of j - half, matching FitPeak: a search of 7 covers -3 to 3, one
    // of 8 covers -4 to 3.
    const int half = search / 2;
    const int lag = std::max(p.m_lineSkip, 1);
    // Centres the row of windows. The 121 windows of 128 samples at a step of 32 span 3968 of 4000
    // samples, leaving 16 free at both ends.
    const int start = (m_upsampledSamples - (w - 1) * m_windowStep - size) / 2;
    // The untracked first lines are zero in every frame, not what the
    // smoothing left there from the frame before.
    for (int h = 0; h < w; ++h)
        std::fill_n(m_displacement.get() + std::size_t(h) * e, std::min(lag + 1, e), 0.0f);
    std::vector<double> c(std::size_t(search), 0.0);
    for (int i = lag + 1; i < e; ++i) {
        const std::int16_t* ref = nullptr;
        const std::int16_t* cur = nullptr;
        PrepareLine(m_rf.get() + std::size_t(i - lag) * m_lineStride, m_refLine.get(), ref);
        PrepareLine(m_rf.get() + std::size_t(i) * m_lineStride, m_curLine.get(), cur);
        for (int h = 0; h < w; ++h) {
            const int refStart = start + h * m_windowStep;
            for (int j = 0; j < search; ++j) {
                const int curStart = refStart + j - half;
                // An offset whose window leaves the line is no candidate.
                if (curStart < 0 || curStart + size > m_upsampledSamples) {
                    c[j] = 0.0;
                    continue;
                }
                const double r = CVectormath::NormalizedCorrelation(cur + curStart, ref + refStart, size);
                // Silent windows correlate as 0/0.
                c[j] = std::isfinite(r) ? r : 0.0;
            }
            double offset = 0.0;
            double peak = 0.0;
            FitPeak(c.data(), search, offset, peak);
            m_displacement[std::size_t(h) * e + i] = float(offset);
            m_correlation[std::size_t(h) * e + i] = float(peak);
        }
    }
    // Smoothing comes before the strain fit, which would amplify outliers. The median goes first
    // to remove isolated mistracks that the mean would spread to their neighbours.
    MedianFilter2D(m_displacement.get(), 5);
    MeanFilter2Dwin3(m_displacement.get());
}

// Strain is the least-squares slope of displacement over a run of a windows, times 100: a
// displacement growing by 0.02 samples per window gives 2. At least two windows are used, since
// with one the denominator would be 0.
void FibroProcessor::CalcStrains()
{
    const int w = m_numWindows;
    const int e = m_numEnsemble;
    const int a = std::clamp(m_fibroParams.m_nLse, 2, std::max(w / 2, 2));
    for (int j = 0; j < w; ++j) {
        // Slides the run from starting at window j at the top to ending there at the bottom, so it
        // stays inside the matrix. With w = 100 and a = 10, window 0 uses 0 to 9, window 50 uses
        // 46 to 55 and window 99 uses 90 to 99.
        const int k0 = std::clamp(j - j * a / (w + 1), 0, std::max(w - a, 0));
        double sk = 0.0, skk = 0.0;
        for (int k = k0; k < k0 + a; ++k) {
            sk += k;
            skk += double(k) * k;
        }
        const double denominator = sk * sk - a * skk;
        for (int t = 0; t < e; ++t) {
            double sd = 0.0, skd = 0.0;
            for (int k = k0; k < k0 + a; ++k) {
                const double d = m_displacement[std::size_t(k) * e + t];
                sd += d;
                skd += k * d;
            }
            m_strain[std::size_t(j) * e + t] = float(100.0 * (sd * sk - a * skd) / denominator);
        }
    }
    MedianFilter2D(m_strain.get(), 5);
    MeanFilter2Dwin3(m_strain.get());
}

void FibroProcessor::FillImage()
{
    const prmsFibro& p = m_fibroParams;
    const float* source = p.m_display == 0 ? m_strain.get() : p.m_display == 1 ? m_displacement.get() : m_correlation.get();
    // At scale 1 a unit is 6.35 pixel steps: a strain of 2 truncates to 12 and draws as 142. The
    // noise threshold is compared in these steps, so it acts more weakly as the scale grows.
    const double scale = std::max(p.m_scale, 1) * 0.05 * 127.0;
    const std::size_t count = std::size_t(m_numWindows) * m_numEnsemble;
    for (std::size_t i = 0; i < count; ++i) {
        const double v = std::trunc(scale * source[i]);
        if (!std::isfinite(v) || std::abs(v) < p.m_noise)
            m_imageMemory[i] = kZeroPixel;
        else
            m_imageMemory[i] = std::uint8_t(std::clamp(v + kZeroPixel, 0.0, 255.0));
    }
}

// Samples per second of the tracked lines: 40 MHz halved per decimation step, times the upsampling
// factor. Decimation 1 with four-fold upsampling gives 80 MHz. The clamp at 24 keeps the shifted
// rate at 2 or more, as callers divide by it.
double FibroProcessor::UpsampledRate() const
{
    const int decimation = std::clamp(m_fibroParams.m_rfDecimation, 0, 24);
    // The factor the lines were actually upsampled by: repetition counts
    // other than 1 and 2 track the lines as they are.
    const int n = m_fibroParams.m_samplesPerLine;
    const int factor = n > 0 && m_upsampledSamples > 0 ? m_upsampledSamples / n : 1;
    return double(40000000 >> decimation) * factor;
}

// Depth between neighbouring windows in metres, halved because the echo travels there and back. A
// step of 32 samples at 80 MHz is 0.308 mm.
double FibroProcessor::WindowSpacing() const
{
    return m_windowStep / UpsampledRate() * kSoundSpeed * 0.5;
}

// Lock-in detection: projecting a window's strain on the cosine and sine gives the vibration's
// amplitude and phase at that depth. The phase changes linearly with depth for a travelling wave,
// and its slope gives the wave speed.
void FibroProcessor::FilterData()
{
    const int w = m_numWindows;
    const int e = m_numEnsemble;
    for (int h = 0; h < w; ++h) {
        const float* strain = m_strain.get() + std::size_t(h) * e;
        const float re = CVectormath::FDotProduct(m_lockInCos.get(), strain, e);
        const float im = CVectormath::FDotProduct(m_lockInSin.get(), strain, e);
        m_lockInRe[h] = re;
        m_lockInIm[h] = im;
        m_lockInPhase[h] = std::atan2(im, re);
        m_lockInAmplitude[h] = std::sqrt(re * re + im * im);
    }
    constexpr float pi = std::numbers::pi_v<float>;
    // Removes jumps of whole turns before the line is fitted. Going down in order matters, because
    // a phase is compared with its already corrected predecessor: 3.0 followed by -3.1 becomes 3.0
    // followed by 3.18.
    for (int h = 1; h < w; ++h) {
        while (m_lockInPhase[h] - m_lockInPhase[h - 1] > pi)
            m_lockInPhase[h] -= 2.0f * pi;
        while (m_lockInPhase[h] - m_lockInPhase[h - 1] < -pi)
            m_lockInPhase[h] += 2.0f * pi;
    }

    // Windows 2 .. W - 3: the smoothing filters substitute rows at the edges.
    const int first = 2;
    const int n = w - 4;
    double sx = 0.0, sy = 0.0;
    for (int h = first; h < first + n; ++h) {
        sx += h;
        sy += m_lockInPhase[h];
    }
    const double mx = sx / n, my = sy / n;
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int h = first; h < first + n; ++h) {
        const double dx = h - mx, dy = m_lockInPhase[h] - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    const double slope = sxx > 0.0 ? sxy / sxx : 0.0;
    // Squared correlation of phase and depth in percent; 100 means the phase lies exactly on a
    // line.
    m_phaseFitQuality = sxx > 0.0 && syy > 0.0 ? 100.0 * sxy * sxy / (sxx * syy) : 0.0;
    // A flat phase is no travelling wave: no stiffness rather than infinity.
    if (slope == 0.0) {
        m_elasticityPhase = 0.0;
        return;
    }
    // Angular frequency over radians per metre. A slope of 0.0726 rad per window at 0.308 mm
    // spacing is about 236 rad/m, so 2 m/s and a result of 12. Squaring drops the direction of
    // travel. Three times the squared speed is Young's modulus in kPa for a density of 1000 kg per
    // cubic metre.
    const double speed = kShearOmega / (slope / WindowSpacing());
    m_elasticityPhase = float(3.0 * speed * speed);
}

// A second estimate, from the angle in m_angle instead of the phase. It uses only parameters and
// image size, so it can be repeated without a new frame.
void FibroProcessor::CalcElasticity()
{
    const prmsFibro& p = m_fibroParams;
    // Samples not covered by windows; they are taken off the depth below, together with the span
    // of the strain fit.
    const int x = m_upsampledSamples - (m_numWindows - 1) * m_windowStep - p.m_filteringWindowSize;
    const double depth = (m_upsampledSamples - 2 * (x / 2) - double(p.m_nLse) * m_windowStep) / UpsampledRate() *
                         kSoundSpeed * 0.5;
    const double duration = double(p.m_prpO) * m_numEnsemble * 1e-6;
    // The angle is in thousandths of a degree, so 45000 gives a slope of 1.
    const double slope = std::tan(p.m_angle * std::numbers::pi / 180.0 / 1000.0);
    // The wave front's slope in seconds per metre of the drawn image; a
    // horizontal front (or an image without size) has no speed to report.
    const double denominator = m_width != 0 ? slope * m_height * duration / m_width : 0.0;
    if (denominator == 0.0 || !std::isfinite(denominator)) {
        m_elasticityAngle = 0.0;
        return;
    }
    const double speed = depth / denominator;
    m_elasticityAngle = 3.0 * speed * speed;
}

// Recomputes the angle result so that it follows the current image size; the phase result and its
// fit quality date from the last frame that was fitted.
double FibroProcessor::GetElasticity(int kind)
{
    CalcElasticity();
    switch (kind) {
    case 0:
        return m_elasticityAngle;
    case 1:
        return m_elasticityPhase;
    case 2:
        return m_phaseFitQuality;
    default:
        return 0.0;
    }
}

// Draws the map into width * height pixels, interpolating over depth and taking the nearest
// earlier line across. Refusal, which includes a given mask, leaves dst untouched.
bool FibroProcessor::MergeToXRGB(std::int32_t* dst, const ColorMap& map, const std::uint8_t* mask) const
{
    if (!dst || map.height() != 256 || !m_image || m_imageMemory.empty() || mask)
        return false;
    const int width = m_width;
    const int height = m_height;
    const int e = m_numEnsemble;
    const int w = m_numWindows;
    std::fill(dst, dst + std::size_t(width) * height, 0);
    const std::uint32_t* column = map.data();
    for (int y = 0; y < height && y < int(m_rowWindow.size()); ++y) {
        const int window = m_rowWindow[y];
        const int w0 = m_rowWeights[y][0];
        const int w1 = m_rowWeights[y][1];
        std::int32_t* row = dst + std::size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const std::size_t t = std::size_t(x) * e / width;
            const int v = window < w - 1 ? m_image[std::size_t(window) * e + t] * w0 +
                                               m_image[std::size_t(window + 1) * e + t] * w1
                                         : kZeroPixel * 256;
            // The weights are in 256ths, hence the shift. Stepping by the map's width reads its
            // first column, with one row per pixel value.
            row[x] = std::int32_t(column[std::size_t(map.width()) * std::clamp(v >> 8, 0, 255)]);
        }
    }
    return true;
}
