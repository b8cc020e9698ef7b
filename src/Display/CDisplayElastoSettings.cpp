// The elastography display's settings update: the B chain's records, the
// elastography records with the box in RF samples, the colour table and map,
// the box mask, and a frozen frame shown again.
#include "Display/BChainSettings.h"
#include "Display/CDisplayElasto.h"

#include "commonui/CImgGeometry.h"
#include "imgchain/ChromaMap.h"
#include "imgchain/mapCollections.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

namespace {

// Undecimated RF rate in hertz. Depths in image samples are converted to samples at this rate, and
// "B RF Decimation" halves it once per step: 40 MHz, then 20, then 10.
constexpr int kElastoRfRate = 40000000;
constexpr int kElastoDefaultElements = 128;

struct ElastoAssignment {
    const char* id;
    EVariableType type;
};

// Each id here is registered for reading, and the same string is the key the fill methods below
// look up, so both places must agree to the letter. "Flash Supression" is spelled this way in
// both; changing one alone would part the setting from its reader.
const ElastoAssignment kElastoAssignments[] = {
    {"B Persistence", VARTYPE_INTEGER}, {"B Sharpen SC", VARTYPE_INTEGER}, {"B Lateral Filter SC", VARTYPE_INTEGER},
    {"B Downsample SC", VARTYPE_INTEGER}, {"B Bilinear SC", VARTYPE_INTEGER}, {"Accumulator", VARTYPE_INTEGER},
    {"B Image Rect", VARTYPE_RECTANGLE}, {"HD Zoom On", VARTYPE_BOOLEAN}, {"Origin", VARTYPE_POINT},
    {"Microns", VARTYPE_POINT}, {"B Sampling Freq", VARTYPE_INTEGER}, {"B Line Density", VARTYPE_INTEGER},
    {"B Line Density (Adjust)", VARTYPE_INTEGER}, {"B Deviation Angle", VARTYPE_INTEGER}, {"Gamma", VARTYPE_INTEGER},
    {"Map Center", VARTYPE_INTEGER}, {"Chroma", VARTYPE_INTEGER}, {"Filter Type", VARTYPE_INTEGER},
    {"Invert Map", VARTYPE_INTEGER}, {"B Extension Angle", VARTYPE_INTEGER}, {"Zoom", VARTYPE_INTEGER},
    {"Contrast", VARTYPE_INTEGER}, {"Brightness", VARTYPE_INTEGER}, {"Image Flip", VARTYPE_INTEGER},
    {"Sound Velocity", VARTYPE_INTEGER}, {"E Map", VARTYPE_INTEGER}, {"E Persistence", VARTYPE_INTEGER},
    {"Estimator", VARTYPE_INTEGER}, {"Neighbours", VARTYPE_INTEGER}, {"Search", VARTYPE_INTEGER},
    {"Num Samples", VARTYPE_INTEGER}, {"Display", VARTYPE_INTEGER}, {"Prediction Type", VARTYPE_INTEGER},
    {"Search Recovery", VARTYPE_INTEGER}, {"Opacity", VARTYPE_INTEGER}, {"Threshold1", VARTYPE_INTEGER},
    {"ROI", VARTYPE_RECTANGLE}, {"Threshold2", VARTYPE_INTEGER}, {"Window Size", VARTYPE_INTEGER},
    {"Median Window Size", VARTYPE_INTEGER}, {"Temporal Window Size", VARTYPE_INTEGER},
    {"Flash Supression", VARTYPE_INTEGER}, {"Priority Method", VARTYPE_INTEGER},
    {"Recovery Search Threshold", VARTYPE_INTEGER}, {"Dyn Rng", VARTYPE_INTEGER},
    {"Quality Threshold", VARTYPE_INTEGER}, {"B Focus Blend Length", VARTYPE_INTEGER},
    {"B Focus Boundaries", VARTYPE_ARRAY}, {"B User TGC", VARTYPE_GAINCURVE}, {"B General gain", VARTYPE_INTEGER},
    {"TGC Digital Gain Min Amp in dB", VARTYPE_INTEGER}, {"TGC Digital Gain Range in dB", VARTYPE_INTEGER},
    {"User TGC Sensitivity", VARTYPE_INTEGER}, {"Auto Gain Curve (Percent)", VARTYPE_ARRAY},
    {"Gain Ramp Depth", VARTYPE_INTEGER}, {"Gain Ramp Start", VARTYPE_INTEGER}, {"B RF Decimation", VARTYPE_INTEGER},
    {"Cutoff Frequency", VARTYPE_INTEGER}, {"Top Frequency", VARTYPE_INTEGER}, {"Bottom Frequency", VARTYPE_INTEGER},
    {"Bottom Freq Depth", VARTYPE_INTEGER}, {"Factor", VARTYPE_INTEGER}, {"OutputPivot", VARTYPE_INTEGER},
    {"DynRange 1", VARTYPE_INTEGER}, {"DynRange 2", VARTYPE_INTEGER}, {"New Reject Level", VARTYPE_INTEGER},
    {"Top Frequency Base", VARTYPE_INTEGER}, {"Bottom Frequency Base", VARTYPE_INTEGER},
    {"Bottom Freq Depth Base", VARTYPE_INTEGER}, {"Blend Depth Base 1", VARTYPE_INTEGER},
    {"Blend Depth Base 2", VARTYPE_INTEGER}, {"Blend Percent Base", VARTYPE_INTEGER},
    {"ASR Smooth Level", VARTYPE_INTEGER}, {"ASR Line Strength", VARTYPE_INTEGER}, {"ASR Weight", VARTYPE_INTEGER},
    {"ASR Contrast", VARTYPE_INTEGER}, {"ASR LP Cut", VARTYPE_INTEGER}, {"B Clarity Filter Index", VARTYPE_INTEGER},
    {"B Clarity Filter GOP Type", VARTYPE_INTEGER}};

// 40 MHz samples of an image sample index at the B sampling frequency.
int toRfSamples(int samples, int fs)
{
    // Working in kilohertz keeps the product small enough for an int at usual image depths: 100
    // samples at 5 MHz give 100 * 40000 / 5000 = 800. A frequency under 1000 Hz, zero included,
    // truncates to 0 kHz and returns 0 instead of dividing by it.
    const int fsKHz = fs / 1000;
    return fsKHz > 0 ? samples * (kElastoRfRate / 1000) / fsKHz : 0;
}

} // namespace

void CDisplayElasto::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplay::GetVariablesToAssign(assignments);
    for (const ElastoAssignment& a : kElastoAssignments)
        assignments.push_back(varAssignments{a.id, a.type, ACCESS_READ});
}

// Overwrites the B chain's records field by field with the current settings; fields not named here
// keep what the caller put in. The scan conversion record comes first because the gain and RF
// values further down are derived from its image rectangle, sampling frequency and sound velocity.
// The returned shift lets FillElastoRecords move the box by as much as the image.
int CDisplayElasto::FillBRecords(prmsScanConvert& sc, prmsFilterB& filter, prmsMapB& map, prmsRFIQ& rfiq,
                                 Change& change)
{
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    ReadBFilter(*this, filter);
    PopulateASRVariables(filter);

    sc.m_extensionAngle = readInt("B Extension Angle");
    sc.m_lineDensity = readInt("B Line Density", 128) + readInt("B Line Density (Adjust)");
    sc.m_samplingFreq = readInt("B Sampling Freq", 5000000);
    sc.m_deviationAngle = readInt("B Deviation Angle");
    sc.m_origin = GetPointVariable("Origin", UPoint(0, 0));
    sc.m_microns = GetPointVariable("Microns", UPoint(0, 0));
    sc.m_soundVelocity = readInt("Sound Velocity", 1540);
    sc.m_downsample = readInt("B Downsample SC");
    sc.m_lateralFilter = readInt("B Lateral Filter SC");
    CRect image = GetCRectVariable("B Image Rect", CRect(), CRect(), nullptr, nullptr);
    int zoomShift = 0;
    if (GetBoolVariable("HD Zoom On", false, false, nullptr)) {
        // CenterImageRect moves the rectangle in place, so the old left edge is kept to measure
        // the shift: from 10 to 42 gives 32. Without HD zoom the shift stays 0.
        const int left = image.left;
        CImgGeometry::CenterImageRect(image, m_probe ? m_probe->m_numberOfElements : kElastoDefaultElements);
        zoomShift = image.left - left;
    }
    sc.m_imageRect = URect(image.left, image.top, image.right, image.bottom);

    ReadBMap(*this, map);
    m_flip = GetIntVariable("Image Flip", m_flip, m_flip, nullptr, nullptr);
    // These three feed the colour table, so a change in any of them raises change.maps and
    // UpdateDisplay reloads it. The flip above has no part in the table and raises nothing.
    m_chroma = GetIntVariable("Chroma", m_chroma, m_chroma, &change.maps, nullptr);
    m_saturation = GetIntVariable("Saturation", m_saturation, m_saturation, &change.maps, nullptr);
    m_hue = GetIntVariable("Hue", m_hue, m_hue, &change.maps, nullptr);

    GetGainVariable("B User TGC", rfiq.m_userTgc);
    rfiq.m_generalGain = readInt("B General gain");
    rfiq.m_tgcDigitalGainMin = readInt("TGC Digital Gain Min Amp in dB", 30);
    rfiq.m_tgcDigitalGainRange = readInt("TGC Digital Gain Range in dB", 60);
    rfiq.m_userTgcSensitivity = readInt("User TGC Sensitivity", 100);
    const int dec = readInt("B RF Decimation");
    rfiq.m_rfDecimation = dec;
    std::vector<int> curve;
    GetArrayVariable("Auto Gain Curve (Percent)", curve);
    rfiq.m_autoGainCurve.assign(curve.begin(), curve.end());
    const int top = sc.m_imageRect.top;
    const int c = sc.m_soundVelocity;
    const int rampEnd = sysutil::MicronsToUSSamples(readInt("Gain Ramp Depth") * 1000, sc.m_samplingFreq, c);
    const int rampStart = readInt("Gain Ramp Start", 100);
    rfiq.m_gainRampDepth = rampEnd - top;
    // The ramp is cut at the image's top, so its starting percentage is interpolated to that
    // depth: with a start of 60, an end at sample 400 and a top at 100, it is 60 + 40 * 100 / 400
    // = 70. A ramp that ends at zero or less gives a flat 100.
    rfiq.m_gainRampStart = rampEnd > 0 ? rampStart + (100 - rampStart) * top / rampEnd : 100;
    // Image height in decimated RF samples: 1000 image samples at 5 MHz are 8000 at 40 MHz, and a
    // decimation of 1 shifts that to 4000.
    const int rfSamples = toRfSamples(sc.m_imageRect.bottom - top, sc.m_samplingFreq) >> dec;
    const int imageSamples = sc.GetNumSamples();
    rfiq.m_numRfSamples = rfSamples;
    rfiq.m_numSamples = imageSamples;
    rfiq.m_cutoffFrequency = readInt("Cutoff Frequency");
    rfiq.m_topFrequency = readInt("Top Frequency");
    rfiq.m_bottomFrequency = readInt("Bottom Frequency");
    rfiq.m_bottomFreqDepth =
        sysutil::MicronsToUSSamples(readInt("Bottom Freq Depth") * 1000, kElastoRfRate >> dec, c) - top;
    rfiq.m_logComp.m_outputPivot = readInt("OutputPivot");
    rfiq.m_logComp.m_dynRange2 = readInt("DynRange 2");
    rfiq.m_logComp.m_dynRange1 = readInt("DynRange 1");
    rfiq.m_logComp.m_rejectLevel = readInt("New Reject Level");
    rfiq.m_iqFilterTapSize = readInt("iqFilterTapSize");
    // RF samples per image sample. With 4000 over 1000 it is 4, so 32 filter taps become 8. An
    // empty image, or fewer RF samples than image samples, gives 0 and the tap count is used
    // undivided.
    const int decimation = imageSamples > 0 ? rfSamples / imageSamples : 0;
    rfiq.m_iqTapsPerSample = decimation > 0 ? rfiq.m_iqFilterTapSize / decimation : rfiq.m_iqFilterTapSize;
    rfiq.m_focusBlendLength = readInt("B Focus Blend Length");
    std::vector<int> boundaries;
    GetArrayVariable("B Focus Boundaries", boundaries);
    rfiq.m_focusBoundaries.assign(boundaries.begin(), boundaries.end());
    rfiq.m_iqFastProcessing = readInt("B IQ Fast Processing");
    return zoomShift;
}

// Derives the elastography records from the B record just filled, so both images share their
// geometry. The rectangle in that record already includes the HD zoom shift; the box does not yet,
// hence zoomShift.
void CDisplayElasto::FillElastoRecords(const prmsScanConvert& b, int zoomShift, Change& change)
{
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    prmsScanConvertElasto sc;
    m_elastProcessor.GetScParams(sc);
    sc.m_extensionAngle = b.m_extensionAngle;
    sc.m_lineDensity = b.m_lineDensity;
    sc.m_samplingFreq = b.m_samplingFreq;
    sc.m_deviationAngle = b.m_deviationAngle;
    sc.m_origin = b.m_origin;
    sc.m_microns = b.m_microns;
    sc.m_numSamples = readInt("Num Samples");
    const int fs = b.m_samplingFreq;
    sc.m_imageRect = URect(b.m_imageRect.left, toRfSamples(b.m_imageRect.top, fs), b.m_imageRect.right,
                           toRfSamples(b.m_imageRect.bottom, fs));

    prmsFilterElasto filter;
    // The two arrays are paired by position: ids[i] fills *fields[i]. A new setting needs an entry
    // at the same place in both, since an id inserted alone shifts the later values into the wrong
    // fields and makes the loop run past the end of fields.
    std::int32_t* const fields[] = {&filter.m_persistence, &filter.m_estimator, &filter.m_neighbours,
                                    &filter.m_search, &filter.m_display, &filter.m_searchRecovery,
                                    &filter.m_opacity, &filter.m_threshold1, &filter.m_threshold2,
                                    &filter.m_rfDecimation, &filter.m_windowSize, &filter.m_medianWindowSize,
                                    &filter.m_temporalWindowSize, &filter.m_flashSuppression,
                                    &filter.m_priorityMethod, &filter.m_recoverySearchThreshold,
                                    &filter.m_dynRange, &filter.m_qualityThreshold};
    const char* const ids[] = {"E Persistence", "Estimator", "Neighbours", "Search", "Display", "Search Recovery",
                               "Opacity", "Threshold1", "Threshold2", "B RF Decimation", "Window Size",
                               "Median Window Size", "Temporal Window Size", "Flash Supression", "Priority Method",
                               "Recovery Search Threshold", "Dyn Rng", "Quality Threshold"};
    for (std::size_t i = 0; i < std::size(ids); ++i)
        *fields[i] = readInt(ids[i]);

    // The box as read is compared, then moved with the image.
    m_roi.OffsetRect(-m_lastZoomShift, 0);
    // With the last shift taken off, a stored left of 52 after a shift of 32 is compared as 20,
    // the value the variable still holds. Otherwise each update under HD zoom would report a moved
    // box and rebuild the mask.
    m_roi = GetCRectVariable("ROI", CRect(), m_roi, &change.box, nullptr);
    m_roi.OffsetRect(zoomShift, 0);
    m_lastZoomShift = zoomShift;
    const URect box(m_roi.left, toRfSamples(m_roi.top, fs), m_roi.right, toRfSamples(m_roi.bottom, fs));
    sysutil::ConvertRect(box, sc.m_lineDensity, m_probe ? m_probe->m_numberOfElements : kElastoDefaultElements,
                         filter.m_roi);

    m_elastoMapId = GetIntVariable("E Map", m_elastoMapId, m_elastoMapId, &change.maps, nullptr);
    m_elastProcessor.SetScParams(sc);
    m_elastProcessor.SetFilterParams(filter);
}

// Reads the records out, refills them from the settings, hands them back and recalculates, then
// renews what depends on the result: colours, box mask and a frozen image.
void CDisplayElasto::UpdateDisplay(bool force)
{
    CDisplay::UpdateDisplay(force);
    Change change;
    prmsScanConvert sc;
    prmsFilterB filter;
    prmsMapB map;
    prmsRFIQ rfiq;
    m_bProcessor.GetScParams(sc);
    m_bProcessor.GetFilterParams(filter);
    m_bProcessor.GetMapCompressionParams(map);
    m_bProcessor.GetRfIqParams(rfiq);
    {
        // Held from the first changed setting to the new mask, so that code taking the same mutex
        // never meets new records with old tables.
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        const int zoomShift = FillBRecords(sc, filter, map, rfiq, change);
        m_bProcessor.SetScParams(sc);
        m_bProcessor.SetFilterParams(filter);
        m_bProcessor.SetMapCompressionParams(map);
        m_bProcessor.SetRfIqParams(rfiq);
        FillElastoRecords(sc, zoomShift, change);
        // The mask also depends on the scan conversion, so a pending one counts as a box change.
        // It is asked after the records are set and before CalcAll carries the calculations out.
        change.box = change.box || m_bProcessor.NeedScanConversionCalc();
        for (ImageProcessor* processor : {static_cast<ImageProcessor*>(&m_bProcessor),
                                          static_cast<ImageProcessor*>(&m_elastProcessor)}) {
            processor->SetProbe(m_probe);
            if (force)
                processor->ForceAllCalcs();
            processor->CalcAll();
        }
        if (force || change.maps) {
            ChromaMap::Load(m_colorTable, m_chroma, m_saturation, m_hue);
            // A map id that is not in the collection leaves the colour map already in use.
            if (mapCollections::m_elastoMaps.exists(m_elastoMapId))
                if (const ColorMap* elastoMap = mapCollections::m_elastoMaps.map(m_elastoMapId))
                    m_colorMap = *elastoMap;
        }
        if (force || change.box)
            CreateRoiMask();
    }
    // A live image takes up the settings with its next frame; a frozen one gets none, so the shown
    // cine frame is processed again, after the lock is released.
    if (IsImageFrozen() && m_cineFrame >= 0)
        ProcessFrame(m_cineFrame, true, false, false);
}
