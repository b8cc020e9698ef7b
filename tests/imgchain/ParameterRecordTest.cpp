// Every parameter record against its defaults and its comparison: a field
// that the comparison misses is a processing stage that never recalculates.

#include "imgchain/prmsColorDoppler.h"
#include "imgchain/prmsColorThresholds.h"
#include "imgchain/prmsFibro.h"
#include "imgchain/prmsFilterB.h"
#include "imgchain/prmsFilterBxIq.h"
#include "imgchain/prmsFilterColor.h"
#include "imgchain/prmsFilterElasto.h"
#include "imgchain/prmsFilterM.h"
#include "imgchain/prmsLogComp.h"
#include "imgchain/prmsMapB.h"
#include "imgchain/prmsMapPw.h"
#include "imgchain/prmsOA.h"
#include "imgchain/prmsPwDoppler.h"
#include "imgchain/prmsPwSpectrum.h"
#include "imgchain/prmsRFIQ.h"
#include "imgchain/prmsScanConvert.h"
#include "imgchain/prmsScanConvertAnatM.h"
#include "imgchain/prmsScanConvertBxIq.h"
#include "imgchain/prmsScanConvertElasto.h"
#include "imgchain/prmsScanConvertSpectrum.h"
#include "sysutil/UScanConvert.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The overloads give a field a value that differs from its present one, and the member's type
// picks the right one. Adding one to a default is enough here, for example -2 becomes -1 and 1540
// becomes 1541.
void flip(std::int32_t& value)
{
    ++value;
}
// A flag needs its own overload because a bool cannot be incremented.
void flip(bool& value)
{
    value = !value;
}
// Appending makes the text differ whatever it held, the empty default included.
void flip(std::wstring& text)
{
    text += L'x';
}
// A vector one longer whose common elements agree.
void flip(std::vector<std::int32_t>& values)
{
    // A comparison that walks just the common elements would call the two vectors equal, so this
    // catches one that leaves out the length.
    values.push_back(0);
}

// One checkable member of the record type R: the name for failure messages, a function that
// changes this member and nothing else, and a test of its default. Storing functions lets members
// of different types stand in one list.
template <typename R>
struct Field
{
    std::string name;
    std::function<void(R&)> flip;
    std::function<bool(const R&)> isDefault;
};

// One row per field (per member of a point, rectangle, gain curve or fixed
// array): its default, and a change of it alone.
#define FIELD(member, value)                                                                                           \
    Field<R>                                                                                                           \
    {                                                                                                                  \
        #member, [](R& r) { flip(r.member); }, [](const R& r) { return r.member == (value); }                         \
    }
// The group macros expand to FIELD entries separated by commas, so they can stand inside a braced
// list beside single fields. The argument is put in before FIELD turns it into text, so a message
// reads m_origin.x rather than member.x.
#define POINT_FIELDS(member) FIELD(member.x, 0), FIELD(member.y, 0)
// The edges are separate entries because a comparison that forgets one edge would pass if all four
// changed together.
#define RECT_FIELDS(member) FIELD(member.left, 0), FIELD(member.top, 0), FIELD(member.right, 0), FIELD(member.bottom, 0)
// A gain curve has eight points, and each gets its own entry, so a comparison loop that stops
// early is noticed.
#define CURVE_FIELDS(member)                                                                                           \
    FIELD(member.points[0], 0), FIELD(member.points[1], 0), FIELD(member.points[2], 0), FIELD(member.points[3], 0),  \
        FIELD(member.points[4], 0), FIELD(member.points[5], 0), FIELD(member.points[6], 0), FIELD(member.points[7], 0)
// The longer array macros build on the shorter ones and add the next index, so ARRAY5 yields
// elements 0 to 4.
#define ARRAY3(member) FIELD(member[0], 0), FIELD(member[1], 0), FIELD(member[2], 0)
#define ARRAY4(member) ARRAY3(member), FIELD(member[3], 0)
#define ARRAY5(member) ARRAY4(member), FIELD(member[4], 0)
// These are the members of a log compression record that lies inside another record; prmsRFIQ
// holds two of them.
#define LOGCOMP_FIELDS(member)                                                                                         \
    FIELD(member.m_outputPivot, 0), FIELD(member.m_dynRange2, 0), FIELD(member.m_dynRange1, 0),                        \
        FIELD(member.m_rejectLevel, 0)

// Runs the same checks for each field in turn. A new default record is taken every time and one
// field changed, so a failure points to that field and cannot be hidden by a difference elsewhere.
template <typename R>
void checkRecord(const char* record, const std::vector<Field<R>>& fields)
{
    // The object is const, so the comparison must work on const records.
    const R defaults;
    // Equality and inequality are checked apart here and below, since a record may define them
    // separately and one could miss a field that the other covers.
    EXPECT_TRUE(defaults == R()) << record;
    EXPECT_FALSE(defaults != R()) << record;
    for (const Field<R>& field : fields) {
        SCOPED_TRACE(std::string(record) + "::" + field.name);
        EXPECT_TRUE(field.isDefault(defaults));
        // Starting afresh matters: with changes left over from earlier fields the records would
        // differ anyway, and the check would say nothing about this field.
        R changed;
        field.flip(changed);
        EXPECT_FALSE(changed == defaults);
        EXPECT_TRUE(changed != defaults);
        // The comparison has just been shown to notice this field, so an equal copy means that the
        // field was really copied.
        const R copied(changed);
        EXPECT_TRUE(copied == changed);
        // Assignment starts from a default record, so a field it failed to carry over would still
        // hold the default and compare unequal.
        R assigned;
        assigned = changed;
        EXPECT_TRUE(assigned == changed);
    }
}

// The geometry shared by three scan conversion records. The points and the rectangle are split
// into members, which makes 16 entries. The sound velocity is the one default here that is not 0.
#define SCAN_CONVERT_FIELDS                                                                                            \
    POINT_FIELDS(m_microns), POINT_FIELDS(m_origin), FIELD(m_samplingFreq, 0), FIELD(m_lineDensity, 0),                \
        FIELD(m_deviationAngle, 0), FIELD(m_extensionAngle, 0), FIELD(m_soundVelocity, 1540), RECT_FIELDS(m_imageRect), \
        FIELD(m_rfInterpolation, 0), FIELD(m_downsample, 0), FIELD(m_lateralFilter, 0)

// The filter fields common to prmsFilterB and prmsFilterBxIq. m_rfDrawLine starts at -2 and the
// others at 0.
#define FILTER_B_FIELDS                                                                                                \
    FIELD(m_persistence, 0), FIELD(m_accumulator, 0), FIELD(m_rfDrawLine, -2), FIELD(m_rfLineType, 0),                 \
        FIELD(m_rfNumLines, 0), FIELD(m_filterType, 0), FIELD(m_sharpenSC, 0), FIELD(m_bilinearSC, 0),                 \
        FIELD(m_asrSmoothLevel, 0), FIELD(m_asrLineStrength, 0), FIELD(m_asrWeight, 0), FIELD(m_asrContrast, 0),       \
        FIELD(m_asrLpCut, 0), FIELD(m_newAsrFlag, 0), FIELD(m_newAsrWeight, 0), FIELD(m_newAsrFullNorm, 0),            \
        FIELD(m_newAsrTensorSigma, 0), FIELD(m_newAsrSigmaMP, 0), FIELD(m_newAsrSigmaMM, 0),                           \
        FIELD(m_newAsrLpcCutOff, 0), FIELD(m_newAsrLpfCutOff, 0), FIELD(m_newAsrTensorSize, 0),                        \
        FIELD(m_newAsrIndex, 0), FIELD(m_newAsrDecX, 0), FIELD(m_newAsrDecY, 0), FIELD(m_reservedFilter, 0),           \
        FIELD(m_seedDetectFlag, 0), FIELD(m_seedDetectThreshold, 0), FIELD(m_seedBrightnessThreshold, 0),              \
        FIELD(m_seedInitialThreshold, 0), FIELD(m_seedBackgroundThreshold, 0), FIELD(m_seedSlope, 0),                  \
        FIELD(m_seedAValue, 0), FIELD(m_clarityFilterIndex, 0), FIELD(m_clarityGopType, 0), FIELD(m_cvDiParamType, 0), \
        FIELD(m_cvDiParamValue, 0)
} // namespace

// Each block names its record R, because the FIELD macro refers to that name. The braces keep the
// aliases apart, so one test can go through several records.
TEST(ParameterRecords, ScanGeometryRecords)
{
    {
        using R = prmsScanConvert;
        checkRecord<R>("prmsScanConvert", {SCAN_CONVERT_FIELDS});
    }
    {
        using R = prmsScanConvertElasto;
        // The shared geometry is listed again for the extended record, as its comparison must
        // cover the inherited fields as well as m_numSamples.
        checkRecord<R>("prmsScanConvertElasto", {SCAN_CONVERT_FIELDS, FIELD(m_numSamples, 0)});
    }
    {
        using R = prmsScanConvertBxIq;
        // Four angles and three new angles are separate arrays, and every element is changed on
        // its own.
        checkRecord<R>("prmsScanConvertBxIq",
                       {SCAN_CONVERT_FIELDS, FIELD(m_numAngles, 0), FIELD(m_numSideFrames, 0), ARRAY4(m_angles),
                        ARRAY3(m_newAngles), FIELD(m_xLineDensity1, 0), FIELD(m_xLineDensity2, 0),
                        FIELD(m_steerSide, 0), FIELD(m_totalRfSamples, 0)});
    }
    {
        using R = prmsScanConvertAnatM;
        // This record has none of the shared geometry, just a position, an angle, a sample count
        // and a flip.
        checkRecord<R>("prmsScanConvertAnatM", {FIELD(m_posX, 0), FIELD(m_posY, 0), FIELD(m_angle, 0),
                                                FIELD(m_numSamples, 0), FIELD(m_flip, 0)});
    }
    {
        using R = prmsScanConvertSpectrum;
        // The sound velocity starts at 1540 here too, though the record does not use the shared
        // list.
        checkRecord<R>("prmsScanConvertSpectrum",
                       {FIELD(m_numSamples, 0), FIELD(m_samplingFreq, 0), FIELD(m_soundVelocity, 1540)});
    }
}

TEST(ParameterRecords, FilterRecords)
{
    {
        using R = prmsFilterB;
        checkRecord<R>("prmsFilterB", {FILTER_B_FIELDS});
    }
    {
        using R = prmsFilterBxIq;
        // The base filter fields come first and the added ones follow. m_compoundLevel is a wide
        // string and starts empty, and the two search fields start at 1. The five-element arrays
        // are checked element by element.
        checkRecord<R>("prmsFilterBxIq",
                       {FILTER_B_FIELDS, FIELD(m_compoundMethod, 0), FIELD(m_compoundLevel, std::wstring()),
                        FIELD(m_axialSearch, 1), FIELD(m_lateralSearch, 1), ARRAY5(m_asrLineStrengthN),
                        ARRAY5(m_asrSmoothLevelN), ARRAY5(m_asrWeightN), FIELD(m_xLineDensity1, 0),
                        FIELD(m_xLineDensity2, 0), FIELD(m_cvSettingIndex, 0), FIELD(m_cvSettingGopIndex, 0),
                        FIELD(m_flagNeedle, 0), FIELD(m_needleGammaThres, 0), ARRAY5(m_frameGain),
                        ARRAY4(m_reservedBx)});
    }
    {
        using R = prmsFilterElasto;
        // The region of interest is checked by its four edges, after the single numbers.
        checkRecord<R>("prmsFilterElasto",
                       {FIELD(m_persistence, 0), FIELD(m_estimator, 0), FIELD(m_neighbours, 0), FIELD(m_search, 0),
                        FIELD(m_display, 0), FIELD(m_searchRecovery, 0), FIELD(m_opacity, 0), FIELD(m_threshold1, 0),
                        FIELD(m_threshold2, 0), FIELD(m_rfDecimation, 0), FIELD(m_windowSize, 0),
                        FIELD(m_medianWindowSize, 0), FIELD(m_temporalWindowSize, 0), FIELD(m_flashSuppression, 0),
                        FIELD(m_priorityMethod, 0), FIELD(m_recoverySearchThreshold, 0), FIELD(m_dynRange, 0),
                        FIELD(m_qualityThreshold, 0), RECT_FIELDS(m_roi)});
    }
    {
        using R = prmsFilterColor;
        // Three fields start at 1: m_postScanAsr, m_preScanFilter and m_flashSuppress. The change
        // takes them to 2, so a comparison that looks just at zero or non-zero would be caught.
        checkRecord<R>(
            "prmsFilterColor",
            {FIELD(m_persistence, 0), FIELD(m_edgeSmooth, 0), FIELD(m_median, 0), FIELD(m_medianParam, 0),
             FIELD(m_blur, 0), FIELD(m_stickFilterSize, 0), FIELD(m_stickResultSize, 0), FIELD(m_priority, 0),
             FIELD(m_threshold, 0), FIELD(m_stickMethod, 0), FIELD(m_asrSmoothLevel, 0), FIELD(m_asrLineStrength, 0),
             FIELD(m_asrWeight, 0), FIELD(m_asrContrast, 0), FIELD(m_asrLpCut, 0), FIELD(m_asrThresh, 0),
             FIELD(m_powerAsrSmoothLevel, 0), FIELD(m_powerAsrLineStrength, 0), FIELD(m_powerAsrWeight, 0),
             FIELD(m_powerAsrContrast, 0), FIELD(m_powerAsrLpCut, 0), FIELD(m_powerAsrThresh, 0),
             FIELD(m_powerAsrWeightColor, 0), FIELD(m_postAsrLpCutPower, 0), FIELD(m_postScanAsr, 1),
             FIELD(m_fastProcessing, 0), FIELD(m_preScanFilter, 1), FIELD(m_flashSuppress, 1),
             FIELD(m_dopplerGain, 0), FIELD(m_digitalGainMin, 0), FIELD(m_digitalGainRange, 0)});
    }
    {
        using R = prmsFilterM;
        // With a single field, the comparison rests on m_accumulator alone.
        checkRecord<R>("prmsFilterM", {FIELD(m_accumulator, 0)});
    }
}

TEST(ParameterRecords, MapAndCompressionRecords)
{
    {
        using R = prmsMapB;
        // The defaults are all 0, so a fresh record has gamma 0; tests that want a usable map set
        // gamma and centre themselves.
        checkRecord<R>("prmsMapB", {FIELD(m_brightness, 0), FIELD(m_contrast, 0), FIELD(m_gamma, 0),
                                    FIELD(m_mapCenter, 0), FIELD(m_invert, 0)});
    }
    {
        using R = prmsMapPw;
        // Dynamic range and reject start at 400 and 100, not at 0, so a constructor that merely
        // clears the record fails.
        checkRecord<R>("prmsMapPw", {FIELD(m_gamma, 0), FIELD(m_noiseLevel, 0), FIELD(m_saturationLevel, 0),
                                     FIELD(m_logExpPivot, 0), FIELD(m_dynamicRange, 400), FIELD(m_reject, 100)});
    }
    {
        using R = prmsLogComp;
        // The same four fields as in LOGCOMP_FIELDS, this time as direct members of the record.
        checkRecord<R>("prmsLogComp", {FIELD(m_outputPivot, 0), FIELD(m_dynRange2, 0), FIELD(m_dynRange1, 0),
                                       FIELD(m_rejectLevel, 0)});
    }
    {
        using R = prmsRFIQ;
        // Both nested compression records are listed, so a comparison that looks at one of them
        // alone fails. The three vectors start empty and the change makes them {0}: a single zero
        // element must already count as different from no element. m_gainRampStart and
        // m_iqTapsPerSample start at 100 and 1.
        checkRecord<R>(
            "prmsRFIQ",
            {CURVE_FIELDS(m_userTgc), FIELD(m_generalGain, 0), FIELD(m_tgcDigitalGainMin, 0),
             FIELD(m_tgcDigitalGainRange, 0), FIELD(m_userTgcSensitivity, 0),
             FIELD(m_autoGainCurve, std::vector<std::int32_t>()), FIELD(m_gainRampStart, 100),
             FIELD(m_gainRampDepth, 0), FIELD(m_numRfSamples, 0), FIELD(m_numSamples, 0), FIELD(m_rfDecimation, 0),
             FIELD(m_topFrequency, 0), FIELD(m_cutoffFrequency, 0), FIELD(m_bottomFrequency, 0),
             FIELD(m_bottomFreqDepth, 0), LOGCOMP_FIELDS(m_logComp), FIELD(m_iqTapsPerSample, 1),
             FIELD(m_iqFilterTapSize, 0), FIELD(m_xTopFreq, 0), FIELD(m_xBottomFreq, 0), LOGCOMP_FIELDS(m_xLogComp),
             FIELD(m_xWindowFactor, 0), FIELD(m_xDigitalGain, 0), FIELD(m_xZeroGainSamples, 0),
             FIELD(m_focusBoundaries, std::vector<std::int32_t>()), FIELD(m_focusBlendLength, 0),
             FIELD(m_digitalGainOffset, 0), FIELD(m_topFrequencyBase, 0), FIELD(m_bottomFrequencyBase, 0),
             FIELD(m_bottomFreqDepthBase, 0), FIELD(m_blendDepthBase1, 0), FIELD(m_blendDepthBase2, 0),
             FIELD(m_blendPercentBase, 0), FIELD(m_iqFastProcessing, 0), FIELD(m_bxiqFastProcessing, 0),
             FIELD(m_rfInterpolation, 0), FIELD(m_reservedTable, std::vector<std::int32_t>()),
             FIELD(m_reserved, 0)});
    }
}

TEST(ParameterRecords, DopplerAndOptoacousticRecords)
{
    {
        using R = prmsColorDoppler;
        // m_windowFactor starts at 2, and the colour box is checked by its four edges.
        checkRecord<R>("prmsColorDoppler",
                       {FIELD(m_prp, 0), FIELD(m_ensemble, 0), FIELD(m_windowFactor, 2), FIELD(m_cutoffFreq, 0),
                        FIELD(m_txFreq, 0), FIELD(m_samplingFreq, 0), FIELD(m_numRfSamples, 0),
                        FIELD(m_wallFilterCutoff, 0), FIELD(m_wallFilterOrder, 0), FIELD(m_wallFilterOrderColor, 0),
                        FIELD(m_upsampling, 0), FIELD(m_rfDecimation, 0), RECT_FIELDS(m_boxRectLD)});
    }
    {
        using R = prmsColorThresholds;
        // The limits start at 0, so a caller has to fill the record before the thresholds mean
        // anything.
        checkRecord<R>("prmsColorThresholds",
                       {FIELD(m_minVelocity, 0), FIELD(m_minR0, 0), FIELD(m_maxR0, 0), FIELD(m_maxR0Clutter, 0),
                        FIELD(m_maxSigma, 0), FIELD(m_r0ShiftPower, 0), FIELD(m_minMaxThresh, 0),
                        FIELD(m_minR0Noise, 0), FIELD(m_maxVelocityNoise, 0), FIELD(m_maxR0ClutterPower, 0)});
    }
    {
        using R = prmsFibro;
        // These fields are plain numbers with default 0, the display choice and the angle
        // included.
        checkRecord<R>("prmsFibro",
                       {FIELD(m_ensemble, 0), FIELD(m_prpO, 0), FIELD(m_rfDecimation, 0), FIELD(m_samplesPerLine, 0),
                        FIELD(m_filteringWindowSize, 0), FIELD(m_upsamplingRepetitions, 0), FIELD(m_display, 0),
                        FIELD(m_scale, 0), FIELD(m_lineSkip, 0), FIELD(m_searchSize, 0), FIELD(m_windowShift, 0),
                        FIELD(m_nLse, 0), FIELD(m_noise, 0), FIELD(m_angle, 0)});
    }
    {
        using R = prmsPwDoppler;
        // Six defaults are not 0: decimation 1, vector velocity scale and maximum velocity factor
        // 100, vector noise level 1, duplex wall filter order 3 and m_cwQIndex 1. The last one
        // keeps the two cw indices different from the start. m_spectralTdi is a bool and goes
        // through the inverting overload.
        checkRecord<R>(
            "prmsPwDoppler",
            {FIELD(m_reservedHead1, 0), FIELD(m_reservedHead2, 0), FIELD(m_reservedHead3, 0), FIELD(m_prp, 0),
             FIELD(m_txFreq, 0), FIELD(m_decimation, 1), FIELD(m_wallFilterCutoff, 0), FIELD(m_filterLength, 0),
             FIELD(m_spectralTdi, false), FIELD(m_gateSamples, 0), FIELD(m_audioVolume, 0), FIELD(m_audioShift, 0),
             FIELD(m_fftSize, 0), FIELD(m_lpfCutoff, 0), FIELD(m_audioMaskBits, 0), FIELD(triplexGapBlendLengh, 0),
             FIELD(m_gapTransientLength, 0), FIELD(m_vecReceiveAngle, 0), FIELD(m_vecGain, 0),
             FIELD(m_forgettingFactor, 0), FIELD(m_reservedVec, 0), FIELD(m_correlationSamples, 0),
             FIELD(m_vecSpectrumMethod, 0), FIELD(m_vecVelocityScale, 100), FIELD(m_vecMaxVelocityFactor, 100),
             FIELD(m_vecNoiseLevel, 1), FIELD(m_audioSmoothFilterSize, 0), FIELD(m_wallFilterInitSamples, 0),
             FIELD(m_wallFilterOrderDuplex, 3), FIELD(m_framesSkipped, 0), FIELD(m_framesBeforeSkip, 0),
             FIELD(m_cwIIndex, 0), FIELD(m_cwQIndex, 1), FIELD(m_cwWallFilterOrder, 0), FIELD(m_dopplerGain, 0),
             FIELD(m_digitalGainMin, 0), FIELD(m_digitalGainRange, 0), FIELD(m_pwSmoothing, 0),
             FIELD(m_cwAudioDigitalGain, 0), FIELD(m_cwLpfCutoff, 0)});
    }
    {
        using R = prmsPwSpectrum;
        // Three numbers are enough here, and a change of any one must make the records differ.
        checkRecord<R>("prmsPwSpectrum", {FIELD(m_lrp, 0), FIELD(m_invert, 0), FIELD(m_baseline, 0)});
    }
    {
        using R = prmsOA;
        // The sound velocity starts at 0 here, unlike the 1540 of the scan conversion records. The
        // four reserved flags are bools checked one at a time, as is m_fadeInToSample.
        checkRecord<R>(
            "prmsOA",
            {FIELD(m_modeId, 0), FIELD(m_probeId, 0), CURVE_FIELDS(m_userTgc), FIELD(m_generalGain, 0),
             FIELD(m_filterType, 0), FIELD(m_filter1, 0), FIELD(m_filter2, 0), FIELD(m_filter3, 0),
             FIELD(m_imageWidth, 0), FIELD(m_imageHeight, 0), FIELD(m_numSamples, 0), FIELD(m_samplingFreq, 0),
             FIELD(m_sensitivity, 0), FIELD(m_reservedOA1, 0), FIELD(m_fadeInToSample, false),
             FIELD(m_minMaxRange, 0), FIELD(m_reservedFlags[0], false), FIELD(m_reservedFlags[1], false),
             FIELD(m_reservedFlags[2], false), FIELD(m_reservedFlags[3], false), FIELD(m_reservedOA2, 0),
             FIELD(m_reservedOA3, 0), FIELD(m_reservedOA4, 0), FIELD(m_soundVelocity, 0),
             RECT_FIELDS(m_reservedRect), POINT_FIELDS(m_origin), POINT_FIELDS(m_microns), FIELD(m_depthMm, 0),
             FIELD(m_focusDepth, 0), FIELD(m_focusHeight, 0), FIELD(m_gain, 0), FIELD(m_colorOpacity, 0),
             FIELD(m_layoutCode, 0)});
    }
}

// Adds the cases that the field lists leave open: they change a vector by lengthening an empty
// one, whereas here the vectors already have contents.
TEST(ParameterRecords, VectorsCompareBySizeThenElements)
{
    prmsRFIQ a;
    a.m_focusBoundaries = {10, 20};
    // The copy owns its vectors, so the changes to b below leave a as it is.
    prmsRFIQ b = a;
    // The first two elements agree, so just the length tells the two apart.
    b.m_focusBoundaries = {10, 20, 30};
    EXPECT_NE(a, b);
    // Now the lengths agree and the second element differs, which a comparison by length alone
    // would miss.
    b.m_focusBoundaries = {10, 21};
    EXPECT_NE(a, b);
    // Equal contents assigned anew must compare equal, so the elements count and not where they
    // are stored.
    b.m_focusBoundaries = {10, 20};
    EXPECT_EQ(a, b);
}

// A UScanConvert can be assigned to the extended records. It fills in the geometry it has and must
// leave the remaining fields alone.
TEST(ParameterRecords, ExtendedGeometryTakesVariableAndKeepsItsOwnFields)
{
    UScanConvert variable;
    variable.lineDensity = 256;
    // Four different edges show up any that are swapped on the way.
    variable.imageRect = URect(1, 2, 3, 4);

    prmsScanConvertBxIq compound;
    // These are set before the assignment on purpose. If it built a new record and copied that
    // over, both would fall back to 0.
    compound.m_rfInterpolation = 2;
    compound.m_numAngles = 5;
    compound = variable;
    EXPECT_EQ(compound.m_lineDensity, 256);
    EXPECT_EQ(compound.m_imageRect, URect(1, 2, 3, 4));
    // m_rfInterpolation is one of the fields shared by the scan conversion records, yet this
    // assignment does not touch it.
    EXPECT_EQ(compound.m_rfInterpolation, 2);
    EXPECT_EQ(compound.m_numAngles, 5);

    prmsScanConvertElasto elasto;
    // The elasto record is checked as well for its added field, so 900 has to survive the
    // assignment.
    elasto.m_numSamples = 900;
    elasto = variable;
    EXPECT_EQ(elasto.m_lineDensity, 256);
    EXPECT_EQ(elasto.m_numSamples, 900);
}
