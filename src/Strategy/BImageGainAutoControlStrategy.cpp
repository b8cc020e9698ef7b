/*
 * Runs the automatic gain as a state machine whose state is the variable "Auto B Enable". DoAction
 * writes a state, Update turns it into m_readFrameAction along with the inputs the frames need,
 * and OnNewImageFrameArrive does the matching step and posts the next state. A run goes from kRun
 * to kCurveApplied and back to kIdle, with a detour through kGainReset when the measured frame
 * cannot serve for a new curve. The members both threads use are guarded by m_mutex, which is
 * released before changes are posted.
 */
#include "Strategy/BImageGainAutoControlStrategy.h"

#include "Strategy/AutoGainFunctions.h"

#include "Display/IDisplay.h"
#include "Display/IDisplayCollection.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <memory>

namespace {

// Values of "Auto B Enable".
constexpr int kIdle = 0;
// Update reads the inputs of a run, and the next frame with an image is measured.
constexpr int kRun = 1;
// The curve goes to zero and the remembered brightness is dropped; the next new frame leads back
// to kIdle.
constexpr int kReset = 2;
// Set by measure() once it has put the operator's gain back; the curve is cleared and a new frame
// measured.
constexpr int kGainReset = 3;
constexpr int kNextCine = 4; // behaves as idle
// Only the check of a new frame is left, also where the run needed no new curve.
constexpr int kCurveApplied = 5;

constexpr const char* kEnable = "Auto B Enable";
constexpr const char* kOverallGain = "B overall gain";
constexpr const char* kUserTGC = "User TGC Curve";
constexpr const char* kAutoCurve = "Auto Gain Curve (Percent)";

} // namespace

// These start at 0, so the first run that reads other values counts as a display change.
int BImageGainAutoControlStrategy::s_outputPivot = 0;
int BImageGainAutoControlStrategy::s_reject = 0;
int BImageGainAutoControlStrategy::s_logCompression = 0;
int BImageGainAutoControlStrategy::s_digitalGainFixedAmp = 0;
int BImageGainAutoControlStrategy::s_maxDigitalRange = 0;

BImageGainAutoControlStrategy::BImageGainAutoControlStrategy(StrategyType type)
    : Strategy(type)
{
    IDisplayCollection::AddFrameListener(this);
    m_logPath = sysutil::GetProfileStringW(L"Settings", L"AutoGainLogPath", L"");
}

BImageGainAutoControlStrategy::~BImageGainAutoControlStrategy()
{
    // Waits for a frame still being looked at.
    IDisplayCollection::RemoveFrameListener(this);
}

void BImageGainAutoControlStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    const std::pair<const char*, EVariableType> variables[] = {
        {"Target Region (TOP)", VARTYPE_RECTANGLE},
        {"Target Region (BOTTOM)", VARTYPE_RECTANGLE},
        {kOverallGain, VARTYPE_INTEGER},
        {"B Internal TGC", VARTYPE_CURVE},
        {kEnable, VARTYPE_INTEGER},
        {"Target Brightness Curve", VARTYPE_CURVE},
        {kUserTGC, VARTYPE_GAINCURVE},
        {"Sector Size", VARTYPE_INTEGER},
        {"Line Density (B)", VARTYPE_INTEGER},
        {"ROI Width Percent", VARTYPE_INTEGER},
        {kAutoCurve, VARTYPE_ARRAY},
        {"Digital TGC Curve (Percent)", VARTYPE_ARRAY},
        {"Max Digital Range (dB)", VARTYPE_INTEGER},
        {"Digital Gain Fixed Amp", VARTYPE_INTEGER},
        {"B Image Rect", VARTYPE_RECTANGLE},
        {"B IQ Factor", VARTYPE_INTEGER},
        {"UserTGCSensitivity", VARTYPE_INTEGER},
        {"B Digital Gain Offset", VARTYPE_INTEGER},
        {"Brightness Scale (Debug)", VARTYPE_INTEGER},
        {"Output Pivot In", VARTYPE_INTEGER},
        {"Dyn Range Reject (dB)", VARTYPE_INTEGER},
        {"Dyn Range Log Compression(dB)", VARTYPE_INTEGER},
    };
    for (const auto& [name, type] : variables)
        VariableUtility::AddAssignment(list, name, type, kReadWrite);
}

bool BImageGainAutoControlStrategy::DoAction(int action, int32_t)
{
    // Indexed by the action number, which is not the state number: action 0 gives kReset (2),
    // action 1 kRun (1), action 2 kIdle (0).
    static constexpr int kStates[] = {kReset, kRun, kIdle, kNextCine};
    if (action < 0 || action >= static_cast<int>(std::size(kStates)))
        return false;
    auto changed = std::make_unique<VariableChangeSet>();
    bool taken = false;
    {
        // The lock covers only the collecting of the change; its block ends before post() is
        // called.
        std::lock_guard lock(m_mutex);
        taken = UpdateVariable(kEnable, kStates[action], changed.get());
    }
    post(std::move(changed));
    return taken;
}

// Takes over the change set; a null one means that the step had nothing to send.
void BImageGainAutoControlStrategy::post(std::unique_ptr<VariableChangeSet> changed)
{
    // Never under m_mutex: where the host has every change sent rather than
    // posted, the update pass it runs at once takes the lock itself.
    if (changed)
        UpdateVarMultiple(std::move(changed), false);
}

// The branches that return early leave the targets, the gain percent and the region rectangles as
// the last run set them. The frame steps after a gain reset or a new curve depend on those values.
void BImageGainAutoControlStrategy::Update(VariableChangeSet& changed, bool)
{
    std::lock_guard lock(m_mutex);
    m_currenableAutoMode = GetIntVariable(kEnable, m_currenableAutoMode, m_currenableAutoMode, nullptr, nullptr);
    AutoGainDebugLog(__func__, __LINE__)(L"***Update() m_currenableAutoMode %d ****", m_currenableAutoMode);
    switch (m_currenableAutoMode) {
    case kRun:
        break;
    case kReset:
        forgetBrightness();
        resetCurve(changed);
        m_readFrameAction = kReset;
        return;
    case kGainReset:
        resetCurve(changed);
        m_readFrameAction = kGainReset;
        return;
    case kCurveApplied:
        m_readFrameAction = kCurveApplied;
        return;
    // Idle, next cine and unknown values only keep the curve as long as the image needs. If the
    // count grows from 400 to 500, the last value is repeated 100 times; an unchanged length
    // writes nothing.
    default: {
        const int n = readCurveSampleCount();
        GetArrayVariable(kAutoCurve, m_autoGainCurve);
        if (FitCurveSize(m_autoGainCurve, n))
            UpdateVariable(kAutoCurve, m_autoGainCurve, &changed);
        m_readFrameAction = kIdle;
        return;
    }
    }

    // Set before the inputs are read, yet a frame that sees it early waits for the lock in
    // onFrame() until this pass has finished.
    m_readFrameAction = kRun;
    m_topRect = GetRectVariable("Target Region (TOP)", URect());
    m_bottomRect = GetRectVariable("Target Region (BOTTOM)", URect());
    // The old gain, scale and curve are kept because the comparison for displayChanged needs them
    // after the members are overwritten.
    const int oldGain = m_overallGain;
    m_overallGain = GetIntVariable(kOverallGain, oldGain, oldGain, nullptr, nullptr);
    m_digitalGainOffset = GetIntVariable("B Digital Gain Offset", 0, 0, nullptr, nullptr);

    const int pivot = GetIntVariable("Output Pivot In", -1, -1, nullptr, nullptr);
    const int reject = GetIntVariable("Dyn Range Reject (dB)", -1, -1, nullptr, nullptr);
    const int compression = GetIntVariable("Dyn Range Log Compression(dB)", -1, -1, nullptr, nullptr);
    const int oldScale = m_brightnessScale;
    m_brightnessScale = GetIntVariable("Brightness Scale (Debug)", oldScale, oldScale, nullptr, nullptr);
    const UCurve oldCurve = m_targetCurve;
    GetCurveVariable("Target Brightness Curve", m_targetCurve);

    const int levels[3] = {m_targetCurve.startLevel, m_targetCurve.kneeLevel, m_targetCurve.endLevel};
    // The levels are percentages of the pivot, scaled by the brightness scale, for the regions
    // from top to bottom. Level 50 with pivot 200 and scale 150 gives 150; a level of 0 or less
    // gives 1.
    for (int k = 0; k < 3; ++k)
        m_regionTargets[k] =
            levels[k] > 0
                ? static_cast<int>(levels[k] / 100.0f * static_cast<float>(pivot) * m_brightnessScale / 100.0f)
                : 1;

    m_maxDigitalRange = GetIntVariable("Max Digital Range (dB)", -1, -1, nullptr, nullptr);
    m_digitalGainFixedAmp = GetIntVariable("Digital Gain Fixed Amp", -1, -1, nullptr, nullptr);
    m_userTGCSensitivity = GetIntVariable("UserTGCSensitivity", -1, -1, nullptr, nullptr);
    const int n = readCurveSampleCount();

    // Must be worked out before the statics below take the new values, or their comparisons would
    // find no difference.
    const bool displayChanged = m_targetCurve != oldCurve || m_overallGain != oldGain ||
                                m_brightnessScale != oldScale || pivot != s_outputPivot || reject != s_reject ||
                                compression != s_logCompression || m_digitalGainFixedAmp != s_digitalGainFixedAmp ||
                                m_maxDigitalRange != s_maxDigitalRange;
    s_outputPivot = pivot;
    s_reject = reject;
    s_logCompression = compression;
    s_digitalGainFixedAmp = m_digitalGainFixedAmp;
    s_maxDigitalRange = m_maxDigitalRange;

    GetGainVariable(kUserTGC, m_userTGC);
    GetArrayVariable(kAutoCurve, m_autoGainCurve);
    // Only the local copy is fitted here; the run writes the variable itself if it makes a curve.
    FitCurveSize(m_autoGainCurve, n);

    const int sectorSize = GetIntVariable("Sector Size", 100, 100, nullptr, nullptr);
    GetIntVariable("Line Density (B)", 128, 128, nullptr, nullptr);
    const int roiWidth = GetIntVariable("ROI Width Percent", 100, 100, nullptr, nullptr);
    // Needs the target rectangles and the curve read above, since it overwrites most edges of the
    // rectangles from the knee position.
    setupRegion(m_targetCurve, sectorSize, roiWidth);

    for (imgRegion& region : m_regions)
        region.SetCompression(pivot, reject, compression);
    m_gainPercent = GainToPercent(m_overallGain, m_digitalGainOffset);
    // The remembered averages belong to the old display settings and cannot be compared with
    // frames made under the new ones.
    if (displayChanged)
        forgetBrightness();
}

// Keeps the rectangle and the factor in members because transformTGC() and calNewInternalTGC()
// work out the same count from them again. A height of 400 with factor 8 gives 393 samples.
int BImageGainAutoControlStrategy::readCurveSampleCount()
{
    m_bImageRect = GetRectVariable("B Image Rect", URect());
    m_iqFactor = GetIntVariable("B IQ Factor", -1, -1, nullptr, nullptr);
    return GetCurveSampleCount(m_bImageRect, m_iqFactor);
}

void BImageGainAutoControlStrategy::resetCurve(VariableChangeSet& changed)
{
    const int n = readCurveSampleCount();
    // Emptied first so that FitCurveSize() fills with zeros; a curve that still had values would
    // keep them.
    m_autoGainCurve.clear();
    FitCurveSize(m_autoGainCurve, n);
    UpdateVariable(kAutoCurve, m_autoGainCurve, &changed);
}

// The value -1 marks a region without a remembered brightness.
void BImageGainAutoControlStrategy::forgetBrightness()
{
    for (imgRegion& region : m_regions)
        region.m_prevAveBrightness = -1;
}

// Copies the averages of the last calcImgInfo() call, so the frame must have been measured before.
void BImageGainAutoControlStrategy::rememberBrightness()
{
    for (imgRegion& region : m_regions)
        region.m_prevAveBrightness = region.m_aveBrightness;
}

// Splits the depth into three regions around the knee, in percent of the image. A knee at 50 with
// the top region starting at 0 gives depths 0 to 30, 31 to 69 and 70 to 100.
void BImageGainAutoControlStrategy::setupRegion(const UCurve& target, int sectorSize, int roiWidth)
{
    m_topRect.bottom = target.kneePosition - 20;
    // A knee close to the top would leave the first region without height: with top 0 and knee 15
    // the bottom would be -5, and becomes 10.
    if (m_topRect.bottom <= m_topRect.top)
        m_topRect.bottom = m_topRect.top + 10;

    // The ROI width is a share of the sector; a sector of 0 shows nothing.
    int width = sectorSize;
    // A sector of 80 with an ROI of 60 gives width 75, hence left 13 and right 87. A sector
    // narrower than the ROI is used as the width itself, and the inner test keeps a sector of 0
    // out of the division.
    if (sectorSize >= roiWidth)
        width = sectorSize != 0 ? sysutil::round(static_cast<double>(roiWidth) / sectorSize * 100) : 0;
    const int half = width / 2;
    const int left = std::max(50 - half, 0);
    const int right = std::min(50 + half, 100);
    m_topRect.left = m_bottomRect.left = left;
    m_topRect.right = m_bottomRect.right = right;

    m_bottomRect.top = m_topRect.bottom + 40;
    // Keeps room for the third region when the knee is deep: a knee at 85 ends the first region at
    // 65, and 105 is replaced by 91.
    if (m_bottomRect.top >= 100)
        m_bottomRect.top = 91;
    m_bottomRect.bottom = 100;

    m_regions[0].SetRect(URect(left, m_topRect.top, right, m_topRect.bottom));
    // The middle region takes the depth left between the other two, one percent clear of each so
    // that no edge is shared.
    m_regions[1].SetRect(URect(left, m_topRect.bottom + 1, right, m_bottomRect.top - 1));
    m_regions[2].SetRect(URect(left, m_bottomRect.top, right, 100));
    static const wchar_t* const kFormats[] = {
        L"R1 top %d%% bottom %d%% left %d%% right %d%%",
        L"R2 top %d%% bottom %d%% left %d%% right %d%%",
        L"R3 top %d%% bottom %d%% left %d%% right %d%%",
    };
    for (int k = 0; k < 3; ++k) {
        const URect& r = m_regions[k].m_rect;
        AutoGainDebugLog(__func__, __LINE__)(kFormats[k], r.top, r.bottom, r.left, r.right);
    }
}

// Overwrites the measured values of all three regions, on which the decisions in measure() and the
// later rememberBrightness() rest.
void BImageGainAutoControlStrategy::calcImgInfo(const CDisplayData& record)
{
    AutoGainDebugLog(__func__, __LINE__)(L"calcImgInfo()...");
    for (imgRegion& region : m_regions)
        region.Measure(record.image, record.width, record.height);
}

void BImageGainAutoControlStrategy::OnNewImageFrameArrive(IDisplay& display)
{
    // Outside a run the processing thread pays one comparison.
    if (m_readFrameAction == kIdle)
        return;
    // The lock taken inside onFrame() is already released when its result reaches post().
    post(onFrame(display));
}

std::unique_ptr<VariableChangeSet> BImageGainAutoControlStrategy::onFrame(IDisplay& display)
{
    std::lock_guard lock(m_mutex);
    // Read again under the lock, because Update may have changed the state since the unlocked
    // test.
    const int state = m_readFrameAction;
    if (state == kRun || state == kGainReset)
        return measure(display, state);
    if (state == kIdle)
        return nullptr;
    // A reset also ends in check(), which waits for a new frame and then posts kIdle.
    if (state == kCurveApplied || m_currenableAutoMode == kReset)
        return check(display);
    // Update sets the mode and the frame action under one lock, so what arrives here is the
    // initial -1 from before the first Update. Once the variable reads idle, later frames leave at
    // the first comparison.
    if (GetIntVariable(kEnable, -1, -1, nullptr, nullptr) == kIdle)
        m_readFrameAction = kIdle;
    return nullptr;
}

std::unique_ptr<VariableChangeSet> BImageGainAutoControlStrategy::measure(IDisplay& display, int state)
{
    int frame = 0;
    const CDisplayData record = display.GetData(udtBPre, frame);
    // Without an image the state stays as it is and the next frame is tried.
    if (!record.image)
        return nullptr;
    AutoGainDebugLog(__func__, __LINE__)(L"currImgdata.m_imgParamReset %d", record.newFrame);
    // A run takes any frame with an image. After a gain reset only a record marked newFrame will
    // do, as an earlier one may still show the old gain.
    if (state != kRun && !(state == kGainReset && record.newFrame))
        return nullptr;
    AutoGainDebugLog(__func__, __LINE__)(L"OnNewImageFrameArrive...m_readFrameAction %d imgReset %d", state,
                                         record.newFrame);
    // Update returns early for kGainReset without reading the gain, so the members still hold the
    // values from the run. Without this step transformTGC() would subtract the old gain percent;
    // gain 0 with offset 0 gives 50.
    if (state == kGainReset) {
        m_overallGain = GetIntVariable(kOverallGain, m_overallGain, m_overallGain, nullptr, nullptr);
        m_digitalGainOffset =
            GetIntVariable("B Digital Gain Offset", m_digitalGainOffset, m_digitalGainOffset, nullptr, nullptr);
        m_gainPercent = GainToPercent(m_overallGain, m_digitalGainOffset);
    }
    if (!m_logPath.empty())
        record.Save(m_logPath + L"/testdataPreB.dat");

    // The targets come from the Update of the run and also serve the second measurement after a
    // gain reset.
    for (int k = 0; k < 3; ++k)
        m_regions[k].m_targetBrightness = m_regionTargets[k];
    calcImgInfo(record);
    for (const imgRegion& r : m_regions)
        AutoGainDebugLog(__func__, __LINE__)(
            L"(%d)aveBrightness (%d) prev %4.2lf now %4.2lf (%4.2lf, %4.2lf) target %4.0lf ifSaturated %d", state,
            frame, r.m_prevAveBrightness, r.m_aveBrightness, r.m_maxBrightness, r.m_minBrightness, r.m_targetBrightness,
            r.m_saturation);

    auto changed = std::make_unique<VariableChangeSet>();
    const bool clipped =
        std::any_of(m_regions.begin(), m_regions.end(), [](const imgRegion& r) { return r.m_saturation != 0; });
    int next = kCurveApplied;
    // Asked after calcImgInfo(), so it judges this frame. One region is enough, since the curve is
    // always rebuilt over the whole depth.
    const bool update = std::any_of(m_regions.begin(), m_regions.end(),
                                    [](const imgRegion& r) { return r.needsUpdate(); });
    // A new curve replaces the operator's gain and any earlier curve: made
    // from a frame with either, it would miss its targets by them.
    const bool madeWithReset = m_overallGain == 0 && std::all_of(m_autoGainCurve.begin(), m_autoGainCurve.end(),
                                                                 [](int percent) { return percent == 0; });
    // Limited to kRun so that the detour happens once per run: a frame that is still clipped after
    // the gain reset goes on to the other branch instead of asking for another reset. With gain 0,
    // a zero curve, a flat TGC and no clipping, the curve is made at once from the first frame.
    if (state == kRun && (clipped || m_userTGC != m_flatTGC || (update && !madeWithReset))) {
        AutoGainDebugLog(__func__, __LINE__)(L"Only update B-gain and reset user TGC...");
        resetOperatorGain(*changed);
        // The averages were taken with settings that are now being replaced.
        forgetBrightness();
        next = kGainReset;
    } else {
        if (update) {
            AutoGainDebugLog(__func__, __LINE__)(L"Do transformTGC...");
            transformTGC();
            // transformTGC() leaves its result in m_autoGainCurve, so this write has to follow it.
            UpdateVariable(kAutoCurve, m_autoGainCurve, changed.get());
            resetOperatorGain(*changed);
        } else {
            AutoGainDebugLog(__func__, __LINE__)(L"ave the previou Brightness value...");
        }
        // Done with or without a new curve; after a new one, check() replaces these values by the
        // brightness of the corrected image.
        rememberBrightness();
    }
    // This write moves the run on: the Update that reads it sets the action for the following
    // frames.
    UpdateVariable(kEnable, next, changed.get());
    return changed;
}

void BImageGainAutoControlStrategy::resetOperatorGain(VariableChangeSet& changed)
{
    UpdateVariable(kOverallGain, 0, &changed);
    UpdateVariable(kUserTGC, m_flatTGC, &changed);
    // The next curve is computed over the TGC the frames are now made with,
    // not over the operator's curve that this replaced.
    m_userTGC = m_flatTGC;
}

// Last step of both a run and a reset. It measures and remembers but does not correct the curve
// again, whatever the result.
std::unique_ptr<VariableChangeSet> BImageGainAutoControlStrategy::check(IDisplay& display)
{
    int frame = 0;
    const CDisplayData record = display.GetData(udtBPre, frame);
    AutoGainDebugLog(__func__, __LINE__)(L"READ_FRAME_AFTER_TGC_ADJUST numFrame %d currImgdata.m_imgParamReset %d...",
                                         frame, record.newFrame);
    // Frames not marked newFrame are passed over and the state is kept, so the check waits for the
    // first one that is.
    if (!record.image || !record.newFrame)
        return nullptr;
    calcImgInfo(record);
    for (int k = 0; k < 3; ++k) {
        const imgRegion& r = m_regions[k];
        AutoGainDebugLog(__func__, __LINE__)(k < 2 ? L"new(%d): aveBrightness %4.2lf (%4.2lf, %4.2lf)"
                                                   : L"new(%d): aveBrightness %4.2lf (%4.2lf, %4.2lf",
                                             frame, r.m_aveBrightness, r.m_maxBrightness, r.m_minBrightness);
    }
    // The brightness a curve was made for is what a later run compares with;
    // after a reset there is no curve, and the next run makes one.
    if (m_currenableAutoMode == kReset)
        forgetBrightness();
    else
        rememberBrightness();
    auto changed = std::make_unique<VariableChangeSet>();
    // Ends the run; the Update that reads kIdle stops the work on frames.
    UpdateVariable(kEnable, kIdle, changed.get());
    return changed;
}
