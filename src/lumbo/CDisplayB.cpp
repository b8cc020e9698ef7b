/*
 * Turns B frames, and colour Doppler frames when colour is on, into pictures, and converts between
 * pixels and ultrasound lines and samples. Settings are read by name through tables into the
 * parameter records of two processors; Recalculate then gives both records one layout, so it has
 * to follow UpdateParams. Process feeds the processors the current frames, and the getters merge
 * or copy the images they hold. m_mutex keeps parameter updates, processing and image reads apart.
 */
#include "lumbo/CDisplayB.h"

#include "imgchain/ChromaMap.h"
#include "imgchain/mapCollections.h"
#include "imgchain/prmsColorDoppler.h"
#include "imgchain/prmsColorThresholds.h"
#include "imgchain/prmsFilterColor.h"
#include "imgchain/prmsRFIQ.h"
#include "lumbo/DepthScale.h"
#include "lumbo/ImageGeometry.h"
#include "lumbo/LumboState.h"
#include "lumbo/RfIqFields.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzMutexHandleLock.h"
#include "sysutil/sysutil.h"

#include <QSize>

#include <algorithm>
#include <cstring>
#include <vector>

namespace lumbo {

namespace {

using Sc = prmsScanConvert;
// Each row holds a setting's name, its default and the field it fills. Line density, origin,
// microns and the image rectangle have no row; UpdateBParams reads them one by one.
constexpr IntParam<Sc> kScanParams[] = {
    {"B Extension Angle", 0, LUMBO_FIELD(Sc, m_extensionAngle)},
    {"B Sampling Freq", 5000000, LUMBO_FIELD(Sc, m_samplingFreq)},
    {"B Deviation Angle", 0, LUMBO_FIELD(Sc, m_deviationAngle)},
    {"Sound Velocity", 1540, LUMBO_FIELD(Sc, m_soundVelocity)},
    {"B Downsample SC", 0, LUMBO_FIELD(Sc, m_downsample)},
    {"B Lateral Filter SC", 0, LUMBO_FIELD(Sc, m_lateralFilter)},
    {"RF Interpolation Factor", 0, LUMBO_FIELD(Sc, m_rfInterpolation)},
};

using Fb = prmsFilterB;
constexpr IntParam<Fb> kFilterParams[] = {
    {"B Persistence", 0, LUMBO_FIELD(Fb, m_persistence)},
    {"Accumulator", 1, LUMBO_FIELD(Fb, m_accumulator)},
    {"Filter Type", 0, LUMBO_FIELD(Fb, m_filterType)},
    {"B Sharpen SC", 0, LUMBO_FIELD(Fb, m_sharpenSC)},
    {"B Bilinear SC", 0, LUMBO_FIELD(Fb, m_bilinearSC)},
    {"B Clarity Filter Index", 0, LUMBO_FIELD(Fb, m_clarityFilterIndex)},
    {"B Clarity Filter GOP Type", 0, LUMBO_FIELD(Fb, m_clarityGopType)},
    {"B CV DI Param Type", 0, LUMBO_FIELD(Fb, m_cvDiParamType)},
    {"B CV DI Param Value", 0, LUMBO_FIELD(Fb, m_cvDiParamValue)},
};

using Rf = prmsRFIQ;
// Beside the rows the compound display shares.
constexpr IntParam<Rf> kRfIqParams[] = {
    {"B Focus Blend Length", 1, LUMBO_FIELD(Rf, m_focusBlendLength)},
    {"Top Frequency", 0, LUMBO_FIELD(Rf, m_topFrequency)},
    {"Bottom Frequency", 0, LUMBO_FIELD(Rf, m_bottomFrequency)},
    {"DynRange 1", 0, LUMBO_FIELD(Rf, m_logComp.m_dynRange1)},
    {"New Reject Level", 0, LUMBO_FIELD(Rf, m_logComp.m_rejectLevel)},
};

// Origin and microns have no row: the colour record gets them only from Recalculate, which copies
// B's layout into it. The extension angle and speed of sound are B's settings too, so their
// defaults have to match those in kScanParams.
constexpr IntParam<Sc> kColorScanParams[] = {
    {"Color Line Density", 128, LUMBO_FIELD(Sc, m_lineDensity)},
    {"Color Sampling Freq", 5000000, LUMBO_FIELD(Sc, m_samplingFreq)},
    {"Color Deviation Angle", 0, LUMBO_FIELD(Sc, m_deviationAngle)},
    {"B Extension Angle", 0, LUMBO_FIELD(Sc, m_extensionAngle)},
    // The colour is drawn over B at B's depths: at another speed of sound
    // it would lie shallower or deeper than the tissue it came from.
    {"Sound Velocity", 1540, LUMBO_FIELD(Sc, m_soundVelocity)},
};

using Fc = prmsFilterColor;
constexpr IntParam<Fc> kColorFilterParams[] = {
    {"Color Persistence", 0, LUMBO_FIELD(Fc, m_persistence)},
    {"Color Edge Smooth", 0, LUMBO_FIELD(Fc, m_edgeSmooth)},
    {"Color Median", 0, LUMBO_FIELD(Fc, m_median)},
    {"Median Param", 0, LUMBO_FIELD(Fc, m_medianParam)},
    {"Color Blur", 0, LUMBO_FIELD(Fc, m_blur)},
    {"Stick result size", 0, LUMBO_FIELD(Fc, m_stickResultSize)},
    {"Priority", 150, LUMBO_FIELD(Fc, m_priority)},
    {"Color Threshold", 5, LUMBO_FIELD(Fc, m_threshold)},
    {"Stick method 0/1", 0, LUMBO_FIELD(Fc, m_stickMethod)},
    {"Color ASR Smooth Level", 0, LUMBO_FIELD(Fc, m_asrSmoothLevel)},
    {"Color ASR Line Strength", 0, LUMBO_FIELD(Fc, m_asrLineStrength)},
    {"Color ASR Weight", 0, LUMBO_FIELD(Fc, m_asrWeight)},
    {"Color ASR Contrast", 0, LUMBO_FIELD(Fc, m_asrContrast)},
    {"Color ASR LP Cut", 0, LUMBO_FIELD(Fc, m_asrLpCut)},
    {"Color ASR Thresh", 0, LUMBO_FIELD(Fc, m_asrThresh)},
    {"Power ASR Smooth Level", 0, LUMBO_FIELD(Fc, m_powerAsrSmoothLevel)},
    {"Power ASR Line Strength", 0, LUMBO_FIELD(Fc, m_powerAsrLineStrength)},
    {"Power ASR Weight", 0, LUMBO_FIELD(Fc, m_powerAsrWeight)},
    {"Power ASR Contrast", 0, LUMBO_FIELD(Fc, m_powerAsrContrast)},
    {"Power ASR LP Cut", 0, LUMBO_FIELD(Fc, m_powerAsrLpCut)},
    {"Power ASR Thresh", 0, LUMBO_FIELD(Fc, m_powerAsrThresh)},
    {"Power ASR Weight Color", 0, LUMBO_FIELD(Fc, m_powerAsrWeightColor)},
    {"Post ASR LP Cut for Power", 0, LUMBO_FIELD(Fc, m_postAsrLpCutPower)},
    {"Color Post-Scan ASR Filter On/Off", 1, LUMBO_FIELD(Fc, m_postScanAsr)},
    {"Color Fast Processing", 0, LUMBO_FIELD(Fc, m_fastProcessing)},
    {"Color Flash Suppress Filter On/Off", 1, LUMBO_FIELD(Fc, m_flashSuppress)},
    // "Digital Color Gain Offset" would join the gain in imaging mode 4
    // under a display property that nothing in this library sets, so it
    // stays unread.
    {"Doppler Gain", 50, LUMBO_FIELD(Fc, m_dopplerGain)},
    {"Doppler Digital Gain Min", 0, LUMBO_FIELD(Fc, m_digitalGainMin)},
    {"Doppler Digital Gain Range", 0, LUMBO_FIELD(Fc, m_digitalGainRange)},
};

using Cd = prmsColorDoppler;
// "Color Sampling Freq" also stands in kColorScanParams, because the scan and Doppler records each
// hold their own copy. A default changed in one table has to be changed in the other.
constexpr IntParam<Cd> kColorDopplerParams[] = {
    {"Color PRP", 0, LUMBO_FIELD(Cd, m_prp)},
    {"Color Ensemble", 0, LUMBO_FIELD(Cd, m_ensemble)},
    {"Color Window Factor", 0, LUMBO_FIELD(Cd, m_windowFactor)},
    {"Color Cutoff Freq", 0, LUMBO_FIELD(Cd, m_cutoffFreq)},
    {"Color Tx Freq", 0, LUMBO_FIELD(Cd, m_txFreq)},
    {"Color Sampling Freq", 5000000, LUMBO_FIELD(Cd, m_samplingFreq)},
    {"Color WF Freq", 0, LUMBO_FIELD(Cd, m_wallFilterCutoff)},
    {"Color WF Order", 2, LUMBO_FIELD(Cd, m_wallFilterOrder)},
    {"Color WF Order Color", 2, LUMBO_FIELD(Cd, m_wallFilterOrderColor)},
    {"Color Upsampling", 0, LUMBO_FIELD(Cd, m_upsampling)},
    {"Color RF Decimation", 0, LUMBO_FIELD(Cd, m_rfDecimation)},
};

using Ct = prmsColorThresholds;
// The R0 minimum and maximum have no row because each is a sum of two settings, added up in
// UpdateColorParams.
constexpr IntParam<Ct> kColorThresholdParams[] = {
    {"Color Min Velocity", 0, LUMBO_FIELD(Ct, m_minVelocity)},
    {"Color Max R0 Clutter", 0, LUMBO_FIELD(Ct, m_maxR0Clutter)},
    {"Color Max Sigma", 0, LUMBO_FIELD(Ct, m_maxSigma)},
    {"Color R0 Shift Power", 0, LUMBO_FIELD(Ct, m_r0ShiftPower)},
    {"Color Min Max Thresh", 0, LUMBO_FIELD(Ct, m_minMaxThresh)},
    {"Color Min R0 Noise", 0, LUMBO_FIELD(Ct, m_minR0Noise)},
    {"Color Max Velocity Noise", 0, LUMBO_FIELD(Ct, m_maxVelocityNoise)},
    {"Color Max R0 Clutter (Power)", 0, LUMBO_FIELD(Ct, m_maxR0ClutterPower)},
};

// Gives only the starting state in Initialize; UpdateParams replaces it with what the "Color Mode"
// setting says.
bool colourModeShowsColour(int mode)
{
    return mode == 2 || mode == 4 || mode == 9;
}

} // namespace

IntParamTable<prmsScanConvert> CDisplayB::ScanTable() { return kScanParams; }
IntParamTable<prmsFilterB> CDisplayB::FilterTable() { return kFilterParams; }
IntParamTable<prmsRFIQ> CDisplayB::RfIqTable() { return kRfIqParams; }
IntParamTable<prmsScanConvert> CDisplayB::ColorScanTable() { return kColorScanParams; }
IntParamTable<prmsFilterColor> CDisplayB::ColorFilterTable() { return kColorFilterParams; }
IntParamTable<prmsColorDoppler> CDisplayB::ColorDopplerTable() { return kColorDopplerParams; }
IntParamTable<prmsColorThresholds> CDisplayB::ColorThresholdTable() { return kColorThresholdParams; }

CDisplayB::CDisplayB() = default;
CDisplayB::~CDisplayB() = default;

// Succeeds if at least one of the two frames holds data and no processor that ran has failed. The
// colour frame is skipped when colour is off or it is empty, so B alone still counts as a success.
bool CDisplayB::Process()
{
    kvzMutexHandleLock lock(m_mutex);
    bool ok = HasData(m_frames[0]) || HasData(m_frames[1]);
    // The call stands left of && so that the processor runs even when ok is already false.
    ok = m_bProcessor.Process(m_frames[0].data) && ok;
    if (m_colorOn && HasData(m_frames[1]))
        ok = m_colorProcessor.Process(m_frames[1].data, true, 0) && ok;
    // Told before the callback, so that the count the callback reads
    // holds every frame up to this one.
    if (ok) {
        CountLostBeforeTaken();
        // The callback gets the B frame and runs with m_mutex still held, so a getter it calls on
        // this thread locks the mutex a second time.
        CallBack(m_frames[0]);
    }
    return ok;
}

bool CDisplayB::SetDimensions(int width, int height)
{
    // Refused before anything changes, so the old size stays in force everywhere.
    if (width <= 0 || height <= 0)
        return false;
    kvzMutexHandleLock lock(m_mutex);
    m_width = width;
    m_height = height;
    m_bProcessor.SetImageDimensions(width, height);
    m_colorProcessor.SetImageDimensions(width, height);
    return CDisplay::SetDimensions(width, height);
}

// Reads the settings but does not lay out the picture; Recalculate does that from the zoom and
// records read here. With colour off, the colour records keep their earlier values.
bool CDisplayB::UpdateParams()
{
    // The records must not change under a frame being processed.
    kvzMutexHandleLock lock(m_mutex);
    m_modeZoom = ImageGeometry::ModeZoom::Read();
    UpdateBParams();
    // -1 means no colour and is also the default. Any other value, 0 included, turns colour on and
    // becomes the Doppler mode in UpdateColorParams.
    m_colorOn = ReadIntParam("Color Mode", -1) != -1;
    if (m_colorOn)
        UpdateColorParams();
    // Stays after the reads above, because the ids, flags and Doppler mode they set choose the
    // map. It takes m_mutex again on this thread, so the mutex has to allow nested locking.
    LoadColorMaps();
    return true;
}

// Takes each record out of the processor, changes it and puts it back, so a field that no setting
// covers keeps its value. Runs under the lock UpdateParams holds.
void CDisplayB::UpdateBParams()
{
    prmsScanConvert sc;
    prmsFilterB filter;
    prmsMapB map;
    prmsRFIQ rf;
    m_bProcessor.GetScParams(sc);
    m_bProcessor.GetFilterParams(filter);
    m_bProcessor.GetMapCompressionParams(map);
    m_bProcessor.GetRfIqParams(rf);

    m_lineDensity = ReadLineDensity();
    sc.m_lineDensity = m_lineDensity;
    ReadIntParams(sc, ScanTable());
    sc.m_origin = ReadPointParam("Origin", UPoint(0, 0));
    sc.m_microns = ReadPointParam("Microns", UPoint(0, 0));
    URect rect = ReadRectParam("B Image Rect", URect(0, 0, 128, 128));
    // Centred over the elements: the middle of its lines moved to the middle
    // of the array, so that a rectangle as wide as the probe, or one the
    // sizing centred already, stays on the lines the sequencer acquires.
    const int shift = (ProbeElements(128) - 1 - rect.left - rect.right) / 2;
    rect.left += shift;
    rect.right += shift;
    sc.m_imageRect = rect;

    ReadIntParams(filter, FilterTable());
    ReadAsrParams(filter);

    ReadGreyMap(map);

    m_zoom = ReadIntParam("Zoom", 100);
    ReadChroma("Chroma", m_chroma, m_saturation, m_hue);

    RfIqFields::ReadUserGain(*this, rf);
    ReadIntParams(rf, RfIqFields::SharedBTable());
    ReadIntParams(rf, RfIqTable());
    ReadArrayParam("Auto Gain Curve (Percent)", &rf.m_autoGainCurve);
    ReadArrayParam("B Focus Boundaries", &rf.m_focusBoundaries);
    // Makes the boundaries relative to the image's top: with rect.top at 20, a boundary at 300
    // becomes 280.
    for (std::int32_t& boundary : rf.m_focusBoundaries)
        boundary -= rect.top;
    // DepthScale takes the scan record and the RF decimation, so this has to stay after the reads
    // that fill them.
    RfIqFields::ReadDepths(*this, rf, DepthScale(sc, rf.m_rfDecimation), rect.top, "Bottom Freq Depth");

    m_bProcessor.SetScParams(sc);
    m_bProcessor.SetFilterParams(filter);
    m_bProcessor.SetMapCompressionParams(map);
    m_bProcessor.SetRfIqParams(rf);
}

// Same scheme as UpdateBParams, for the four colour records. The map choices at the end are only
// stored; LoadColorMaps applies them afterwards.
void CDisplayB::UpdateColorParams()
{
    m_colorProcessor.SetDopplerMode(
        static_cast<dopplerMode>(ReadIntParam("Color Mode", m_colorProcessor.GetDopplerMode())));

    prmsScanConvert sc;
    prmsFilterColor filter;
    prmsColorDoppler doppler;
    prmsColorThresholds thresholds;
    m_colorProcessor.GetScParams(sc);
    m_colorProcessor.GetFilterParams(filter);
    m_colorProcessor.GetDopplerParams(doppler);
    m_colorProcessor.GetThresholdParams(thresholds);

    sc.m_imageRect = ReadRectParam("Color Image Rect", URect(16, 16, 40, 64));
    ReadIntParams(sc, ColorScanTable());
    ReadIntParams(filter, ColorFilterTable());
    ReadIntParams(doppler, ColorDopplerTable());
    // Both wall filter orders are kept at 1 or more: a setting of 0 becomes 1, the default of 2
    // passes unchanged.
    doppler.m_wallFilterOrder = std::max(doppler.m_wallFilterOrder, 1);
    doppler.m_wallFilterOrderColor = std::max(doppler.m_wallFilterOrderColor, 1);
    const double spacing = sysutil::GetSampleSize(sc.m_samplingFreq, sc.m_soundVelocity);
    // Goes from samples to depth and from depth to RF samples: 500 samples of 154 microns make
    // 77000 microns, which CalcNumRFSamples turns into a count at the decimation read above.
    doppler.m_numRfSamples = sysutil::CalcNumRFSamples(static_cast<int>(sc.GetNumSamples() * spacing),
                                                       sc.m_soundVelocity, doppler.m_rfDecimation);
    doppler.m_boxRectLD = sc.getImageRectLD(m_probe);
    ReadIntParams(thresholds, ColorThresholdTable());
    thresholds.m_minR0 = ReadIntParam("Color Min R0", 0) + ReadIntParam("Color Min R0 Offset", 0);
    thresholds.m_maxR0 = ReadIntParam("Color Max R0", 0) + ReadIntParam("Color Max R0 Offset", 0);

    m_colorProcessor.SetScParams(sc);
    m_colorProcessor.SetFilterParams(filter);
    m_colorProcessor.SetDopplerParams(doppler);
    m_colorProcessor.SetThresholdParams(thresholds);

    m_directionalPower = ReadBoolParam("Directional Power", false);
    m_velocityVariance = ReadBoolParam("Velocity Variance", false);
    m_powerMapId = ReadIntParam("Power Map ID", 0);
    m_colorMapId = ReadIntParam("Color Map", 0);
    m_tdiMapId = ReadIntParam("TDI Map", 0);
    m_flowMapId = ReadIntParam("BFlow Map", 0);
    m_colorInvert = ReadIntParam("Color Invert", 0);
    m_colorBaseline = ReadIntParam("Color Baseline", 0);
}

// Works out the layout from B's record alone and gives it to both records, so that colour lands on
// the matching B pixels. UpdateParams puts the settings' microns and origin back into B's record
// but not into the colour's, so the two agree again only after this has run.
bool CDisplayB::Recalculate()
{
    kvzMutexHandleLock lock(m_mutex);
    prmsScanConvert b;
    prmsScanConvert colour;
    m_bProcessor.GetScParams(b);
    m_colorProcessor.GetScParams(colour);
    UPoint microns, origin;
    // When CalcZoom gives no layout, both records stay as they were and the processors recalculate
    // with those.
    if (ImageGeometry::CalcZoom(m_modeZoom, b, m_probe, m_width, m_height, m_zoom, false, microns, origin)) {
        b.m_microns = colour.m_microns = microns;
        b.m_origin = colour.m_origin = origin;
        m_bProcessor.SetScParams(b);
        m_colorProcessor.SetScParams(colour);
    }
    m_colorProcessor.SetProbe(m_probe);
    m_bProcessor.CalcAll();
    if (m_colorOn) {
        m_colorProcessor.CalcAll();
        LoadColorMaps();
    }
    return true;
}

// Writes through *buffer, which must already point to the caller's memory. False as long as the B
// processor has no image.
bool CDisplayB::GetImage(std::uint32_t** buffer)
{
    kvzMutexHandleLock lock(m_mutex);
    if (!m_bProcessor.GetImage())
        return false;
    return m_bProcessor.MergeToXRGB(reinterpret_cast<std::int32_t*>(*buffer), m_chromaTable, nullptr);
}

bool CDisplayB::Initialize(const DisplayInfo& info, const KvzProbe* probe, CAssignedVariableCollection* variables)
{
    CDisplay::Initialize(info, probe, variables);
    m_bProcessor.SetProbe(probe);
    m_colorOn = colourModeShowsColour(LumboState::Get().imagingMode);
    m_colorProcessor.SetProbe(probe);
    if (m_colorOn)
        LoadColorMaps();
    return true;
}

bool CDisplayB::IsTimeStrip()
{
    return false;
}

// The colour box counts lines and samples in its own density and sampling frequency, hence the
// choice of record. steer applies to B lines only.
void CDisplayB::GetPixelCoordinates(int line, int sample, int* x, int* y, bool colourBox, int steer)
{
    prmsScanConvert record;
    if (colourBox)
        m_colorProcessor.GetScParams(record);
    else
        m_bProcessor.GetScParams(record);
    ImageGeometry::PixelOf(record, m_probe, line, sample, colourBox ? 0 : steer, x, y);
}

bool CDisplayB::GetUltrasoundCoordinates(int x, int y, int* line, int* sample, bool colourBox, int steer)
{
    prmsScanConvert b;
    prmsScanConvert colour;
    m_bProcessor.GetScParams(b);
    m_colorProcessor.GetScParams(colour);
    // UltrasoundOf takes the whole tilt: for B, a steer of 1000 and a deviation of 500 make 1500.
    // The colour box ignores steer and uses its own deviation angle.
    const int tilt = colourBox ? colour.m_deviationAngle : steer + b.m_deviationAngle;
    return ImageGeometry::UltrasoundOf(b, colourBox ? colour : b, tilt, m_probe, x, y, line, sample);
}

bool CDisplayB::GetROI(int x[4], int y[4])
{
    prmsScanConvert b;
    m_bProcessor.GetScParams(b);
    ImageGeometry::Corners(b, b.m_imageRect, m_probe, 0, x, y);
    return true;
}

bool CDisplayB::GetHorizontalArcRect(URect* rect, bool colourBox, bool atTop, int depth)
{
    prmsScanConvert b;
    prmsScanConvert colour;
    m_bProcessor.GetScParams(b);
    m_colorProcessor.GetScParams(colour);
    return ImageGeometry::ArcRect(b, colourBox ? colour : b, m_probe, atTop, depth, rect);
}

void CDisplayB::GetMicronsPerPixel(int* x, int* y)
{
    prmsScanConvert b;
    m_bProcessor.GetScParams(b);
    *x = b.m_microns.x;
    *y = b.m_microns.y;
}

// Measures the depth scale instead of deriving it: samples down the line are mapped to pixels by
// PixelOf, and rows are fitted against samples, so steering is included. When it returns false the
// outputs are left untouched.
bool CDisplayB::GetDepthRows(int line, int steer, double& micronsPerRow, double& faceRow)
{
    kvzMutexHandleLock lock(m_mutex);
    prmsScanConvert b;
    m_bProcessor.GetScParams(b);
    const double sampleSize = sysutil::GetSampleSize(b.m_samplingFreq, b.m_soundVelocity);
    if (!m_probe || b.m_microns.y <= 0 || sampleSize <= 0)
        return false;
    // The whole rows of samples down the line, fitted by a straight line:
    // the scale (a slanted line's depths lie closer in rows) and the face's
    // row, to a small fraction of a row.
    constexpr int kSamples = 4000;
    constexpr int kSteps = 100;
    double sumS = 0, sumR = 0, sumSS = 0, sumSR = 0;
    for (int i = 0; i <= kSteps; ++i) {
        const int sample = i * (kSamples / kSteps);
        int x = 0, y = 0;
        ImageGeometry::PixelOf(b, m_probe, line, sample, steer, &x, &y);
        sumS += sample;
        sumR += y;
        sumSS += double(sample) * sample;
        sumSR += double(sample) * y;
    }
    constexpr double n = kSteps + 1;
    // Least squares slope over 101 points, which evens out the rounding of y to whole rows. If the
    // rows follow 20 + 0.5 * sample, the slope is 0.5 and faceRow is 20; with samples of 154
    // microns a row then covers 308 microns.
    const double rowsPerSample = (n * sumSR - sumS * sumR) / (n * sumSS - sumS * sumS);
    // The negated comparison refuses a NaN along with zero and negative slopes.
    if (!(rowsPerSample > 0))
        return false;
    micronsPerRow = sampleSize / rowsPerSample;
    faceRow = (sumR - rowsPerSample * sumS) / n;
    return true;
}

// The longer persistence counts: B at 3 and colour at 5 give 5. With colour off only B's matters.
int CDisplayB::GetPersistenceFrames()
{
    prmsFilterB filter;
    m_bProcessor.GetFilterParams(filter);
    int frames = filter.m_persistence;
    if (m_colorOn) {
        prmsFilterColor colour;
        m_colorProcessor.GetFilterParams(colour);
        frames = std::max(frames, colour.m_persistence);
    }
    return frames;
}

// With copy, one byte per pixel goes to memory the caller provides. Without it the caller gets a
// pointer into the processor's own image, which it must not write to and which may change once the
// getter has released the lock. Call it with m_mutex held.
bool CDisplayB::CopyImage(const std::uint8_t* image, std::uint8_t** buffer, bool copy) const
{
    if (copy)
        std::memcpy(*buffer, image, static_cast<std::size_t>(m_width) * m_height);
    else
        *buffer = const_cast<std::uint8_t*>(image);
    return true;
}

bool CDisplayB::GetBImage(std::uint8_t** buffer, bool copy)
{
    kvzMutexHandleLock lock(m_mutex);
    const std::uint8_t* image = m_bProcessor.GetImage();
    return image && CopyImage(image, buffer, copy);
}

// The raw data has its own size, lines times samples, not the picture's. A caller wanting a copy
// needs the room GetBRawDataSize reports: 128 lines of 512 samples take 65536 bytes.
bool CDisplayB::GetBRawData(std::uint8_t** buffer, bool copy)
{
    kvzMutexHandleLock lock(m_mutex);
    if (!m_bProcessor.GetImage() || !m_bProcessor.GetRawData())
        return false;
    int lines = 0, samples = 0;
    m_bProcessor.GetRawDataSize(lines, samples);
    if (copy)
        std::memcpy(*buffer, m_bProcessor.GetRawData(), static_cast<std::size_t>(lines) * samples);
    else
        *buffer = const_cast<std::uint8_t*>(m_bProcessor.GetRawData());
    return true;
}

bool CDisplayB::GetBRawDataSize(int* width, int* height)
{
    kvzMutexHandleLock lock(m_mutex);
    if (!m_bProcessor.GetImage())
        return false;
    m_bProcessor.GetRawDataSize(*width, *height);
    return true;
}

bool CDisplayB::GetColorBox(int x[4], int y[4])
{
    if (!m_colorOn)
        return false;
    prmsScanConvert colour;
    m_colorProcessor.GetScParams(colour);
    // As drawn: colour below the B picture's bottom is not shown (a
    // preset's box may reach deeper), and a fan wider than the display is
    // cut at its sides.
    prmsScanConvert b;
    m_bProcessor.GetScParams(b);
    URect box = colour.m_imageRect;
    if (b.m_samplingFreq > 0) {
        // Converts B's bottom into colour samples: sample 400 at 10 MHz is sample 200 at 5 MHz, so
        // a box reaching 260 is cut at 200. The speed of sound drops out because both records read
        // the same setting.
        const double toColour = static_cast<double>(colour.m_samplingFreq) / b.m_samplingFreq;
        const int deepest = static_cast<int>(b.m_imageRect.bottom * toColour);
        // The outer max leaves a box that starts below B's bottom with zero height instead of
        // turning it upside down.
        box.bottom = std::max(std::min(box.bottom, deepest), box.top);
    }
    ImageGeometry::Corners(colour, box, m_probe, 0, x, y);
    for (int i = 0; i < 4; ++i) {
        // The inner max keeps the upper bound from going below 0 while no size is set; std::clamp
        // needs its bounds in order.
        x[i] = std::clamp(x[i], 0, std::max(m_width - 1, 0));
        y[i] = std::clamp(y[i], 0, std::max(m_height - 1, 0));
    }
    return true;
}

// Centres a box of the present size on a pixel, then moves it inside the B picture. The present
// box is written to *box first, so it is there even when the pixel cannot be converted, and
// without fit it stays the answer.
bool CDisplayB::GetNewColorBox(int x, int y, URect* box, bool fit)
{
    if (!m_colorOn)
        return false;
    prmsScanConvert b;
    prmsScanConvert colour;
    m_bProcessor.GetScParams(b);
    m_colorProcessor.GetScParams(colour);
    *box = colour.m_imageRect;
    const int halfWidth = (box->right - box->left) / 2;
    const int halfHeight = (box->bottom - box->top) / 2;
    int line = 0, sample = 0;
    if (!GetUltrasoundCoordinates(x, y, &line, &sample, true, 0))
        return false;
    if (!fit)
        return true;

    const double bSpacing = sysutil::GetSampleSize(b.m_samplingFreq, b.m_soundVelocity);
    const double colourSpacing = sysutil::GetSampleSize(colour.m_samplingFreq, colour.m_soundVelocity);
    // B's depth in colour samples: 810 samples of 77 microns equal 405 of 154, cut to 400 by the
    // rounding to eights. A zero spacing gives 0 instead of a division by zero.
    int samples = colourSpacing == 0.0 ? 0 : static_cast<int>(b.GetNumSamples() * (bSpacing / colourSpacing));
    samples -= samples % 8;

    box->left = std::max(line - halfWidth, b.m_imageRect.left);
    box->right = box->left + 2 * halfWidth;
    if (b.m_imageRect.right < box->right) {
        box->right = b.m_imageRect.right;
        box->left = box->right - 2 * halfWidth;
    }
    box->top = std::max(sample - halfHeight, b.m_imageRect.top);
    box->bottom = box->top + 2 * halfHeight;
    if (samples < box->bottom) {
        box->bottom = samples;
        box->top = samples - 2 * halfHeight;
    }
    return true;
}

// GetColorVV treats the X image as velocity and the Y image as variance. The unnamed argument has
// no effect.
bool CDisplayB::GetColorData(std::uint8_t** buffer, bool yImage, bool, bool copy)
{
    kvzMutexHandleLock lock(m_mutex);
    const std::uint8_t* image = yImage ? m_colorProcessor.GetImageY() : m_colorProcessor.GetImageX();
    return image && CopyImage(image, buffer, copy);
}

// Writes the images one behind the other, so the caller needs twice the picture's size: at 640 by
// 480 the variance starts at byte 307200. Nothing is written unless both exist.
bool CDisplayB::GetColorVV(std::uint8_t** buffer)
{
    kvzMutexHandleLock lock(m_mutex);
    const std::uint8_t* velocity = m_colorProcessor.GetImageX();
    const std::uint8_t* variance = m_colorProcessor.GetImageY();
    if (!velocity || !variance)
        return false;
    const std::size_t bytes = static_cast<std::size_t>(m_width) * m_height;
    std::memcpy(*buffer, velocity, bytes);
    std::memcpy(*buffer + bytes, variance, bytes);
    return true;
}

bool CDisplayB::GetColorImage(std::uint32_t** buffer)
{
    kvzMutexHandleLock lock(m_mutex);
    if (!m_bProcessor.GetImage() || !m_colorProcessor.GetImageY())
        return false;
    // Colour only where B shows echoes: a colour box set deeper or wider
    // than the B sector (a preset's, or one kept from another depth or speed
    // of sound) would otherwise paint flow where the picture shows nothing.
    return m_colorProcessor.MergeToXRGBColor(m_bProcessor.GetImage(), reinterpret_cast<std::int32_t*>(*buffer),
                                             m_chromaTable, m_colorMap, m_bProcessor.GetImageMask());
}

bool CDisplayB::GetColorImageOnly(std::uint32_t** buffer)
{
    kvzMutexHandleLock lock(m_mutex);
    if (!m_colorProcessor.GetImageY())
        return false;
    return m_colorProcessor.GetXRGBColorOnly(reinterpret_cast<std::int32_t*>(*buffer), m_colorMap,
                                             m_bProcessor.GetImageMask());
}

bool CDisplayB::ImportColorMap(const std::uint32_t* values)
{
    // Callers hand in the 256 entries the export documents; the display keeps
    // its own 32-column format, so each entry fills its whole row.
    constexpr int kColumns = 32;
    constexpr int kRows = 256;
    std::vector<std::uint32_t> table(std::size_t{kColumns} * kRows);
    // Entry 5 fills elements 160 to 191. The caller has to supply all 256 entries.
    for (int row = 0; row < kRows; ++row)
        std::fill_n(table.begin() + row * kColumns, kColumns, values[row]);
    kvzMutexHandleLock lock(m_mutex);
    m_colorMap = ColorMap(0, QSize(kColumns, kRows), table.data());
    return true;
}

// The chroma table comes before the colour check because the plain B picture is merged through it
// too.
void CDisplayB::LoadColorMaps()
{
    kvzMutexHandleLock lock(m_mutex);
    ChromaMap::Load(m_chromaTable, m_chroma, m_saturation, m_hue);
    if (!m_colorOn)
        return;
    const ColorMap* source = nullptr;
    // Power mode looks up m_powerMapId, with the directional flag choosing the set. The other
    // modes look up m_colorMapId, with the variance flag choosing.
    if (m_colorProcessor.GetDopplerMode() != DOPPLER_POWER)
        source = (m_velocityVariance ? mapCollections::m_velocityVarianceMaps : mapCollections::m_velocityMaps)
                     .map(m_colorMapId);
    else
        source = (m_directionalPower ? mapCollections::m_directionalPowerMaps : mapCollections::m_powerMaps)
                     .map(m_powerMapId);
    // An id without a map leaves the present colour map in place.
    if (source)
        m_colorMap.resample(*source, m_colorBaseline, m_colorInvert != 0);
}

} // namespace lumbo
