// The compound display's settings update: its variables into the compound
// processor's four records, the colour table when a colour setting changed,
// the sector mask, and a frozen frame shown again.
#include "Display/BChainSettings.h"
#include "Display/CDisplayBX.h"

#include "commonui/CImgGeometry.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <algorithm>

namespace {

// Samples per second before decimation. FillRfIq shifts this right by the decimation, so a
// decimation of 2 gives 40000000 >> 2 = 10000000 for its depth conversions.
constexpr int kDisplayBXSettingsRfRate = 40000000;
// Stands in for the probe's element count when the zoomed image rectangle is centred and no probe
// is set.
constexpr int kBxDefaultElements = 128;

// The integer names are split over several tables because GetVariablesToAssign puts rectangles,
// points, curves and arrays between them. A name added to a table needs no other change, as the
// table's length is deduced.
constexpr const char* kIntegers[] = {
    "B Persistence", "B Sharpen SC", "B Lateral Filter SC", "B Downsample SC", "B Bilinear SC", "Accumulator",
    "Color Persistence"};
constexpr const char* kIntegers2[] = {
    "Color Baseline", "B Sampling Freq", "B Line Density", "B Line Density (Adjust)", "B Deviation Angle", "Gamma",
    "Map Center", "Chroma", "Color Sampling Freq", "Color Line Density", "Color Deviation Angle", "Priority",
    "Color Mode", "Filter Type", "Invert Map", "Median Param", "Color Threshold", "Color Blur", "Power Map ID",
    "Color Median", "B Extension Angle", "Zoom", "Adaptive window size", "Adaptive window scale factor",
    "Adaptive window minmax discard", "Stick filter size", "Stick result size", "Stick method 0/1", "Contrast",
    "Brightness", "Color Invert", "Image Flip", "TDI Map", "BFlow Map", "B Clarity Filter Index",
    "B Clarity Filter GOP Type", "BX Compound Method", "BXIQ Num Angles", "BXIQ Num Side Frames", "BXIQ Angle 1",
    "BXIQ Angle 2", "BXIQ Angle 3", "BXIQ Angle 4"};
constexpr const char* kIntegers3[] = {
    "B General gain", "B General gain offset", "TGC Digital Gain Min Amp in dB", "TGC Digital Gain Range in dB",
    "TGC Digital Gain Range offset in dB", "User TGC Sensitivity"};
constexpr const char* kIntegers4[] = {
    "Gain Ramp Depth", "Gain Ramp Start", "B RF Decimation", "Cutoff Frequency", "OutputPivot", "Factor",
    "DynRange 1", "DynRange 2", "New Reject Level", "Digital Gain Offset", "B Focus Blend Length"};
constexpr const char* kIntegers5[] = {
    "Top Frequency Ctr", "Bottom Frequency Ctr", "Bottom Freq Depth Ctr", "Dyn Range 1 Offset", "New Reject Offset",
    "Top Frequency Base", "Bottom Frequency Base", "Bottom Freq Depth Base", "Blend Depth Base 1",
    "Blend Depth Base 2", "Blend Percent Base", "xTopFreq", "xBottomFreq", "xOutputPivot Offset Level",
    "xWindowFactor", "x DynRange 2 Level", "x DynRange 1 Level", "x New Reject Level", "x Digital Gain",
    "x Zero Gain Samples", "x Line Density 1", "x Line Density 2", "Frame Gain 1", "Frame Gain 2", "Frame Gain 3",
    "Frame Gain 4", "Frame Gain 5", "Flag Needle", "Needle Gamma Thres", "ASR Smooth Level", "ASR Line Strength",
    "ASR Weight", "ASR Contrast", "ASR LP Cut", "AsrSmoothLevel 0", "AsrLinestrength 0", "AsrWeight 0",
    "AsrSmoothLevel 1", "AsrLinestrength 1", "AsrWeight 1", "AsrSmoothLevel 2", "AsrLinestrength 2", "AsrWeight 2",
    "AsrSmoothLevel 3", "AsrLinestrength 3", "AsrWeight 3", "AsrSmoothLevel 4", "AsrLinestrength 4", "AsrWeight 4",
    "CVSettingIndexBX", "CVSettingGOPIndexBX"};

// N is deduced from the table, and the entries are appended behind whatever the list already
// holds.
template <std::size_t N>
void readOnly(std::vector<varAssignments>& out, const char* const (&ids)[N], EVariableType type = VARTYPE_INTEGER)
{
    for (const char* id : ids)
        out.push_back(varAssignments{id, type, ACCESS_READ});
}

// Overload for a single name. A string literal is an array of characters, not of pointers, so it
// cannot match the table version; the type has no default here and must be given.
void readOnly(std::vector<varAssignments>& out, const char* id, EVariableType type)
{
    out.push_back(varAssignments{id, type, ACCESS_READ});
}

} // namespace

// The base class adds its own variables first, then this display appends its own, all of them with
// read access only.
void CDisplayBX::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplay::GetVariablesToAssign(assignments);
    readOnly(assignments, kIntegers);
    readOnly(assignments, "B Image Rect", VARTYPE_RECTANGLE);
    readOnly(assignments, "HD Zoom On", VARTYPE_BOOLEAN);
    readOnly(assignments, "Color Image Rect", VARTYPE_RECTANGLE);
    readOnly(assignments, "Color Rect in Pixels", VARTYPE_RECTANGLE);
    readOnly(assignments, "Origin", VARTYPE_POINT);
    readOnly(assignments, "Microns", VARTYPE_POINT);
    readOnly(assignments, kIntegers2);
    readOnly(assignments, "B User TGC", VARTYPE_GAINCURVE);
    readOnly(assignments, kIntegers3);
    readOnly(assignments, "Auto Gain Curve (Percent)", VARTYPE_ARRAY);
    readOnly(assignments, kIntegers4);
    readOnly(assignments, "B Focus Boundaries", VARTYPE_ARRAY);
    readOnly(assignments, kIntegers5);
}

// The records come in holding the processor's current values, so a field that is not written here
// keeps what it had. Only chroma, saturation and hue can make the result true; a changed flip,
// filter or map value does not.
bool CDisplayBX::FillRecords(prmsScanConvertBxIq& sc, prmsFilterBxIq& filter, prmsMapB& map, prmsRFIQ& rfiq)
{
    // The fourth argument is the change flag. It is null here, so a change in a value read this
    // way is not reported to the caller.
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    // The names count differently: the gains start at 1 and the Asr values at 0. For i = 0,
    // element 0 is filled from "Frame Gain 1", "AsrLinestrength 0", "AsrSmoothLevel 0" and
    // "AsrWeight 0".
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        filter.m_frameGain[std::size_t(i)] = readInt(("Frame Gain " + std::to_string(i + 1)).c_str());
        filter.m_asrLineStrengthN[std::size_t(i)] = readInt(("AsrLinestrength " + n).c_str());
        filter.m_asrSmoothLevelN[std::size_t(i)] = readInt(("AsrSmoothLevel " + n).c_str());
        filter.m_asrWeightN[std::size_t(i)] = readInt(("AsrWeight " + n).c_str());
    }
    filter.m_flagNeedle = readInt("Flag Needle");
    filter.m_needleGammaThres = readInt("Needle Gamma Thres");
    ReadBFilter(*this, filter);
    PopulateASRVariables(filter);
    filter.m_cvSettingIndex = readInt("CVSettingIndexBX");
    filter.m_cvSettingGopIndex = readInt("CVSettingGOPIndexBX");
    filter.m_compoundMethod = readInt("BX Compound Method");
    filter.m_compoundLevel = GetStringVariable("BX Compound Level", L"Comp Med");
    filter.m_axialSearch = readInt("BX Compound Axial Search Distance");
    filter.m_lateralSearch = readInt("BX Compound Lateral Search Distance");
    // The filter and the scan conversion records get the same two line densities from one read, so
    // the two cannot differ.
    filter.m_xLineDensity1 = sc.m_xLineDensity1 = readInt("x Line Density 1");
    filter.m_xLineDensity2 = sc.m_xLineDensity2 = readInt("x Line Density 2");

    sc.m_soundVelocity = readInt("Sound Velocity", 1540);
    sc.m_extensionAngle = readInt("B Extension Angle");
    sc.m_samplingFreq = readInt("B Sampling Freq", 5000000);
    sc.m_deviationAngle = readInt("B Deviation Angle");
    // The adjustment is added to the base density: 128 with an adjustment of -16 gives 112 lines.
    sc.m_lineDensity = readInt("B Line Density", 128) + readInt("B Line Density (Adjust)");
    sc.m_origin = GetPointVariable("Origin", UPoint(0, 0));
    sc.m_microns = GetPointVariable("Microns", UPoint(0, 0));
    sc.m_downsample = readInt("B Downsample SC");
    sc.m_lateralFilter = readInt("B Lateral Filter SC");
    CRect image = GetCRectVariable("B Image Rect", CRect(0, 0, 0, 0), CRect(), nullptr, nullptr);
    // The zoom has to be applied before the rectangle is copied into the record, because FillRfIq
    // takes the top and bottom of the image from there.
    if (GetBoolVariable("HD Zoom On", false, false, nullptr))
        CImgGeometry::CenterImageRect(image, m_probe ? m_probe->m_numberOfElements : kBxDefaultElements);
    sc.m_imageRect = URect(image.left, image.top, image.right, image.bottom);
    // Also kept in the member, since CycleLength() reads it to tell how many frames make one
    // cycle. A value below 1 makes the display work frame by frame.
    m_compoundAngles = readInt("BXIQ Num Angles", 5);
    sc.m_numAngles = m_compoundAngles;
    sc.m_numSideFrames = readInt("BXIQ Num Side Frames");
    // The array counts from 0 and the names from 1, so m_angles[0] comes from "BXIQ Angle 1".
    for (int i = 0; i < 4; ++i)
        sc.m_angles[std::size_t(i)] = readInt(("BXIQ Angle " + std::to_string(i + 1)).c_str(), 5000);
    for (int i = 0; i < 3; ++i)
        sc.m_newAngles[std::size_t(i)] = readInt(("BXIQ Angle New " + std::to_string(i + 1)).c_str(), 5000);
    sc.m_steerSide = readInt("Brilvo Steer Side");
    sc.m_rfInterpolation = rfiq.m_rfInterpolation = readInt("RF Interpolation Factor");

    ReadBMap(*this, map);
    // The present flip is passed as the fallback, so the image does not turn over when the
    // variable has no value to give.
    m_flip = GetIntVariable("Image Flip", m_flip, m_flip, nullptr, nullptr);

    // The three colour reads share one flag, and UpdateDisplay rebuilds the colour table when it
    // comes back true.
    bool colours = false;
    m_chroma = GetIntVariable("Chroma", m_chroma, m_chroma, &colours, nullptr);
    m_saturation = GetIntVariable("Saturation", m_saturation, m_saturation, &colours, nullptr);
    m_hue = GetIntVariable("Hue", m_hue, m_hue, &colours, nullptr);
    // This must come last: it works from the image rectangle, sampling frequency and sound
    // velocity set above, and asks the finished record for its sample count.
    FillRfIq(sc, rfiq);
    return colours;
}

// Expects sc to be filled already. It derives the RF sample counts from the image rectangle and
// then fills the depths, blends and compression levels that depend on them.
void CDisplayBX::FillRfIq(const prmsScanConvertBxIq& sc, prmsRFIQ& rfiq)
{
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    const int top = sc.m_imageRect.top;
    const int fs = sc.m_samplingFreq;
    const int c = sc.m_soundVelocity;
    // ReadBGains works on the record first; the decimation is taken from it afterwards and used in
    // the sample counts and depth conversions below.
    ReadBGains(*this, rfiq, top, fs, c);
    const int dec = rfiq.m_rfDecimation;

    // Working in kHz keeps the product small. An image 1000 samples high at 5000000 Hz gives 1000
    // * 40000 / 5000 = 8000, and a decimation of 1 halves that to 4000. A frequency below 1000 Hz
    // gives 0 kHz, and the test then avoids dividing by zero.
    const int fsKHz = fs / 1000;
    const int rfSamples = fsKHz > 0 ? ((sc.m_imageRect.bottom - top) * 40000 / fsKHz) >> dec : 0;
    const int imageSamples = sc.GetNumSamples();
    rfiq.m_numRfSamples = rfSamples;
    rfiq.m_numSamples = imageSamples;

    rfiq.m_cutoffFrequency = readInt("Cutoff Frequency");
    rfiq.m_logComp.m_outputPivot = readInt("OutputPivot");
    rfiq.m_logComp.m_dynRange2 = readInt("DynRange 2");
    // The range and the reject level are each the sum of a base value and an offset: a range of 60
    // with an offset of -5 gives 55.
    rfiq.m_logComp.m_dynRange1 = readInt("Dyn Range 1 Offset") + readInt("DynRange 1");
    rfiq.m_logComp.m_rejectLevel = readInt("New Reject Offset") + readInt("New Reject Level");
    rfiq.m_digitalGainOffset = readInt("Digital Gain Offset");
    rfiq.m_focusBlendLength = readInt("B Focus Blend Length");
    std::vector<int> boundaries;
    GetArrayVariable("B Focus Boundaries", boundaries);
    // Replaces the former list as a whole, so a shorter list leaves no old boundaries behind.
    // UpdateDisplay uses the size of this list for the overlaps.
    rfiq.m_focusBoundaries.assign(boundaries.begin(), boundaries.end());
    rfiq.m_iqFilterTapSize = readInt("iqFilterTapSize");
    // RF samples per image sample, rounded down: 4000 over 500 gives 8, so a tap size of 32
    // becomes 4 taps per sample. With no image samples, or fewer RF than image samples, this is 0
    // and the full tap size is used.
    const int decimation = imageSamples > 0 ? rfSamples / imageSamples : 0;
    rfiq.m_iqTapsPerSample = decimation > 0 ? rfiq.m_iqFilterTapSize / decimation : rfiq.m_iqFilterTapSize;
    rfiq.m_topFrequency = readInt("Top Frequency Ctr");
    rfiq.m_bottomFrequency = readInt("Bottom Frequency Ctr");

    // The variable is multiplied by 1000 to get the microns that the conversion takes, and the
    // rate is the one left after decimation.
    const auto rfSamplesAt = [&](const char* id) {
        return sysutil::MicronsToUSSamples(readInt(id) * 1000, kDisplayBXSettingsRfRate >> dec, c);
    };
    rfiq.m_bottomFreqDepth = rfSamplesAt("Bottom Freq Depth Ctr") - top;
    rfiq.m_bottomFreqDepthBase = rfSamplesAt("Bottom Freq Depth Base") - top;
    rfiq.m_topFrequencyBase = readInt("Top Frequency Base");
    rfiq.m_bottomFrequencyBase = readInt("Bottom Frequency Base");
    rfiq.m_blendPercentBase = readInt("Blend Percent Base");
    rfiq.m_iqFastProcessing = readInt("B IQ Fast Processing");
    rfiq.m_bxiqFastProcessing = readInt("BXIQ Fast Processing");
    // An empty image has no RF samples: no blend depth then.
    const auto blendDepth = [&](const char* id) {
        // Scales an RF depth to image samples. It multiplies before dividing, so the fraction is
        // not lost: RF sample 2000 of 4000 with 500 image samples gives 250.
        return rfSamples > 0 ? rfSamplesAt(id) * imageSamples / rfSamples : 0;
    };
    rfiq.m_blendDepthBase1 = blendDepth("Blend Depth Base 1");
    rfiq.m_blendDepthBase2 = blendDepth("Blend Depth Base 2");

    rfiq.m_xTopFreq = readInt("xTopFreq");
    rfiq.m_xBottomFreq = readInt("xBottomFreq");
    rfiq.m_xLogComp.m_dynRange2 = readInt("x DynRange 2 Level");
    rfiq.m_xLogComp.m_dynRange1 = readInt("x DynRange 1 Level");
    rfiq.m_xLogComp.m_rejectLevel = readInt("x New Reject Level");
    // The only x level built from two variables: its offset is added to the same "OutputPivot"
    // that the main compression uses. The other x levels are taken as they are.
    rfiq.m_xLogComp.m_outputPivot = readInt("xOutputPivot Offset Level") + readInt("OutputPivot");
    rfiq.m_xWindowFactor = readInt("xWindowFactor");
    rfiq.m_xDigitalGain = readInt("x Digital Gain");
    rfiq.m_xZeroGainSamples = readInt("x Zero Gain Samples");
}

// Loads the processor's four records, overwrites them from the variables, stores them back and
// recalculates. A frozen image is then processed again, because no new frame will arrive to show
// the change.
void CDisplayBX::UpdateDisplay(bool force)
{
    CDisplay::UpdateDisplay(force);
    prmsFilterBxIq filter;
    prmsScanConvertBxIq sc;
    prmsMapB map;
    prmsRFIQ rfiq;
    m_compoundProcessor.GetFilterParamsBxIq(filter);
    m_compoundProcessor.GetScParamsBxIq(sc);
    m_compoundProcessor.GetMapCompressionParams(map);
    m_compoundProcessor.GetRfIqParams(rfiq);
    {
        // Held from the reading of the variables until the mask is made, so that no pass under
        // this mutex sees half of the new settings. CDisplay::ProcessFrame only tries this mutex
        // and gives up its pass while an update runs.
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        const bool mapsChanged = FillRecords(sc, filter, map, rfiq);
        // The extended sample count of one line, the focus-blend overlaps included.
        const int perSample = rfiq.m_numSamples > 0 ? rfiq.m_numRfSamples / rfiq.m_numSamples : 0;
        // With 4000 RF and 500 image samples there are 8 RF samples per image sample. Two
        // boundaries with a blend length of 32 then give 4000 + 2 * 32 * 8 = 4512.
        sc.m_totalRfSamples = rfiq.m_numRfSamples + static_cast<int>(rfiq.m_focusBoundaries.size()) *
                                                        rfiq.m_focusBlendLength * perSample;
        m_compoundProcessor.SetScParamsBxIq(sc);
        m_compoundProcessor.SetFilterParamsBxIq(filter);
        m_compoundProcessor.SetMapCompressionParams(map);
        m_compoundProcessor.SetRfIqParams(rfiq);
        m_compoundProcessor.SetProbe(m_probe);
        // Forcing comes after the setters and before CalcAll, so that the calculation sees the
        // complete new records.
        if (force)
            m_compoundProcessor.ForceAllCalcs();
        m_compoundProcessor.CalcAll();
        if (force || mapsChanged)
            BuildColorTable();
        CreateMask();
        m_framesSinceUpdate = -1;
    }
    // A negative m_cineFrame means there is no frame to show again. The frame is not remembered
    // anew, since it is the remembered one already. An inactive display goes to the second branch
    // even when frozen, and a forced update blanks its image if it has a buffer.
    if (IsImageFrozen() && m_cineFrame >= 0 && m_active)
        ProcessFrame(m_cineFrame, true, false, false);
    else if (force && !m_active && m_imageBuffer.Ptr())
        m_imageBuffer.Clear(0);
}
