// The B display's settings update: its variables into the records of its
// three processors, the colour table, maps and masks when theirs changed,
// and a frozen frame shown again with the new settings.
#include "Display/BChainSettings.h"
#include "Display/CDisplayB.h"
#include "Display/ColourDopplerSettings.h"

#include "commonui/CImgGeometry.h"
#include "foundation/CriticalSectionLock.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <algorithm>

namespace {

// Access mode is left out because GetVariablesToAssign requests every entry as ACCESS_READ.
struct Assignment {
    const char* id;
    EVariableType type;
};

// The type has to match the getter that reads the id: "B Image Rect" is a rectangle read with
// GetCRectVariable, "B Focus Boundaries" an array read with GetArrayVariable, "HD Zoom On" a
// boolean read with GetBoolVariable. Change both places together when a setting changes its type.
const Assignment kAssignments[] = {
        {"Color Map", VARTYPE_INTEGER},
        {"B Persistence", VARTYPE_INTEGER},
        {"B Sharpen SC", VARTYPE_INTEGER},
        {"B Lateral Filter SC", VARTYPE_INTEGER},
        {"B Downsample SC", VARTYPE_INTEGER},
        {"B Bilinear SC", VARTYPE_INTEGER},
        {"Accumulator", VARTYPE_INTEGER},
        {"Color Persistence", VARTYPE_INTEGER},
        {"B Image Rect", VARTYPE_RECTANGLE},
        {"HD Zoom On", VARTYPE_BOOLEAN},
        {"Color Image Rect", VARTYPE_RECTANGLE},
        {"Color Rect in Pixels", VARTYPE_RECTANGLE},
        {"Origin", VARTYPE_POINT},
        {"Microns", VARTYPE_POINT},
        {"Color Baseline", VARTYPE_INTEGER},
        {"Draw RF Line", VARTYPE_INTEGER},
        {"RF Overlay Height Reduction Ratio", VARTYPE_INTEGER},
        {"RF Line Type", VARTYPE_INTEGER},
        {"RF Line Visible", VARTYPE_BOOLEAN},
        {"B Sampling Freq", VARTYPE_INTEGER},
        {"B Line Density", VARTYPE_INTEGER},
        {"B Line Density (Adjust)", VARTYPE_INTEGER},
        {"B Deviation Angle", VARTYPE_INTEGER},
        {"Gamma", VARTYPE_INTEGER},
        {"Map Center", VARTYPE_INTEGER},
        {"Chroma", VARTYPE_INTEGER},
        {"Color Sampling Freq", VARTYPE_INTEGER},
        {"Color Line Density", VARTYPE_INTEGER},
        {"Color Deviation Angle", VARTYPE_INTEGER},
        {"Priority", VARTYPE_INTEGER},
        {"Color Mode", VARTYPE_INTEGER},
        {"Color Visible", VARTYPE_INTEGER},
        {"Filter Type", VARTYPE_INTEGER},
        {"Invert Map", VARTYPE_INTEGER},
        {"3D ROI", VARTYPE_RECTANGLE},
        {"4D ROI Raw", VARTYPE_RECTANGLE},
        {"Color RF Decimation", VARTYPE_INTEGER},
        {"Median Param", VARTYPE_INTEGER},
        {"Color Threshold", VARTYPE_INTEGER},
        {"Color Blur", VARTYPE_INTEGER},
        {"Directional Power", VARTYPE_BOOLEAN},
        {"Velocity Variance", VARTYPE_BOOLEAN},
        {"Power Map ID", VARTYPE_INTEGER},
        {"Color Median", VARTYPE_INTEGER},
        {"B Extension Angle", VARTYPE_INTEGER},
        {"Zoom", VARTYPE_INTEGER},
        {"Color PRP", VARTYPE_INTEGER},
        {"Color Ensemble", VARTYPE_INTEGER},
        {"Color Window Factor", VARTYPE_INTEGER},
        {"Color Cutoff Freq", VARTYPE_INTEGER},
        {"Adaptive window size", VARTYPE_INTEGER},
        {"Adaptive window scale factor", VARTYPE_INTEGER},
        {"Adaptive window minmax discard", VARTYPE_INTEGER},
        {"Stick filter size", VARTYPE_INTEGER},
        {"Stick result size", VARTYPE_INTEGER},
        {"Stick method 0/1", VARTYPE_INTEGER},
        {"Contrast", VARTYPE_INTEGER},
        {"Brightness", VARTYPE_INTEGER},
        {"Color Invert", VARTYPE_INTEGER},
        {"Image Flip", VARTYPE_INTEGER},
        {"TDI Map", VARTYPE_INTEGER},
        {"BFlow Map", VARTYPE_INTEGER},
        {"Seed Detect Flag", VARTYPE_INTEGER},
        {"Seed Detect Threshold", VARTYPE_INTEGER},
        {"Seed Brightness Threshold", VARTYPE_INTEGER},
        {"Seed Initial Threshold", VARTYPE_INTEGER},
        {"Seed Background Threshold", VARTYPE_INTEGER},
        {"Seed Slope", VARTYPE_INTEGER},
        {"Seed A Value", VARTYPE_INTEGER},
        {"Color Tx Freq", VARTYPE_INTEGER},
        {"Color WF Freq", VARTYPE_INTEGER},
        {"Color Min Velocity", VARTYPE_INTEGER},
        {"Color Min R0", VARTYPE_INTEGER},
        {"Color Max R0", VARTYPE_INTEGER},
        {"Color R0 Shift Power", VARTYPE_INTEGER},
        {"Color Max R0 Clutter", VARTYPE_INTEGER},
        {"Color Max R0 Clutter (Power)", VARTYPE_INTEGER},
        {"Color Max Sigma", VARTYPE_INTEGER},
        {"Color WF Order", VARTYPE_INTEGER},
        {"Color Upsampling", VARTYPE_INTEGER},
        {"Color Min Max Thresh", VARTYPE_INTEGER},
        {"Color Min R0 Noise", VARTYPE_INTEGER},
        {"Color Max Velocity Noise", VARTYPE_INTEGER},
        {"Color ASR Smooth Level", VARTYPE_INTEGER},
        {"Color ASR Line Strength", VARTYPE_INTEGER},
        {"Color ASR Weight", VARTYPE_INTEGER},
        {"Color ASR Contrast", VARTYPE_INTEGER},
        {"Color ASR LP Cut", VARTYPE_INTEGER},
        {"Color ASR Thresh", VARTYPE_INTEGER},
        {"Color Edge Smooth", VARTYPE_INTEGER},
        {"Color Pulsed Freq", VARTYPE_INTEGER},
        {"Color Min R0 Offset", VARTYPE_INTEGER},
        {"Color Max R0 Offset", VARTYPE_INTEGER},
        {"Color WF Order Color", VARTYPE_INTEGER},
        {"Doppler Gain", VARTYPE_INTEGER},
        {"Digital Color Gain Offset", VARTYPE_INTEGER},
        {"Doppler Digital Gain Min", VARTYPE_INTEGER},
        {"Doppler Digital Gain Range", VARTYPE_INTEGER},
        {"Power ASR Smooth Level", VARTYPE_INTEGER},
        {"Power ASR Line Strength", VARTYPE_INTEGER},
        {"Power ASR Weight", VARTYPE_INTEGER},
        {"Power ASR Weight Color", VARTYPE_INTEGER},
        {"Power ASR Contrast", VARTYPE_INTEGER},
        {"Power ASR LP Cut", VARTYPE_INTEGER},
        {"Power ASR Thresh", VARTYPE_INTEGER},
        {"Post ASR LP Cut for Power", VARTYPE_INTEGER},
        {"B Focus Blend Length", VARTYPE_INTEGER},
        {"B Focus Boundaries", VARTYPE_ARRAY},
        {"Sound Velocity", VARTYPE_INTEGER},
        {"B User TGC", VARTYPE_GAINCURVE},
        {"B General gain", VARTYPE_INTEGER},
        {"B General gain offset", VARTYPE_INTEGER},
        {"TGC Digital Gain Min Amp in dB", VARTYPE_INTEGER},
        {"TGC Digital Gain Range in dB", VARTYPE_INTEGER},
        {"TGC Digital Gain Range offset in dB", VARTYPE_INTEGER},
        {"User TGC Sensitivity", VARTYPE_INTEGER},
        {"Auto Gain Curve (Percent)", VARTYPE_ARRAY},
        {"Gain Ramp Depth", VARTYPE_INTEGER},
        {"Gain Ramp Start", VARTYPE_INTEGER},
        {"B RF Decimation", VARTYPE_INTEGER},
        {"Cutoff Frequency", VARTYPE_INTEGER},
        {"Top Frequency", VARTYPE_INTEGER},
        {"Bottom Frequency", VARTYPE_INTEGER},
        {"Bottom Freq Depth", VARTYPE_INTEGER},
        {"Top Frequency Base", VARTYPE_INTEGER},
        {"Bottom Frequency Base", VARTYPE_INTEGER},
        {"Bottom Freq Depth Base", VARTYPE_INTEGER},
        {"Blend Depth Base 1", VARTYPE_INTEGER},
        {"Blend Depth Base 2", VARTYPE_INTEGER},
        {"Blend Percent Base", VARTYPE_INTEGER},
        {"Factor", VARTYPE_INTEGER},
        {"OutputPivot", VARTYPE_INTEGER},
        {"DynRange 1", VARTYPE_INTEGER},
        {"DynRange 2", VARTYPE_INTEGER},
        {"New Reject Level", VARTYPE_INTEGER},
        {"Digital Gain Offset", VARTYPE_INTEGER},
        {"Digital Gain Offset Duplex", VARTYPE_INTEGER},
        {"M Anatomical Pos X", VARTYPE_INTEGER},
        {"M Anatomical Pos Y", VARTYPE_INTEGER},
        {"M Anatomical Angle", VARTYPE_INTEGER},
        {"M Anatomical Samples", VARTYPE_INTEGER},
        {"ASR Smooth Level", VARTYPE_INTEGER},
        {"ASR Line Strength", VARTYPE_INTEGER},
        {"ASR Weight", VARTYPE_INTEGER},
        {"ASR Contrast", VARTYPE_INTEGER},
        {"ASR LP Cut", VARTYPE_INTEGER},
        {"Color Fast Processing", VARTYPE_INTEGER},
        {"Color Post-Scan ASR Filter On/Off", VARTYPE_INTEGER},
        {"Color Pre-Scan Filter On/Off", VARTYPE_INTEGER},
        {"Color Flash Suppress Filter On/Off", VARTYPE_INTEGER},
        {"B Clarity Filter Index", VARTYPE_INTEGER},
        {"B Clarity Filter GOP Type", VARTYPE_INTEGER},
        {"DIZE FPV", VARTYPE_INTEGER},
        {"DIZE Degrees", VARTYPE_INTEGER},
        {"DIZE Current Motor Pos", VARTYPE_INTEGER},
        {"DIZE Motor Homed", VARTYPE_INTEGER},
};

// RF sampling rate in Hz before decimation. Decimation is a right shift, so a value of 2 turns 40
// MHz into 10 MHz.
constexpr int kRfRate = 40000000;

// Used only to choose which B digital gain offset applies. The colour gain offset in
// FillColourRecords has its own, narrower test for mode 4.
bool isDuplexMode(int mode)
{
    return mode == 3 || mode == 4 || mode == 11 || mode == 14 || mode == 19;
}

// Modes whose displays other than the active one keep their image.
bool keepsInactiveImages(int mode)
{
    return mode == 6 || mode == 7 || mode == 9;
}

// Edges are copied as they are, without normalising or clamping. FillColourRecords therefore
// repairs an empty or negative colour box itself after the conversion.
URect toURect(const CRect& rect)
{
    return URect(rect.left, rect.top, rect.right, rect.bottom);
}

} // namespace

// The base class puts its own requests in the list first, and this display's are appended after
// them, so nothing already in the vector is lost.
void CDisplayB::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplay::GetVariablesToAssign(assignments);
    for (const Assignment& a : kAssignments)
        assignments.push_back(varAssignments{a.id, a.type, ACCESS_READ});
}

// Reads the B variables into records that the caller has already loaded from the processor, so a
// field not assigned here keeps its current value. Nothing reaches the processor until
// UpdateDisplay hands the records back. The result is the number of lines by which HD zoom moved
// the image sideways, 0 without zoom; FillColourRecords needs it to keep the colour box over the
// same tissue.
int CDisplayB::FillBRecords(prmsScanConvert& sc, prmsFilterB& filter, prmsMapB& map, prmsRFIQ& rfiq, int mode,
                            SettingsChange& change)
{
    // Passes no change flags, so settings read through it never ask for new maps. A missing
    // variable gives the fallback, 0 unless stated.
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    // The base density and its adjustment are added, so 128 with an adjustment of -8 gives 120.
    // The member must be set before GetLineDensity() supplies the scan conversion record below.
    m_lineDensity = readInt("B Line Density", 128) + readInt("B Line Density (Adjust)");

    ReadBFilter(*this, filter);
    filter.m_cvDiParamType = readInt("B CV DI Param Type");
    filter.m_cvDiParamValue = readInt("B CV DI Param Value");
    PopulateASRVariables(filter);

    sc.m_extensionAngle = readInt("B Extension Angle");
    sc.m_samplingFreq = readInt("B Sampling Freq", 5000000);
    sc.m_deviationAngle = readInt("B Deviation Angle");
    sc.m_downsample = readInt("B Downsample SC");
    sc.m_lateralFilter = readInt("B Lateral Filter SC");
    sc.m_lineDensity = GetLineDensity();
    sc.m_origin = GetPointVariable("Origin", UPoint(0, 0));
    sc.m_microns = GetPointVariable("Microns", UPoint(0, 0));
    // Left and right count lines, top and bottom count samples at the B sampling frequency. The
    // depth and RF sample calculations further down depend on these units.
    CRect image = GetCRectVariable("B Image Rect", CRect(0, 0, 128, 128), CRect(), nullptr, nullptr);
    int zoomShift = 0;
    if (GetBoolVariable("HD Zoom On", false, false, nullptr)) {
        const int left = image.left;
        CImgGeometry::CenterImageRect(image, ProbeElements());
        zoomShift = image.left - left;
    }
    sc.m_imageRect = toURect(image);
    sc.m_soundVelocity = readInt("Sound Velocity", 1540);
    sc.m_rfInterpolation = readInt("RF Interpolation Factor");
    rfiq.m_rfInterpolation = sc.m_rfInterpolation;

    const int lineType = readInt("RF Line Type");
    filter.m_rfLineType = lineType;
    if (GetBoolVariable("RF Line Visible", false, false, nullptr)) {
        filter.m_rfNumLines = m_cineBlocks.empty() ? 0 : static_cast<int>(m_cineBlocks.front().second->GetNumLines());
        // The chosen element is scaled to a line index. Element 64 of 128 with 256 recorded lines
        // gives 64 * 256 / 128 = 128. Multiplying first keeps the fraction that integer division
        // would drop. Without a cine block the line count is 0 and so is the index. Line types
        // other than 0 and 1 give -1, while a hidden RF line gives -2, so the two cases stay
        // distinct.
        filter.m_rfDrawLine =
            lineType != 0 && lineType != 1 ? -1 : readInt("Draw RF Line") * filter.m_rfNumLines / ProbeElements();
    } else {
        filter.m_rfDrawLine = -2;
    }

    ReadBMap(*this, map);

    // The current value serves as the fallback, so a missing variable leaves the setting alone.
    // Flip carries no change flag, whereas chroma, saturation and hue pass change.maps, because
    // UpdateDisplay rebuilds the maps only when that flag or force is set.
    m_flip = GetIntVariable("Image Flip", m_flip, m_flip, nullptr, nullptr);
    m_chroma = GetIntVariable("Chroma", m_chroma, m_chroma, &change.maps, nullptr);
    m_saturation = GetIntVariable("Saturation", m_saturation, m_saturation, &change.maps, nullptr);
    m_hue = GetIntVariable("Hue", m_hue, m_hue, &change.maps, nullptr);
    CRect display;
    GetDisplayRect(display);
    // Without a stored region the whole display rectangle is the 3D region, which is why
    // GetDisplayRect has to come first.
    m_3dRoi = GetCRectVariable("3D ROI", display, m_3dRoi, nullptr, nullptr);
    m_4dRoiRaw = GetCRectVariable("4D ROI Raw", CRect(0, 0, 128, 128), m_4dRoiRaw, nullptr, nullptr);

    const int top = sc.m_imageRect.top;
    const int fs = sc.m_samplingFreq;
    const int c = sc.m_soundVelocity;
    // Keep the decimation read below this call: nothing else in this method reads the RF
    // decimation variable, and the sample counts and depths that follow all depend on it.
    ReadBGains(*this, rfiq, top, fs, c);
    const int dec = rfiq.m_rfDecimation;

    rfiq.m_focusBlendLength = readInt("B Focus Blend Length");
    std::vector<int> boundaries;
    GetArrayVariable("B Focus Boundaries", boundaries);
    // The record arrives with the previous boundaries, so they are cleared before the new ones are
    // added. Each is stored relative to the top of the image: a boundary at 300 with the top at
    // 100 becomes 200.
    rfiq.m_focusBoundaries.clear();
    for (int boundary : boundaries)
        rfiq.m_focusBoundaries.push_back(boundary - top);

    const int fsKHz = fs / 1000;
    const int depth = sc.m_imageRect.bottom - sc.m_imageRect.top;
    // Converts image depth from B samples to RF samples. With a depth of 128 at 5 MHz this is 128
    // * 40000 / 5000 = 1024, and a decimation of 1 halves it to 512. Working in kHz keeps the
    // product small enough for an int at ordinary depths. A sampling frequency below 1000 Hz gives
    // 0 rather than a division by zero.
    m_rfSamples = fsKHz > 0 ? (depth * (kRfRate / 1000) / fsKHz) >> dec : 0;
    rfiq.m_numRfSamples = m_rfSamples;
    const int imageSamples = sc.GetNumSamples();
    rfiq.m_numSamples = imageSamples;

    rfiq.m_cutoffFrequency = readInt("Cutoff Frequency");
    rfiq.m_topFrequency = readInt("Top Frequency");
    rfiq.m_bottomFrequency = readInt("Bottom Frequency");
    rfiq.m_topFrequencyBase = readInt("Top Frequency Base");
    rfiq.m_bottomFrequencyBase = readInt("Bottom Frequency Base");
    rfiq.m_blendPercentBase = readInt("Blend Percent Base", 100);
    rfiq.m_iqFastProcessing = readInt("B IQ Fast Processing");
    rfiq.m_bxiqFastProcessing = readInt("BXIQ Fast Processing");
    rfiq.m_logComp.m_outputPivot = readInt("OutputPivot");
    rfiq.m_logComp.m_dynRange2 = readInt("DynRange 2");
    rfiq.m_logComp.m_dynRange1 = readInt("DynRange 1");
    rfiq.m_logComp.m_rejectLevel = readInt("New Reject Level");

    // Turns a depth setting into a sample index at the decimated RF rate. The setting is
    // multiplied by 1000 to get the microns the conversion takes, so it is in millimetres.
    const auto rfSamplesAt = [&](const char* id) {
        return sysutil::MicronsToUSSamples(readInt(id) * 1000, kRfRate >> dec, c);
    };
    rfiq.m_bottomFreqDepth = rfSamplesAt("Bottom Freq Depth") - top;
    rfiq.m_bottomFreqDepthBase = rfSamplesAt("Bottom Freq Depth Base") - top;
    // An empty image has no RF samples: no blend depth then.
    const auto blendDepth = [&](const char* id) {
        // Scales an RF sample index to an image sample index. With 512 RF samples and 128 image
        // samples, RF sample 256 becomes 256 * 128 / 512 = 64.
        return m_rfSamples > 0 ? rfSamplesAt(id) * imageSamples / m_rfSamples : 0;
    };
    rfiq.m_blendDepthBase1 = blendDepth("Blend Depth Base 1");
    rfiq.m_blendDepthBase2 = blendDepth("Blend Depth Base 2");

    rfiq.m_iqFilterTapSize = readInt("iqFilterTapSize");
    // RF samples per image sample, rounded down: 512 / 128 = 4, so a filter of 32 taps spans 8. An
    // empty image, or one with fewer RF samples than image samples, gives 0, and the max with 1
    // then keeps the division valid.
    const int decimation = imageSamples > 0 ? m_rfSamples / imageSamples : 0;
    rfiq.m_iqTapsPerSample = rfiq.m_iqFilterTapSize / std::max(1, decimation);

    // The duplex offset needs both conditions: a duplex mode and "Active" equal to 2. In the same
    // mode with another "Active" value the ordinary offset still applies.
    const bool duplex = readInt("Active") == 2 && isDuplexMode(mode);
    rfiq.m_digitalGainOffset = readInt(duplex ? "Digital Gain Offset Duplex" : "Digital Gain Offset");
    return zoomShift;
}

// Fills the colour processor's four records and the map settings. It runs after FillBRecords,
// since it borrows the B geometry and the zoom shift, and only when colour is on, so colourMode is
// not -1 here. Records are set together at the end, after each has been filled.
void CDisplayB::FillColourRecords(const prmsScanConvert& bScan, int colourMode, int zoomShift, int mode,
                                  SettingsChange& change)
{
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    m_colorVisible = readInt("Color Visible", 1);
    const int current = m_colorProcessor.GetDopplerMode();
    bool modeChanged = false;
    // The value is already known as colourMode. This read compares it with the processor's present
    // mode, to learn whether it changed and to flag the maps at the same time, so its result is
    // not used.
    GetIntVariable("Color Mode", 0, current, &modeChanged, &change.maps);
    if (modeChanged) {
        // Buffers still hold data of the old mode, so they are emptied before the new mode is set;
        // otherwise the two could mix.
        m_colorProcessor.ClearBuffers();
        m_colorProcessor.SetDopplerMode(static_cast<dopplerMode>(colourMode));
    }

    prmsScanConvert sc;
    // Starts from the colour processor's own geometry. Density, sampling frequency and deviation
    // angle are colour settings, while extension angle, origin and microns come from the B record
    // so that both images land on the same pixels.
    m_colorProcessor.GetScParams(sc);
    sc.m_extensionAngle = bScan.m_extensionAngle;
    sc.m_lineDensity = readInt("Color Line Density", 128);
    sc.m_samplingFreq = readInt("Color Sampling Freq", 5000000);
    sc.m_deviationAngle = readInt("Color Deviation Angle");
    sc.m_origin = bScan.m_origin;
    sc.m_microns = bScan.m_microns;
    URect box = toURect(GetCRectVariable("Color Image Rect", CRect(16, 16, 40, 64), CRect(), nullptr, nullptr));
    // The shift is applied before the checks below, so they judge the box where it will really
    // lie.
    box.left += zoomShift;
    box.right += zoomShift;
    // Keeps the box at least one sample high and one line wide, with no negative start. An empty
    // box from 30 to 30 becomes 30 to 31; a start below 0 ends as 0 to 1.
    if (box.bottom - box.top < 1 || box.top < 0) {
        box.top = std::max(box.top, 0);
        box.bottom = box.top + 1;
    }
    if (box.right - box.left < 1 || box.left < 0) {
        box.left = std::max(box.left, 0);
        box.right = box.left + 1;
    }
    sc.m_imageRect = box;

    // Unlike the other two records this one starts fresh rather than from the processor, so a
    // field without an entry in the table keeps its initial value, not its earlier one.
    prmsFilterColor filter;
    // Each row ties a variable and its fallback to the member that receives it. A new integer
    // filter setting needs only a row here, plus its id in kAssignments if it is to be requested
    // there.
    static constexpr struct {
        const char* id;
        int fallback;
        std::int32_t prmsFilterColor::*member;
    } kFilter[] = {
        {"Color Persistence", 0, &prmsFilterColor::m_persistence},
        {"Color Edge Smooth", 0, &prmsFilterColor::m_edgeSmooth},
        {"Color Median", 0, &prmsFilterColor::m_median},
        {"Median Param", 0, &prmsFilterColor::m_medianParam},
        {"Color Blur", 0, &prmsFilterColor::m_blur},
        {"Stick filter size", 0, &prmsFilterColor::m_stickFilterSize},
        {"Stick result size", 0, &prmsFilterColor::m_stickResultSize},
        {"Priority", 150, &prmsFilterColor::m_priority},
        {"Color Threshold", 5, &prmsFilterColor::m_threshold},
        {"Stick method 0/1", 0, &prmsFilterColor::m_stickMethod},
        {"Color ASR Smooth Level", 0, &prmsFilterColor::m_asrSmoothLevel},
        {"Color ASR Line Strength", 0, &prmsFilterColor::m_asrLineStrength},
        {"Color ASR Weight", 0, &prmsFilterColor::m_asrWeight},
        {"Color ASR Contrast", 0, &prmsFilterColor::m_asrContrast},
        {"Color ASR LP Cut", 0, &prmsFilterColor::m_asrLpCut},
        {"Color ASR Thresh", 0, &prmsFilterColor::m_asrThresh},
        {"Power ASR Smooth Level", 0, &prmsFilterColor::m_powerAsrSmoothLevel},
        {"Power ASR Line Strength", 0, &prmsFilterColor::m_powerAsrLineStrength},
        {"Power ASR Weight", 0, &prmsFilterColor::m_powerAsrWeight},
        {"Power ASR Contrast", 0, &prmsFilterColor::m_powerAsrContrast},
        {"Power ASR LP Cut", 0, &prmsFilterColor::m_powerAsrLpCut},
        {"Power ASR Thresh", 0, &prmsFilterColor::m_powerAsrThresh},
        {"Power ASR Weight Color", 0, &prmsFilterColor::m_powerAsrWeightColor},
        {"Post ASR LP Cut for Power", 0, &prmsFilterColor::m_postAsrLpCutPower},
        {"Color Post-Scan ASR Filter On/Off", 1, &prmsFilterColor::m_postScanAsr},
        {"Color Fast Processing", 0, &prmsFilterColor::m_fastProcessing},
        {"Color Pre-Scan Filter On/Off", 1, &prmsFilterColor::m_preScanFilter},
        {"Color Flash Suppress Filter On/Off", 1, &prmsFilterColor::m_flashSuppress},
        {"Doppler Gain", 50, &prmsFilterColor::m_dopplerGain},
        {"Doppler Digital Gain Min", 0, &prmsFilterColor::m_digitalGainMin},
        {"Doppler Digital Gain Range", 0, &prmsFilterColor::m_digitalGainRange},
    };
    for (const auto& setting : kFilter)
        filter.*setting.member = readInt(setting.id, setting.fallback);
    // Must follow the loop, because it adds to the gain just loaded: 50 with an offset of 5 gives
    // 55.
    if (readInt("Active") == 2 && mode == 4)
        filter.m_dopplerGain += readInt("Digital Color Gain Offset");

    prmsColorDoppler doppler;
    m_colorProcessor.GetDopplerParams(doppler);
    doppler.m_prp = readInt("Color PRP");
    doppler.m_ensemble = readInt("Color Ensemble");
    doppler.m_windowFactor = readInt("Color Window Factor");
    doppler.m_cutoffFreq = readInt("Color Cutoff Freq");
    doppler.m_txFreq = readInt("Color Tx Freq");
    doppler.m_samplingFreq = sc.m_samplingFreq;
    const int colourDecimation = readInt("Color RF Decimation");
    const double sampleSize = sysutil::GetSampleSize(sc.m_samplingFreq, sc.m_soundVelocity);
    // The box height in samples times the size of one sample is its depth, which is then converted
    // to RF samples at the colour decimation. It needs the final box, so it cannot move above the
    // checks on box.
    doppler.m_numRfSamples = sysutil::CalcNumRFSamples(static_cast<int>(sc.GetNumSamples() * sampleSize),
                                                       sc.m_soundVelocity, colourDecimation);
    // The PRP is 0 until colour timing has run; no wall filter until then.
    doppler.m_wallFilterCutoff =
        doppler.m_prp > 0 ? sysutil::round(readInt("Color WF Freq") / 10.0 * (10000.0 / doppler.m_prp)) : 0;
    // A missing order gives 2, while a stored 0 or negative one is raised to 1.
    doppler.m_wallFilterOrder = std::max(1, readInt("Color WF Order", 2));
    doppler.m_wallFilterOrderColor = std::max(1, readInt("Color WF Order Color", 2));
    doppler.m_upsampling = readInt("Color Upsampling");
    doppler.m_rfDecimation = colourDecimation;
    doppler.m_boxRectLD = sc.getImageRectLD(m_probe);

    const prmsColorThresholds thresholds = ReadColourThresholds(*this);

    m_colorProcessor.SetScParams(sc);
    m_colorProcessor.SetFilterParams(filter);
    m_colorProcessor.SetDopplerParams(doppler);
    m_colorProcessor.SetThresholdParams(thresholds);

    m_directionalPower = GetBoolVariable("Directional Power", m_directionalPower, m_directionalPower, &change.maps);
    m_velocityVariance = GetBoolVariable("Velocity Variance", m_velocityVariance, m_velocityVariance, &change.maps);
    m_powerMapId = GetIntVariable("Power Map ID", m_powerMapId, m_powerMapId, &change.maps, nullptr);
    m_colorMapId = GetIntVariable("Color Map", m_colorMapId, m_colorMapId, &change.maps, nullptr);
    m_tdiMapId = GetIntVariable("TDI Map", m_tdiMapId, m_tdiMapId, &change.maps, nullptr);
    m_bflowMapId = GetIntVariable("BFlow Map", m_bflowMapId, m_bflowMapId, &change.maps, nullptr);
    m_colorInvert = GetIntVariable("Color Invert", m_colorInvert, m_colorInvert, &change.maps, nullptr);
    // The fallback is 0 here, not the current value as in the reads above, so a missing baseline
    // returns to zero instead of staying where it was.
    m_colorBaseline = GetIntVariable("Color Baseline", 0, m_colorBaseline, &change.maps, nullptr);
    // Asked after SetScParams has delivered the new geometry and before UpdateDisplay
    // recalculates. The answer is kept because CreateMask runs only after that recalculation.
    change.colourGeometry = m_colorProcessor.NeedScanConversionCalc();
}

// Works in a fixed order: fetch the processors' records, fill them, set them, recalculate, then
// rebuild the masks and maps that depend on the results. With force all calculations and rebuilds
// are done whether or not a setting changed.
void CDisplayB::UpdateDisplay(bool force)
{
    CDisplay::UpdateDisplay(force);
    const int mode = GetImagingMode();
    prmsScanConvert sc;
    prmsFilterB filter;
    prmsMapB map;
    prmsRFIQ rfiq;
    m_bProcessor.GetScParams(sc);
    m_bProcessor.GetFilterParams(filter);
    m_bProcessor.GetMapCompressionParams(map);
    m_bProcessor.GetRfIqParams(rfiq);
    prmsScanConvertAnatM anat;
    m_anatMProcessor.GetAnatParams(anat);
    SettingsChange change;

    // Held until masks and maps are finished, so that code taking the same mutex never meets new
    // parameters with old tables. It is a unique_lock because it is released by hand before a
    // frozen frame is processed again.
    std::unique_lock<std::recursive_mutex> lock(m_processMutex);
    const int zoomShift = FillBRecords(sc, filter, map, rfiq, mode, change);
    m_bProcessor.SetScParams(sc);
    m_bProcessor.SetFilterParams(filter);
    m_bProcessor.SetMapCompressionParams(map);
    m_bProcessor.SetRfIqParams(rfiq);

    anat.m_posX = GetIntVariable("M Anatomical Pos X", 0, 0, nullptr, nullptr);
    anat.m_posY = GetIntVariable("M Anatomical Pos Y", 0, 0, nullptr, nullptr);
    anat.m_angle = GetIntVariable("M Anatomical Angle", 0, 0, nullptr, nullptr);
    anat.m_numSamples = GetIntVariable("M Anatomical Samples", 0, 0, nullptr, nullptr);
    // m_flip was refreshed by FillBRecords, so the M record has to be filled after that call.
    anat.m_flip = m_flip;
    m_anatMActive = anat.m_numSamples > 0;
    m_anatMProcessor.SetScParams(sc);
    m_anatMProcessor.SetAnatParams(anat);
    change.anatMGeometry = m_anatMProcessor.NeedScanConversionCalc();

    // Here the fallback is -1, meaning no colour, because 0 is a valid mode. A missing variable
    // therefore switches colour off.
    const int colourMode = GetIntVariable("Color Mode", -1, 0, nullptr, nullptr);
    m_colorOn = colourMode != -1;
    if (m_colorOn)
        FillColourRecords(sc, colourMode, zoomShift, mode, change);
    // Visibility is tested second, as m_colorVisible is refreshed only while colour is on. Hidden
    // or absent colour leaves an empty rectangle.
    m_colorRectInPixels = m_colorOn && m_colorVisible != 0
                              ? GetCRectVariable("Color Rect in Pixels", CRect(), CRect(), nullptr, nullptr)
                              : CRect();

    // The probe and any forced recalculation have to be in place before CalcAll. Colour and
    // anatomical M are recalculated only while in use; they catch up in the update that turns them
    // on.
    const auto recalculate = [&](ImageProcessor& processor) {
        processor.SetProbe(m_probe);
        if (force)
            processor.ForceAllCalcs();
        processor.CalcAll();
    };
    recalculate(m_bProcessor);
    if (m_colorOn)
        recalculate(m_colorProcessor);
    if (m_anatMActive)
        recalculate(m_anatMProcessor);

    // The M block depends on the new geometry and on recorded B frames, so it is set up after the
    // recalculation and only when a B cine block exists.
    if (m_anatMActive && m_anatMCineBlock && !m_cineBlocks.empty() && (force || change.anatMGeometry))
        SetUpAnatMBlock();
    if (force || change.colourGeometry)
        CreateMask();
    if (force || change.maps)
        CreateMaps();
    CreateMaskForBImg();
    // No frame has been processed with these settings yet. Starting at -1 lets the first one bring
    // the count to 0.
    m_framesSinceUpdate = -1;
    lock.unlock();

    const bool frozen = IsImageFrozen();
    const bool showsChanges = m_active || !keepsInactiveImages(mode);
    // A live image picks up the settings with its next frame, but a frozen one must be processed
    // again. That happens only if the previous update already found it frozen; the update that
    // first sees the freeze just records it in m_wasFrozen. An inactive display in mode 6, 7 or 9
    // is not reprocessed, and a forced update blanks it instead.
    if (frozen && m_wasFrozen && showsChanges)
        ProcessFrame(-1, true, false, false);
    else if (force && !showsChanges)
        m_imageBuffer.Clear(0);
    m_wasFrozen = frozen;
}
