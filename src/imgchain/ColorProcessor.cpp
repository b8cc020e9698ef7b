#include "imgchain/ColorProcessor.h"

#include "imgchain/prmsLogComp.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/UPoint.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"
#include "vectormath/CVectormath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace
{
constexpr int kMaxUpsampling = 5;
constexpr float kWallRippleDb = 2.0f;

void logFailure(const char* function, int line, const wchar_t* what)
{
    kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_ERROR, 0)(L"%s", what);
}

// Rounds an ensemble length up to whole groups of four for the vector kernels.
std::size_t padded(int count)
{
    return std::size_t((count + 3) / 4 * 4);
}

// NaN and negative values give 0.
std::uint8_t toByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value < 255.0f ? std::uint8_t(value) : 255;
}

float clamp01(float value)
{
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

void multiply(float* values, const float* weights, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        values[i] *= weights[i];
}
} // namespace

ColorProcessor::ColorProcessor() = default;
ColorProcessor::~ColorProcessor() = default;

bool ColorProcessor::SetImageDimensions(int width, int height)
{
    if (!ImageProcessor::SetImageDimensions(width, height))
        return false;
    const unsigned size = unsigned(width) * unsigned(height);
    m_imageX.Alloc(size, 0);
    m_imageY.Alloc(size, 127);
    m_imageZ.Alloc(size, 0);
    m_imageT.Alloc(size, 0);
    m_image = nullptr;
    return true;
}

void ColorProcessor::ClearBuffers()
{
    m_imageX.Clear(0);
    m_imageY.Clear(127);
    m_imageZ.Clear(0);
    m_imageT.Clear(0);
}

void ColorProcessor::SetScParams(const prmsScanConvert& params)
{
    if (!(m_scParams == params)) {
        m_needScanConversion = true;
        m_needDopplerCalc = true;
    }
    m_scParams = params;
}

void ColorProcessor::SetFilterParams(const prmsFilterColor& params)
{
    TakeRecord(m_filterParams, params, m_needFilter);
}

void ColorProcessor::SetDopplerParams(const prmsColorDoppler& params)
{
    TakeRecord(m_dopplerParams, params, m_needDopplerCalc);
}

void ColorProcessor::SetThresholdParams(const prmsColorThresholds& params)
{
    m_thresholds = params;
}

void ColorProcessor::SetDopplerMode(dopplerMode mode)
{
    if (mode != m_dopplerMode)
        m_needDopplerCalc = true;
    m_dopplerMode = mode;
}

void ColorProcessor::CalcAll()
{
    if (m_needDopplerCalc)
        CalcDoppler();
    if (m_needScanConversion)
        CalcScanConversion();
    if (m_needFilter)
        CalcDoppler();
    m_needDopplerCalc = false;
    ImageProcessor::CalcAll();
}

void ColorProcessor::CalcScanConversion()
{
    const URect& rect = m_scParams.m_imageRect;
    auto pixel = [&](int line, int sample) {
        int x = 0;
        int y = 0;
        sysutil::GetPixelCoordinates(line, sample, x, y, m_scParams.m_microns, m_scParams.m_origin,
                                     m_scParams.m_samplingFreq, m_scParams.m_deviationAngle,
                                     m_scParams.m_extensionAngle, m_probe, m_scParams.m_soundVelocity);
        return UPoint(x, y);
    };
    const UPoint leftTop = pixel(rect.left, rect.top);
    const UPoint rightBottom = pixel(rect.right, rect.bottom);
    const UPoint rightTop = pixel(rect.right, rect.top);
    const UPoint leftBottom = pixel(rect.left, rect.bottom);
    m_colorBox.left = std::min(leftTop.x, leftBottom.x);
    m_colorBox.top = std::min(leftTop.y, rightTop.y);
    m_colorBox.right = std::max(rightTop.x, rightBottom.x);
    m_colorBox.bottom = std::max(rightBottom.y, leftBottom.y);
    // On a curved or steered array the deepest point of the box's bottom edge
    // need not lie at a corner.
    if (m_probe && (m_probe->isPhasedArray() || m_probe->isConvexArray())) {
        for (int element = 0; element < m_probe->m_numberOfElements; ++element)
            m_colorBox.bottom = std::max(m_colorBox.bottom, pixel(element, rect.bottom).y);
    }
    sysutil::CropRect(m_colorBox, URect(0, 0, m_width - 1, m_height - 1));

    prmsScanConvert upsampled = m_scParams;
    upsampled.m_lineDensity *= m_upFactor;
    m_scanConverter.CalcTables(m_probe, upsampled, m_width, m_height);
}

bool ColorProcessor::HasBuffers() const
{
    return m_imageX.Ptr() && m_imageY.Ptr() && m_imageZ.Ptr() && m_imageT.Ptr() && m_planes.Ptr() &&
           !m_flowPower.empty() && !m_flowUp.empty() && !m_flowBytes.empty();
}

void ColorProcessor::FreeBuffers()
{
    m_planes.Free();
    m_flowPower = {};
    m_flowUp = {};
    m_flowBytes = {};
}

void ColorProcessor::CalcDoppler()
{
    const prmsColorDoppler& d = m_dopplerParams;
    // 10^6 / 0 would be an infinite PRF, and fewer than two ensemble members
    // have no lag-one correlation: such settings build nothing, so Process
    // refuses frames instead of painting NaN.
    const int lines = m_scParams.GetNumLines(m_probe);
    const int samples = m_scParams.GetNumSamples();
    if (d.m_prp <= 0 || d.m_ensemble < 2 || lines <= 0 || samples <= 0 || d.m_numRfSamples <= 0) {
        FreeBuffers();
        logFailure(__func__, __LINE__, L"colour settings cannot be processed");
        return;
    }
    const float prf = 1e6f / float(d.m_prp);
    const float cutoff = std::clamp(float(d.m_wallFilterCutoff), 0.0f, prf / 2.0f);

    m_colorLines = lines;
    m_colorSamples = samples;
    m_rfSampleCount = d.m_numRfSamples;
    m_ensembleSize = d.m_ensemble;
    // A negative window would gate past the end of the line.
    m_gateFactor = std::clamp(d.m_windowFactor, 0, samples);
    const int factor = std::clamp(d.m_upsampling, 1, kMaxUpsampling);
    if (factor != m_upFactor) {
        m_upFactor = factor;
        CalcScanConversion();
    }
    m_rfPerSample = m_rfSampleCount / m_colorSamples;
    m_taps = m_rfPerSample * m_gateFactor;

    const float gainDb = (float(m_filterParams.m_dopplerGain) / 100.0f) * float(m_filterParams.m_digitalGainRange);
    m_linearGain = double(float(std::pow(10.0, double(gainDb) / 20.0)) - 1.0f) *
                   double(float(std::pow(10.0, m_filterParams.m_digitalGainMin / 20.0)));

    if (!AllocateBuffers()) {
        FreeBuffers();
        logFailure(__func__, __LINE__, L"out of memory for the colour buffers");
        return;
    }
    GenerateCoeffs(std::clamp(float(d.m_cutoffFreq) / 100.0f, 0.0f, 0.5f), m_taps, m_rangeFilter.data());

    const int E = m_ensembleSize;
    auto designWall = [&](int order, std::vector<float>& num, std::vector<float>& den, std::vector<float>& matrix) {
        const int count = std::max(order, 0) + 1;
        num.assign(std::size_t(count), 0.0f);
        den.assign(std::size_t(count), 0.0f);
        // A wall filter that cannot be designed (order 0, a cut-off of 0 or at
        // Nyquist) passes the ensemble unchanged.
        if (!IIR_GenerateCoefs(order, num.data(), den.data(), prf, cutoff, 0.0f, kWallRippleDb, IIR_HIGHPASS,
                               IIR_CHEBYSHEV) ||
            !GenerateMatrix(num.data(), den.data(), order, E, matrix.data())) {
            std::fill(matrix.begin(), matrix.end(), 0.0f);
            for (int i = 0; i < E; ++i)
                matrix[std::size_t(i * E + i)] = 1.0f;
        }
    };
    designWall(d.m_wallFilterOrder, m_wallNumPower, m_wallDenPower, m_wallMatrixPower);
    designWall(d.m_wallFilterOrderColor, m_wallNumVelocity, m_wallDenVelocity, m_wallMatrixVelocity);

    const double sampleRate = double(40000000 >> std::clamp(d.m_rfDecimation, 0, 30));
    for (int i = 0; i < m_rfSampleCount; ++i) {
        const float angle = float(i * 2.0 * std::numbers::pi * d.m_txFreq / sampleRate);
        const auto s = std::int16_t(std::sin(double(angle)) * 32767.0);
        const auto c = std::int16_t(std::cos(double(angle)) * 32767.0);
        for (int j = 0; j < E; ++j) {
            m_sinTable[std::size_t(i + j * m_rfSampleCount)] = s;
            m_cosTable[std::size_t(i + j * m_rfSampleCount)] = c;
        }
    }

    prmsLogComp flow;
    flow.m_outputPivot = 255;
    flow.m_dynRange2 = 0;
    // A maximum of 0 or less gives the table's step at the reject level.
    flow.m_dynRange1 = int(m_thresholds.m_maxR0 * 3 / 10.0);
    flow.m_rejectLevel = int(m_thresholds.m_minR0 / 10.0);
    m_flowCompression.SetLogCompParams(flow);
    m_flowCompression.Calculate();
    if (!m_flowCompression.GetTable()) {
        FreeBuffers();
        logFailure(__func__, __LINE__, L"out of memory for the flow table");
        return;
    }

    const std::size_t planeSize = std::size_t(m_colorLines) * std::size_t(m_upFactor) * std::size_t(m_colorSamples);
    if (!m_planes.Alloc(unsigned(3 * planeSize), 0)) {
        FreeBuffers();
        logFailure(__func__, __LINE__, L"out of memory for the colour planes");
        return;
    }
    std::memset(m_planes.Ptr(), 127, planeSize);
    ClearBuffers();
}

bool ColorProcessor::AllocateBuffers()
{
    const std::size_t rf = std::size_t(m_rfSampleCount) * std::size_t(m_ensembleSize);
    const std::size_t ens = padded(m_ensembleSize);
    const std::size_t image = std::size_t(m_colorLines) * std::size_t(m_colorSamples);
    const std::size_t up = image * std::size_t(m_upFactor);
    const std::size_t kernel = std::size_t(std::max({m_filterParams.m_blur, m_filterParams.m_edgeSmooth, 0})) + 2;
    try {
        for (auto* table : {&m_sinTable, &m_cosTable})
            table->assign(rf, 0);
        for (auto* v : {&m_rfI, &m_rfQ})
            v->assign(rf, 0.0f);
        for (auto* v : {&m_ensI, &m_ensQ, &m_powerI, &m_powerQ, &m_velocityI, &m_velocityQ})
            v->assign(ens, 0.0f);
        m_rangeFilter.assign(std::size_t(std::max(m_taps, 1)), 0.0f);
        m_wallMatrixPower.assign(std::size_t(m_ensembleSize) * std::size_t(m_ensembleSize), 0.0f);
        m_wallMatrixVelocity.assign(m_wallMatrixPower.size(), 0.0f);
        for (auto* v : {&m_powerImg, &m_r1ReImg, &m_r1ImImg, &m_varianceImg, &m_clutterImg, &m_filterWork.scratch,
                        &m_filterWork.pass})
            v->assign(image, 0.0f);
        m_filterWork.kernelLine.assign(kernel, 0.0f);
        m_filterWork.kernelSample.assign(kernel, 0.0f);
        for (auto* v : {&m_upPower, &m_upRe, &m_upIm, &m_upVariance, &m_upVelocity, &m_upClutter, &m_upWeight,
                        &m_flashPower[0], &m_flashPower[1], &m_flashPower[2], &m_prevPower, &m_prevRe, &m_prevIm,
                        &m_flowUp})
            v->assign(up, 0.0f);
        m_flowPower.assign(image * std::size_t(m_ensembleSize), 0.0f);
        m_flowBytes.assign(up, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool ColorProcessor::Process(const std::uint8_t* frame, bool newFrame, int flowIndex)
{
    if (!frame || m_height % 4 != 0 || !HasBuffers())
        return false;
    const bool flow = m_dopplerMode == DOPPLER_FLOW;
    if (flow && (flowIndex < 0 || flowIndex >= m_ensembleSize))
        return false;
    if (newFrame)
        ProcessDoppler(reinterpret_cast<const std::int16_t*>(frame));
    if (flow)
        GenerateFlowImages(flowIndex);
    else if (newFrame)
        GenerateDopplerImages();
    return true;
}

void ColorProcessor::ProcessDoppler(const std::int16_t* frame)
{
    for (int line = 0; line < m_colorLines; ++line) {
        DemodulateLine(frame, line);
        for (int s = 0; s < m_colorSamples - m_gateFactor; ++s) {
            GateSample(s);
            EstimateSample(line, s);
        }
    }
    if (m_dopplerMode != DOPPLER_FLOW) {
        SmoothEstimates();
        UpsampleAndEncode();
    }
}

void ColorProcessor::DemodulateLine(const std::int16_t* frame, int line)
{
    const int count = m_rfSampleCount * m_ensembleSize;
    CVectormath::DemodulateColor(frame + std::size_t(line) * std::size_t(count), m_sinTable.data(),
                                 m_cosTable.data(), m_rfI.data(), m_rfQ.data(), count);
}

void ColorProcessor::GateSample(int sample)
{
    for (int k = 0; k < m_ensembleSize; ++k) {
        const std::size_t at = std::size_t(k * m_rfSampleCount + sample * m_rfPerSample);
        CVectormath::FDotProduct(&m_ensI[std::size_t(k)], &m_ensQ[std::size_t(k)], m_rfI.data() + at,
                                 m_rfQ.data() + at, m_rangeFilter.data(), m_taps);
    }
}

void ColorProcessor::ApplyWallMatrices()
{
    const int E = m_ensembleSize;
    if (m_dopplerMode == DOPPLER_TISSUE) {
        std::copy_n(m_ensI.begin(), E, m_powerI.begin());
        std::copy_n(m_ensQ.begin(), E, m_powerQ.begin());
        std::copy_n(m_ensI.begin(), E, m_velocityI.begin());
        std::copy_n(m_ensQ.begin(), E, m_velocityQ.begin());
        return;
    }
    CVectormath::IIRPerformMatrix(E, m_ensI.data(), m_ensQ.data(), m_powerI.data(), m_powerQ.data(),
                                  m_wallMatrixPower.data());
    if (m_dopplerMode != DOPPLER_FLOW)
        CVectormath::IIRPerformMatrix(E, m_ensI.data(), m_ensQ.data(), m_velocityI.data(), m_velocityQ.data(),
                                      m_wallMatrixVelocity.data());
}

void ColorProcessor::EstimateSample(int line, int sample)
{
    const int E = m_ensembleSize;
    const std::size_t pixel = std::size_t(line) * std::size_t(m_colorSamples) + std::size_t(sample);
    float re = 0.0f;
    float im = 0.0f;
    AutoCorrelate(E, m_ensI.data(), m_ensQ.data(), nullptr, &m_clutterImg[pixel], &re, &im);

    const float flashFraction = std::clamp(float(m_filterParams.m_flashSuppress) / 10.0f, 0.0f, 1.0f);
    const bool rotate = flashFraction != 0.0f && (m_dopplerMode == DOPPLER_POWER || m_dopplerMode == DOPPLER_VELOCITY);
    float phi = 0.0f;
    if (rotate) {
        const float bound = flashFraction * std::numbers::pi_v<float>;
        phi = std::clamp(std::atan2(im, re), -bound, bound);
        CVectormath::MixingClutter(E, m_ensI.data(), m_ensQ.data(), -phi);
    }
    ApplyWallMatrices();
    // The velocity path stays relative to the removed clutter motion.
    if (rotate)
        CVectormath::MixingClutter(E, m_powerI.data(), m_powerQ.data(), phi);

    const float gain = float(m_linearGain);
    for (int k = 0; k < E; ++k) {
        m_powerI[std::size_t(k)] *= gain;
        m_powerQ[std::size_t(k)] *= gain;
        m_velocityI[std::size_t(k)] *= gain;
        m_velocityQ[std::size_t(k)] *= gain;
    }
    AutoCorrelate(E, m_powerI.data(), m_powerQ.data(), nullptr, &m_powerImg[pixel], nullptr, nullptr);
    if (m_dopplerMode != DOPPLER_FLOW) {
        AutoCorrelate(E, m_velocityI.data(), m_velocityQ.data(), &m_varianceImg[pixel], nullptr, &m_r1ReImg[pixel],
                      &m_r1ImImg[pixel]);
        return;
    }
    const float w = m_thresholds.m_minR0Noise != 0 ? Threshold(m_powerImg[pixel], m_clutterImg[pixel]) : 1.0f;
    const std::size_t slice = std::size_t(m_colorLines) * std::size_t(m_colorSamples);
    for (int k = std::max(m_dopplerParams.m_wallFilterOrder, 0); k < E; ++k) {
        const float i = m_powerI[std::size_t(k)];
        const float q = m_powerQ[std::size_t(k)];
        m_flowPower[std::size_t(k) * slice + pixel] = w * (i * i + q * q);
    }
}

void ColorProcessor::SmoothEstimates()
{
    const prmsFilterColor& f = m_filterParams;
    const int L = m_colorLines;
    const int S = m_colorSamples;
    const float blurLine = float(f.m_stickFilterSize * (f.m_blur / 2)) / 10.0f;
    const float blurSample = float(f.m_stickResultSize * (f.m_blur / 2)) / 10.0f;
    for (auto* image : {&m_r1ReImg, &m_r1ImImg, &m_varianceImg})
        SpatialFiltering(image->data(), m_filterWork, S, L, f.m_median, f.m_blur, blurLine, blurSample);
    const float edgeLine = float(f.m_stickFilterSize * (f.m_edgeSmooth / 2)) / 10.0f;
    const float edgeSample = float(f.m_stickResultSize * (f.m_edgeSmooth / 2)) / 10.0f;
    // The power images are only smoothed: a median would eat thin vessels' edges.
    for (auto* image : {&m_clutterImg, &m_powerImg})
        SpatialFiltering(image->data(), m_filterWork, S, L, 1, f.m_edgeSmooth, edgeLine, edgeSample);
}

void ColorProcessor::UpsampleAndEncode()
{
    const prmsFilterColor& f = m_filterParams;
    const int L = m_colorLines;
    const int S = m_colorSamples;
    const int U = m_upFactor;

    UpsampleImage(m_upPower.data(), m_powerImg.data(), L, S, U);
    UpsampleImage(m_upClutter.data(), m_clutterImg.data(), L, S, U);
    UpsampleImage(m_upRe.data(), m_r1ReImg.data(), L, S, U);
    UpsampleImage(m_upIm.data(), m_r1ImImg.data(), L, S, U);
    UpsampleImage(m_upVariance.data(), m_varianceImg.data(), L, S, U);

    const int count = L * U * S;
    if (f.m_preScanFilter >= 1)
        flashSupression(m_upPower.data(), m_flashPower[0].data(), m_flashPower[1].data(), m_flashPower[2].data(),
                        count);

    const float persistence = float(std::clamp(f.m_persistence, 0, 10)) / 10.0f;
    ApplyPersistency(m_upPower.data(), m_prevPower.data(), count, persistence);
    ApplyPersistency(m_upRe.data(), m_prevRe.data(), count, persistence);
    ApplyPersistency(m_upIm.data(), m_prevIm.data(), count, persistence);
    std::copy(m_upPower.begin(), m_upPower.end(), m_prevPower.begin());
    std::copy(m_upRe.begin(), m_upRe.end(), m_prevRe.begin());
    std::copy(m_upIm.begin(), m_upIm.end(), m_prevIm.begin());

    for (int i = 0; i < count; ++i)
        m_upVelocity[std::size_t(i)] = std::atan2(m_upIm[std::size_t(i)], m_upRe[std::size_t(i)]) /
                                       -std::numbers::pi_v<float>;

    if (m_thresholds.m_minR0Noise != 0 && m_dopplerMode != DOPPLER_TISSUE) {
        for (int i = 0; i < count; ++i)
            m_upWeight[std::size_t(i)] = Threshold(m_upPower[std::size_t(i)], m_upClutter[std::size_t(i)]);
        for (auto* image : {&m_upPower, &m_upVelocity, &m_upVariance})
            multiply(image->data(), m_upWeight.data(), std::size_t(count));
    }
    EncodePlanes();
}

void ColorProcessor::EncodePlanes()
{
    const int S = m_colorSamples;
    const int lines = m_colorLines * m_upFactor;
    const std::size_t planeSize = std::size_t(lines) * std::size_t(S);
    std::uint8_t* velocityPlane = m_planes.Ptr();
    std::uint8_t* variancePlane = velocityPlane + planeSize;
    std::uint8_t* powerPlane = variancePlane + planeSize;
    const int delay = ((m_taps - 1) / 2) / std::max(m_rfPerSample, 1);
    const float minPower = float(m_thresholds.m_minR0) / 10.0f;
    const float powerRange = float(m_thresholds.m_maxR0) / 10.0f;
    const float gate = float(m_filterParams.m_medianParam) / 10.0f;
    for (int line = 0; line < lines; ++line) {
        for (int s = 0; s < S - m_gateFactor; ++s) {
            const std::size_t from = std::size_t(line) * std::size_t(S) + std::size_t(s);
            const std::size_t to = from + std::size_t(std::max(delay, 0));
            // Without a power range the power only tells above or below the minimum.
            const float above = m_upPower[from] - minPower;
            const float p = powerRange > 0.0f ? clamp01(above / powerRange) : (above > 0.0f ? 1.0f : 0.0f);
            float velocity = m_upVelocity[from];
            float variance = m_upVariance[from];
            if (gate != 0.0f) {
                const float g = clamp01(p * gate);
                velocity *= g;
                variance *= g;
            }
            powerPlane[to] = toByte(p * 255.0f);
            variancePlane[to] = toByte(variance * 255.0f);
            velocityPlane[to] = toByte((velocity + 1.0f) * 127.0f);
        }
    }
}

void ColorProcessor::ApplyPersistency(float* current, const float* previous, int count, float factor) const
{
    if (factor <= 0.0f || factor >= 1.0f || count <= 0)
        return;
    for (int i = 0; i < count; ++i)
        current[i] = previous[i] * factor + current[i] * (1.0f - factor);
}

void ColorProcessor::ApplyPersistencyVelocity(float* current, const float* previous, int count, float factor) const
{
    if (factor <= 0.0f || factor >= 1.0f || count <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        if (previous[i] != 0.0f && previous[i] * current[i] >= 0.0f)
            current[i] = (1.0f - factor) * current[i] + factor * previous[i];
    }
}

float ColorProcessor::Threshold(float power, float clutterPower) const
{
    const float limit = float(m_thresholds.m_maxR0Clutter) / 10.0f;
    float r = 1.0f;
    if (limit != 0.0f && clutterPower > limit)
        r = 1.0f - std::clamp((clutterPower - limit) / 20.0f, 0.0f, 1.0f);
    return float(m_thresholds.m_minR0) / 10.0f > r * power ? 0.0f : r;
}

void ColorProcessor::GenerateDopplerImages()
{
    const int lines = m_colorLines * m_upFactor;
    const int S = m_colorSamples;
    const std::uint8_t* velocityPlane = m_planes.Ptr();
    const std::uint8_t* variancePlane = velocityPlane + std::size_t(lines) * std::size_t(S);
    const std::uint8_t* powerPlane = variancePlane + std::size_t(lines) * std::size_t(S);
    if (m_dopplerMode == DOPPLER_POWER) {
        ScanConvertColor(powerPlane, m_imageX.Ptr(), lines, S, 255);
        ScanConvertColor(velocityPlane, m_imageY.Ptr(), lines, S, 127);
        return;
    }
    ScanConvertColor(variancePlane, m_imageX.Ptr(), lines, S, 255);
    ScanConvertColor(velocityPlane, m_imageY.Ptr(), lines, S, 127);
    ScanConvertColor(powerPlane, m_imageT.Ptr(), lines, S, 255);
}

void ColorProcessor::GenerateFlowImages(int flowIndex)
{
    const int L = m_colorLines;
    const int S = m_colorSamples;
    const std::size_t slice = std::size_t(L) * std::size_t(S);
    UpsampleImage(m_flowUp.data(), m_flowPower.data() + std::size_t(flowIndex) * slice, L, S, m_upFactor);
    const std::uint8_t* table = m_flowCompression.GetTable();
    const int last = LogCompression::GetTableSize() - 1;
    for (std::size_t i = 0; i < m_flowUp.size(); ++i) {
        const float v = m_flowUp[i];
        const int index = v > 0.0f ? (v < float(last) ? int(v) : last) : 0;
        m_flowBytes[i] = table[index];
    }
    ScanConvertColor(m_flowBytes.data(), m_imageZ.Ptr(), L * m_upFactor, S, 255);
}

void ColorProcessor::ScanConvertColor(const std::uint8_t* source, std::uint8_t* destination, int lines, int samples,
                                      std::uint8_t wrapThreshold)
{
    m_scanConverter.ScanConvertColor(source, destination, samples, lines, wrapThreshold);
}
