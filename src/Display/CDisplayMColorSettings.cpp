// The colour M display's settings: its M records, the colour records, the
// row mask of the colour rectangle and the colour map in use.
#include "Display/CDisplayMColor.h"

#include "Display/ColourDopplerSettings.h"
#include "Display/SweepColumns.h"
#include "imgchain/ChromaMap.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>

namespace {

// Shifted right by the decimation setting, so each step halves it: a setting of 3 gives 5000000.
constexpr int kDisplayMColorSettingsRfRate = 40000000;

// Integer settings of the colour part. The reads below use the same strings, so a name has to be
// spelled alike in both places.
const char* const kColourVariables[] = {
    "Color Map", "Color Persistence", "Color Baseline", "B Sampling Freq", "B Deviation Angle", "Gamma", "Chroma",
    "Color Sampling Freq", "Color Line Density", "Color Deviation Angle", "Priority", "Color Mode", "Color Visible",
    "Filter Type", "Color RF Decimation", "Median Param", "Color Threshold", "Color Blur", "Power Map ID",
    "Color Median", "B Extension Angle", "Zoom", "Color PRP", "Color Ensemble", "Color Window Factor",
    "Color Cutoff Freq", "Adaptive window size", "Adaptive window scale factor", "Adaptive window minmax discard",
    "Stick filter size", "Stick result size", "Stick method 0/1", "Color Invert", "TDI Map", "BFlow Map",
    "Color Tx Freq", "Color WF Freq", "Color Min Velocity", "Color Min R0", "Color Max R0", "Color R0 Shift Power",
    "Color Max R0 Clutter", "Color Max R0 Clutter (Power)", "Color Max Sigma", "Color WF Order",
    "Color Min Max Thresh", "Color Min R0 Noise", "Color Max Velocity Noise", "Color Persist After SC",
    "Color Edge Smooth", "Color Min R0 Offset", "Color Max R0 Offset", "Color WF Order Color", "Doppler Gain",
    "Doppler Digital Gain Min", "Doppler Digital Gain Range",
};

} // namespace

// The M settings come first from the base class, then the colour ones are appended, all with read
// access. The rectangles, points and booleans need their own types and so stand outside the
// integer list.
void CDisplayMColor::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplayM::GetVariablesToAssign(assignments);
    const auto add = [&](const char* id, EVariableType type) {
        assignments.push_back(varAssignments{id, type, ACCESS_READ});
    };
    for (const char* id : kColourVariables)
        add(id, VARTYPE_INTEGER);
    add("Color Image Rect", VARTYPE_RECTANGLE);
    add("Color Rect in Pixels", VARTYPE_RECTANGLE);
    add("Origin", VARTYPE_POINT);
    add("Microns", VARTYPE_POINT);
    add("Directional Power", VARTYPE_BOOLEAN);
    add("Velocity Variance", VARTYPE_BOOLEAN);
}

// Reads the settings into the processors' records and recalculates, then refreshes the row mask
// and colour map where needed. It calls CDisplay directly and fills the M records itself. The
// order matters: the mask and the map are built from what FillColourRecords has just stored, and
// the frozen image is redrawn only once everything is up to date.
void CDisplayMColor::UpdateDisplay(bool force)
{
    // A new layout starts the pixels anew: the merged columns go in first.
    WritePendingColumns();
    CDisplay::UpdateDisplay(force);
    // Plain reads without change tracking. The settings that shape the colours are read with their
    // present value and mapsChanged instead, so that a change leads to new tables below.
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    m_colorVisible = readInt("Color Visible", 1);

    prmsMapB map;
    prmsScanConvertSpectrum sc;
    prmsRFIQ rfiq;
    // The records are fetched before they are filled, so fields not assigned here keep their
    // values when the records are set again.
    m_mProcessor.GetMapCompressionParams(map);
    m_mProcessor.GetScParams(sc);
    m_mProcessor.GetRfIqParams(rfiq);
    bool mapsChanged = false;
    map.m_gamma = GetIntVariable("M Gamma", 0, map.m_gamma, &mapsChanged, nullptr);
    map.m_brightness = GetIntVariable("Brightness", -1, map.m_brightness, &mapsChanged, nullptr);
    map.m_contrast = GetIntVariable("Contrast", -1, map.m_contrast, &mapsChanged, nullptr);

    const int fs = readInt("Sampling Freq", 5000000);
    const int c = readInt("Sound Velocity", 1540);
    m_windowSizeMicrons = readInt("Window Size Microns", 1000);
    const double sampleSize = sysutil::GetSampleSize(fs, c);
    // The window depth divided by the depth of one sample, rounded down: 40000 µm at 154 µm per
    // sample gives 259. A sample size of zero gives no samples instead of a division by zero.
    int samples = sampleSize > 0 ? static_cast<int>(m_windowSizeMicrons / sampleSize) : 0;
    const int dec = readInt("B RF Decimation");
    // RF samples per output sample: 40000000 shifted by 1 and divided by 5000000 gives 4. The
    // rounding below matters when this is 1, where 259 samples become 260; at 4 the product is
    // even already and 259 stays. A sampling frequency of zero gives 0 and skips the rounding.
    const int g = fs > 0 ? (kDisplayMColorSettingsRfRate >> dec) / fs : 0;
    // An even number of RF samples.
    if (g > 0)
        samples = 2 * sysutil::CeilDivide(g * samples, 2) / g;
    sc.m_samplingFreq = fs;
    sc.m_soundVelocity = c;
    sc.m_numSamples = samples;

    m_lineDuration = readInt("LRP");
    m_flip = readInt("Flip");
    m_chroma = GetIntVariable("M Chroma", 0, m_chroma, &mapsChanged, nullptr);
    m_saturation = GetIntVariable("Saturation", 0, m_saturation, &mapsChanged, nullptr);
    m_hue = GetIntVariable("Hue", 0, m_hue, &mapsChanged, nullptr);
    // Only method 0 draws in place behind the erase bar; every other value scrolls, and so does a
    // missing setting. ProcessFrame picks its path by this flag.
    m_eraseBar = readInt("Scroll Method", 1) == 0;

    GetGainVariable("B User TGC", rfiq.m_userTgc);
    rfiq.m_generalGain = readInt("B General gain");
    rfiq.m_tgcDigitalGainMin = readInt("TGC Digital Gain Min Amp in dB", 30);
    rfiq.m_tgcDigitalGainRange = readInt("TGC Digital Gain Range in dB", 60);
    rfiq.m_userTgcSensitivity = readInt("User TGC Sensitivity", 100);
    rfiq.m_rfDecimation = dec;
    // The ratio counts as at least 1 here, so a ratio of 0 still leaves as many RF samples as
    // output samples.
    rfiq.m_numRfSamples = samples * std::max(g, 1);
    rfiq.m_numSamples = samples;
    rfiq.m_cutoffFrequency = readInt("Cutoff Frequency");
    rfiq.m_topFrequency = readInt("Top Frequency");
    rfiq.m_bottomFrequency = readInt("Bottom Frequency");
    // The depth is taken relative to the start of the window and converted at the decimated RF
    // rate, the same rate that the ratio g is based on.
    rfiq.m_bottomFreqDepth = sysutil::MicronsToUSSamples(
        (readInt("Bottom Freq Depth") - readInt("Window Start Microns")) * 1000, kDisplayMColorSettingsRfRate >> dec, c);
    rfiq.m_logComp.m_outputPivot = readInt("OutputPivot");
    rfiq.m_logComp.m_dynRange2 = readInt("DynRange 2");
    rfiq.m_logComp.m_dynRange1 = readInt("DynRange 1");
    rfiq.m_logComp.m_rejectLevel = readInt("New Reject Level");
    rfiq.m_digitalGainOffset = readInt("Digital Gain Offset");

    // All records and the probe are set before CalcAll, so that it works from one consistent set;
    // a forced update asks for every calculation first.
    m_mProcessor.SetMapCompressionParams(map);
    m_mProcessor.SetScParams(sc);
    m_mProcessor.SetRfIqParams(rfiq);
    m_mProcessor.SetProbe(m_probe);
    if (force)
        m_mProcessor.ForceAllCalcs();
    m_mProcessor.CalcAll();

    // FillColourRecords assigns scanChanged, while mapsChanged goes in with what the M reads above
    // have left in it, so a change on either side reloads the tables.
    bool scanChanged = false;
    FillColourRecords(force, scanChanged, mapsChanged);
    // BuildRowMask reads the scan record back from the colour processor, so it can only run after
    // FillColourRecords has stored it.
    if (force || scanChanged)
        BuildRowMask();
    // The grey table and the colour map are renewed together, as MergeColumn passes both to the
    // same merge.
    if (force || mapsChanged) {
        ChromaMap::Load(m_colorTable, m_chroma, m_saturation, m_hue);
        ChooseColourMap();
    }

    // A frozen image gets no new frames, so the current cine frame is processed again to show the
    // new settings. Live, both frame numbers go back to -1, so that a later freeze does not start
    // from an old one.
    if (IsImageFrozen()) {
        if (m_cineFrame >= 0)
            ProcessFrame(m_cineFrame, true, false, false);
    } else {
        m_cineFrame = -1;
        m_shownFrame = -1;
    }
}

// Fills the colour processor's filter, scan, Doppler and threshold records and recalculates it. It
// reports a changed scan geometry for the row mask and changed map settings for the colour map,
// and leaves rebuilding both to UpdateDisplay.
void CDisplayMColor::FillColourRecords(bool force, bool& scanChanged, bool& mapsChanged)
{
    const auto readInt = [this](const char* id, int fallback = 0) {
        return GetIntVariable(id, fallback, 0, nullptr, nullptr);
    };
    const auto mode = static_cast<dopplerMode>(readInt("Color Mode"));
    // Buffered data from the old mode must not run into the new one, so the buffers are cleared.
    // The map is chosen by mode, hence the change flag even if no map id has changed.
    if (mode != m_colorProcessor.GetDopplerMode()) {
        m_colorProcessor.SetDopplerMode(mode);
        m_colorProcessor.ClearBuffers();
        mapsChanged = true;
    }
    prmsFilterColor filter;
    prmsScanConvert sc;
    prmsColorDoppler doppler;
    m_colorProcessor.GetFilterParams(filter);
    m_colorProcessor.GetScParams(sc);
    m_colorProcessor.GetDopplerParams(doppler);
    // Taken before any field is overwritten, as the comparison below needs the old record.
    const prmsScanConvert previousSc = sc;

    filter.m_median = readInt("Color Median");
    filter.m_medianParam = readInt("Median Param");
    filter.m_blur = readInt("Color Blur");
    filter.m_persistence = readInt("Color Persistence");
    filter.m_priority = readInt("Priority", 150);
    filter.m_threshold = readInt("Color Threshold", 5);
    filter.m_stickMethod = readInt("Stick method 0/1");
    filter.m_stickFilterSize = 1;
    filter.m_stickResultSize = readInt("Stick result size");
    filter.m_edgeSmooth = readInt("Color Edge Smooth");
    filter.m_dopplerGain = readInt("Doppler Gain", 50);
    filter.m_digitalGainMin = readInt("Doppler Digital Gain Min");
    filter.m_digitalGainRange = readInt("Doppler Digital Gain Range");

    const int c = readInt("Sound Velocity", 1540);
    // The present value is the fallback, so a missing point leaves the scale as it was.
    sc.m_microns = GetPointVariable("Microns", sc.m_microns);
    sc.m_extensionAngle = readInt("B Extension Angle");
    sc.m_lineDensity = readInt("Color Line Density", 128);
    sc.m_samplingFreq = readInt("Color Sampling Freq", 5000000);
    sc.m_deviationAngle = readInt("Color Deviation Angle");
    sc.m_soundVelocity = c;
    const URect roi = GetRectVariable("Color Image Rect", URect(16, 16, 40, 64));
    // Only the top and bottom of the rectangle are used. Sideways the scan record spans all
    // elements of the probe, or 128 without one, whatever the left and right edges say.
    const int lines = m_probe ? m_probe->m_numberOfElements : 128;
    sc.m_imageRect = URect(0, roi.top, lines, roi.bottom);
    scanChanged = !(sc == previousSc);

    const int prp = readInt("Color PRP");
    doppler.m_prp = prp;
    doppler.m_ensemble = readInt("Color Ensemble");
    doppler.m_windowFactor = readInt("Color Window Factor");
    doppler.m_cutoffFreq = readInt("Color Cutoff Freq");
    doppler.m_txFreq = readInt("Color Tx Freq");
    // Taken from the scan record so that both records describe the same sampling. The depth of the
    // rectangle then goes from samples to µm to RF samples: rows 16 to 64 are 48 samples, or 7392
    // µm at 154 µm each.
    doppler.m_samplingFreq = sc.m_samplingFreq;
    const double sampleSize = sysutil::GetSampleSize(sc.m_samplingFreq, c);
    doppler.m_numRfSamples = sysutil::CalcNumRFSamples(static_cast<int>((roi.bottom - roi.top) * sampleSize), c,
                                                       readInt("Color RF Decimation"));
    doppler.m_rfDecimation = readInt("Color RF Decimation");
    doppler.m_wallFilterCutoff = SweepColumns::WallFilter(readInt("Color WF Freq"), prp, true);
    // At least 1, even when the setting is 0. MergeColumn takes its first pulse index and its
    // number of passes from this order: an ensemble of 8 with order 1 gives seven passes.
    doppler.m_wallFilterOrder = std::max(1, readInt("Color WF Order", 2));
    doppler.m_wallFilterOrderColor = std::max(1, readInt("Color WF Order Color", 2));
    doppler.m_upsampling = 1;

    const prmsColorThresholds thresholds = ReadColourThresholds(*this);

    m_colorProcessor.SetFilterParams(filter);
    m_colorProcessor.SetScParams(sc);
    m_colorProcessor.SetDopplerParams(doppler);
    m_colorProcessor.SetThresholdParams(thresholds);
    // From here on each read passes the value in use together with mapsChanged, because all of
    // these settings decide which colour map is chosen or how it is resampled.
    m_directionalPower = GetBoolVariable("Directional Power", false, m_directionalPower, &mapsChanged);
    m_velocityVariance = GetBoolVariable("Velocity Variance", false, m_velocityVariance, &mapsChanged);
    m_powerMapId = GetIntVariable("Power Map ID", 0, m_powerMapId, &mapsChanged, nullptr);
    m_colorMapId = GetIntVariable("Color Map", 0, m_colorMapId, &mapsChanged, nullptr);
    m_tdiMapId = GetIntVariable("TDI Map", 0, m_tdiMapId, &mapsChanged, nullptr);
    m_flowMapId = GetIntVariable("BFlow Map", 0, m_flowMapId, &mapsChanged, nullptr);
    m_colorInvert = GetIntVariable("Color Invert", 0, m_colorInvert, &mapsChanged, nullptr);
    m_colorBaseline = GetIntVariable("Color Baseline", 0, m_colorBaseline, &mapsChanged, nullptr);
    m_colorProcessor.SetProbe(m_probe);
    if (force)
        m_colorProcessor.ForceAllCalcs();
    m_colorProcessor.CalcAll();
}

// Marks the image rows inside the colour rectangle with 255 and the others with 0, for the merge
// in MergeColumn. Without any height the mask is left empty, which also avoids dividing by zero
// below.
void CDisplayMColor::BuildRowMask()
{
    const int H = m_clientRect.Height();
    m_rowMask.assign(static_cast<std::size_t>(std::max(0, H)), 0);
    if (H <= 0)
        return;
    prmsScanConvert sc;
    m_colorProcessor.GetScParams(sc);
    // A window narrower than the rows would give 0 µm per row.
    const int micronsPerRow = std::max(1, m_windowSizeMicrons / H);
    const double z = sysutil::GetSampleSize(sc.m_samplingFreq, sc.m_soundVelocity);
    // The rectangle's edges go from samples to µm to rows. With 100 µm per row and 154 µm per
    // sample, edges 16 and 64 become 24.64 and 98.56.
    const double top = sc.m_imageRect.top * z / micronsPerRow;
    const double bottom = sc.m_imageRect.bottom * z / micronsPerRow;
    // Both edges are inclusive but fractional, so only rows wholly between them count: 24.64 and
    // 98.56 mark rows 25 to 98.
    for (int i = 0; i < H; ++i)
        m_rowMask[static_cast<std::size_t>(i)] = top <= i && i <= bottom ? 255 : 0;
}

// Picks the map for the current Doppler mode and resamples it with the baseline and inversion. If
// there is none for these ids, the map in use stays.
void CDisplayMColor::ChooseColourMap()
{
    // Filled by position, with four integers in a row, so two swapped ids would still compile and
    // pick a wrong map.
    const DopplerMapIds ids{m_directionalPower, m_velocityVariance, m_colorMapId, m_powerMapId, m_tdiMapId,
                            m_flowMapId};
    // The chosen map is only read and the result goes into m_colorMap, so a new baseline or
    // inversion starts from the source map and does not add to the previous one.
    if (const ColorMap* map = ChooseDopplerMap(m_colorProcessor.GetDopplerMode(), ids))
        m_colorMap.resample(*map, m_colorBaseline, m_colorInvert != 0);
}
