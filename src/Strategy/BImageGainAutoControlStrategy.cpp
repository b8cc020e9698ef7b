#include "Strategy/BImageGainAutoControlStrategy.h"

#include "Strategy/AutoGainFunctions.h"

#include "Display/IDisplay.h"
#include "Display/IDisplayCollection.h"
#include "seqbuild/DynamicReceptionFunction.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Values of "Auto B Enable".
constexpr int kIdle = 0;
constexpr int kRun = 1;
constexpr int kReset = 2;
constexpr int kGainReset = 3;
constexpr int kCurveApplied = 5;

constexpr const char* kEnable = "Auto B Enable";
constexpr const char* kOverallGain = "B overall gain";
constexpr const char* kUserTGC = "User TGC Curve";
constexpr const char* kAutoCurve = "Auto Gain Curve (Percent)";

// y = m x + c over the depth samples, in percent.
struct Line {
    double m = 0;
    double c = 0;
    double at(double x) const { return m * x + c; }
};

// The line through two points; level at their mean where they share a sample.
Line through(double x1, double y1, double x2, double y2)
{
    if (x1 == x2)
        return {0, (y1 + y2) / 2};
    const double m = (y2 - y1) / (x2 - x1);
    return {m, y1 - x1 * m};
}

// The sample where two lines meet, truncated and held to low .. high; where
// they do not meet (parallel), fallback.
int meeting(const Line& a, const Line& b, int fallback, int low, int high)
{
    const double x = (b.c - a.c) / (a.m - b.m);
    const double bound = std::isfinite(x) ? std::trunc(x) : fallback;
    return static_cast<int>(std::clamp(bound, static_cast<double>(low), static_cast<double>(high)));
}

} // namespace

int BImageGainAutoControlStrategy::s_outputPivot = 0;
int BImageGainAutoControlStrategy::s_reject = 0;
int BImageGainAutoControlStrategy::s_logCompression = 0;
int BImageGainAutoControlStrategy::s_digitalGainFixedAmp = 0;
int BImageGainAutoControlStrategy::s_maxDigitalRange = 0;

BImageGainAutoControlStrategy::BImageGainAutoControlStrategy(StrategyType type) : Strategy(type)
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
    static constexpr int kStates[] = {kReset, kRun, kIdle, 4};
    if (action < 0 || action >= static_cast<int>(std::size(kStates)))
        return false;
    std::lock_guard lock(m_mutex);
    return UpdateVariable(kEnable, kStates[action], nullptr);
}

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
    default: {
        const int n = readCurveSampleCount();
        GetArrayVariable(kAutoCurve, m_autoGainCurve);
        if (FitCurveSize(m_autoGainCurve, n))
            UpdateVariable(kAutoCurve, m_autoGainCurve, &changed);
        m_readFrameAction = kIdle;
        return;
    }
    }

    m_readFrameAction = kRun;
    m_topRect = GetRectVariable("Target Region (TOP)", URect());
    m_bottomRect = GetRectVariable("Target Region (BOTTOM)", URect());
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
    for (int k = 0; k < 3; ++k)
        m_regionTargets[k] =
            levels[k] > 0
                ? static_cast<int>(levels[k] / 100.0f * static_cast<float>(pivot) * m_brightnessScale / 100.0f)
                : 1;

    m_maxDigitalRange = GetIntVariable("Max Digital Range (dB)", -1, -1, nullptr, nullptr);
    m_digitalGainFixedAmp = GetIntVariable("Digital Gain Fixed Amp", -1, -1, nullptr, nullptr);
    m_userTGCSensitivity = GetIntVariable("UserTGCSensitivity", -1, -1, nullptr, nullptr);
    const int n = readCurveSampleCount();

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
    FitCurveSize(m_autoGainCurve, n);

    const int sectorSize = GetIntVariable("Sector Size", 100, 100, nullptr, nullptr);
    GetIntVariable("Line Density (B)", 128, 128, nullptr, nullptr);
    const int roiWidth = GetIntVariable("ROI Width Percent", 100, 100, nullptr, nullptr);
    setupRegion(m_targetCurve, sectorSize, roiWidth);

    for (imgRegion& region : m_regions)
        region.SetCompression(pivot, reject, compression);
    m_gainPercent = GainToPercent(m_overallGain, m_digitalGainOffset);
    if (displayChanged)
        forgetBrightness();
}

int BImageGainAutoControlStrategy::readCurveSampleCount()
{
    m_bImageRect = GetRectVariable("B Image Rect", URect());
    m_iqFactor = GetIntVariable("B IQ Factor", -1, -1, nullptr, nullptr);
    return GetCurveSampleCount(m_bImageRect, m_iqFactor);
}

void BImageGainAutoControlStrategy::resetCurve(VariableChangeSet& changed)
{
    const int n = readCurveSampleCount();
    m_autoGainCurve.clear();
    FitCurveSize(m_autoGainCurve, n);
    UpdateVariable(kAutoCurve, m_autoGainCurve, &changed);
}

void BImageGainAutoControlStrategy::forgetBrightness()
{
    for (imgRegion& region : m_regions)
        region.m_prevAveBrightness = -1;
}

void BImageGainAutoControlStrategy::rememberBrightness()
{
    for (imgRegion& region : m_regions)
        region.m_prevAveBrightness = region.m_aveBrightness;
}

void BImageGainAutoControlStrategy::setupRegion(const UCurve& target, int sectorSize, int roiWidth)
{
    m_topRect.bottom = target.kneePosition - 20;
    if (m_topRect.bottom <= m_topRect.top)
        m_topRect.bottom = m_topRect.top + 10;

    // The ROI width is a share of the sector; a sector of 0 shows nothing.
    int width = sectorSize;
    if (sectorSize >= roiWidth)
        width = sectorSize != 0 ? sysutil::round(static_cast<double>(roiWidth) / sectorSize * 100) : 0;
    const int half = width / 2;
    const int left = std::max(50 - half, 0);
    const int right = std::min(50 + half, 100);
    m_topRect.left = m_bottomRect.left = left;
    m_topRect.right = m_bottomRect.right = right;

    m_bottomRect.top = m_topRect.bottom + 40;
    if (m_bottomRect.top >= 100)
        m_bottomRect.top = 91;
    m_bottomRect.bottom = 100;

    m_regions[0].SetRect(URect(left, m_topRect.top, right, m_topRect.bottom));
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

void BImageGainAutoControlStrategy::calcImgInfo(const CDisplayData& record)
{
    AutoGainDebugLog(__func__, __LINE__)(L"calcImgInfo()...");
    for (imgRegion& region : m_regions)
        region.Measure(record.image, record.width, record.height);
}

std::vector<double> BImageGainAutoControlStrategy::userTGCPercent(int n) const
{
    std::vector<double> values;
    m_userTGC.Interpolate(values, -m_userTGCSensitivity, m_userTGCSensitivity, n);
    values.resize(static_cast<std::size_t>(n), 0.0);
    return values;
}

void BImageGainAutoControlStrategy::transformTGC()
{
    const int n = GetCurveSampleCount(m_bImageRect, m_iqFactor);
    for (imgRegion& region : m_regions)
        region.calBrightnessChange(m_maxDigitalRange, m_digitalGainFixedAmp);
    imgRegion& r1 = m_regions[0];
    imgRegion& r2 = m_regions[1];
    imgRegion& r3 = m_regions[2];
    for (imgRegion& region : m_regions)
        region.m_midSample = static_cast<int>(region.m_midY / 100.0 * n);
    r1.m_startSample = 0;
    r1.m_endSample = static_cast<int>(r1.m_rect.bottom / 100.0 * n);
    r2.m_startSample = r1.m_endSample + 1;
    r2.m_endSample = static_cast<int>(r2.m_rect.bottom / 100.0 * n);
    r3.m_startSample = r2.m_endSample + 1;
    r3.m_endSample = n;

    const Line a = through(r1.m_midSample, r1.m_adjustPercent, r2.m_midSample, r2.m_adjustPercent);
    const Line c = through(r2.m_midSample, r2.m_adjustPercent, r3.m_midSample, r3.m_adjustPercent);
    AutoGainDebugLog(__func__, __LINE__)(L"Region %d : m %4.2lf; c %4.2lf mid1 %d mid2 %d", 0, a.m, a.c, r1.m_midSample,
                              r2.m_midSample);
    AutoGainDebugLog(__func__, __LINE__)(L"Region %d : m %4.2lf; c %4.2lf mid1 %d mid2 %d", 1, c.m, c.c, r2.m_midSample,
                              r3.m_midSample);

    // Line B joins line A at the first sample of region 2 with line C at its last.
    const double s2 = r2.m_startSample, e2 = r2.m_endSample;
    const double yA = a.at(s2), yC = c.at(e2);
    Line b = through(s2, yA, e2, yC);
    if (s2 != 0 && e2 != s2) {
        b.c = (yC - yA * e2 / s2) / (1 - e2 / s2);
        b.m = (yA - b.c) / s2;
    }
    for (int k = 0; k < 3; ++k)
        AutoGainDebugLog(__func__, __LINE__)(L"Region %d : adjustDB %4.2lfdB; adjust %4.2lf%%", k, m_regions[k].m_adjustDB,
                                  m_regions[k].m_adjustPercent);

    // The segments meet where the lines cross; held in order inside the
    // curve so that every sample gets exactly one value.
    r1.m_startSample = 0;
    r1.m_endSample = meeting(a, b, r2.m_startSample - 1, -1, n - 1);
    r2.m_startSample = r1.m_endSample + 1;
    r2.m_endSample = meeting(b, c, r2.m_endSample, r1.m_endSample, n - 1);
    r3.m_startSample = r2.m_endSample + 1;
    r3.m_endSample = n - 1;

    const std::vector<double> user = userTGCPercent(n);
    const Line* lines[3] = {&a, &b, &c};
    std::vector<int32_t> newPercent, original, overall;
    for (int k = 0; k < 3; ++k) {
        for (int s = m_regions[k].m_startSample; s <= m_regions[k].m_endSample; ++s) {
            const int wanted = static_cast<int>(lines[k]->at(s));
            const int org = static_cast<int>(user[s]) + m_gainPercent;
            newPercent.push_back(wanted);
            original.push_back(org);
            overall.push_back(wanted + org);
        }
    }
    if (!m_logPath.empty()) {
        DynamicReceptionFunction(overall).dump(m_logPath, L"newOverallTGCPercent");
        DynamicReceptionFunction(newPercent).dump(m_logPath, L"newprecent");
        DynamicReceptionFunction(original).dump(m_logPath, L"orgDigiTGCPercent");
    }
    calNewInternalTGC(std::vector<int>(overall.begin(), overall.end()));
}

void BImageGainAutoControlStrategy::calNewInternalTGC(const std::vector<int>& newOverall)
{
    const int n = GetCurveSampleCount(m_bImageRect, m_iqFactor);
    const std::vector<double> user = userTGCPercent(n);
    if (m_autoGainCurve.size() != static_cast<std::size_t>(n)) {
        AutoGainDebugLog(__func__, __LINE__)(L"#$#$)*%%$&#&*$#&# autoSize %d ($&*&$(#$#$#($ ",
                                  static_cast<int>(m_autoGainCurve.size()));
        m_autoGainCurve.assign(static_cast<std::size_t>(n), 0);
    }
    for (int i = 0; i < n; ++i) {
        const double operatorGain = user[i] + m_gainPercent;
        const double wanted = i < static_cast<int>(newOverall.size()) ? newOverall[i] : 0;
        double value = wanted - operatorGain;
        // Where the operator's gain is already at an end of the range, the
        // curve carries the whole new gain.
        if (operatorGain >= 100)
            value = std::min(wanted, 100.0);
        else if (operatorGain <= 0)
            value = std::clamp(wanted, -100.0, 100.0);
        m_autoGainCurve[i] = static_cast<int>(value);
    }
}

void BImageGainAutoControlStrategy::OnNewImageFrameArrive(IDisplay& display)
{
    // Outside a run the processing thread pays one comparison.
    const int state = m_readFrameAction.load();
    if (state == kIdle)
        return;
    std::lock_guard lock(m_mutex);
    switch (m_readFrameAction.load()) {
    case kRun:
    case kGainReset:
        measure(display, m_readFrameAction);
        return;
    case kIdle:
        return;
    default:
        break;
    }
    if (m_readFrameAction == kCurveApplied || m_currenableAutoMode == kReset) {
        check(display);
        return;
    }
    if (GetIntVariable(kEnable, -1, -1, nullptr, nullptr) == kIdle)
        m_readFrameAction = kIdle;
}

void BImageGainAutoControlStrategy::measure(IDisplay& display, int state)
{
    int frame = 0;
    const CDisplayData record = display.GetData(udtBPre, frame);
    if (!record.image)
        return;
    AutoGainDebugLog(__func__, __LINE__)(L"currImgdata.m_imgParamReset %d", record.newFrame);
    if (state != kRun && !(state == kGainReset && record.newFrame))
        return;
    AutoGainDebugLog(__func__, __LINE__)(L"OnNewImageFrameArrive...m_readFrameAction %d imgReset %d", state, record.newFrame);
    if (state == kGainReset) {
        m_overallGain = GetIntVariable(kOverallGain, m_overallGain, m_overallGain, nullptr, nullptr);
        m_digitalGainOffset =
            GetIntVariable("B Digital Gain Offset", m_digitalGainOffset, m_digitalGainOffset, nullptr, nullptr);
        m_gainPercent = GainToPercent(m_overallGain, m_digitalGainOffset);
    }
    if (!m_logPath.empty())
        record.Save(m_logPath + L"/testdataPreB.dat");

    for (int k = 0; k < 3; ++k)
        m_regions[k].m_targetBrightness = m_regionTargets[k];
    calcImgInfo(record);
    for (const imgRegion& r : m_regions)
        AutoGainDebugLog(__func__, __LINE__)(
            L"(%d)aveBrightness (%d) prev %4.2lf now %4.2lf (%4.2lf, %4.2lf) target %4.0lf ifSaturated %d", state,
            frame, r.m_prevAveBrightness, r.m_aveBrightness, r.m_maxBrightness, r.m_minBrightness,
            r.m_targetBrightness, r.m_saturation);

    auto changed = std::make_unique<VariableChangeSet>();
    const bool clipped =
        std::any_of(m_regions.begin(), m_regions.end(), [](const imgRegion& r) { return r.m_saturation != 0; });
    int next = kCurveApplied;
    if (state == kRun && (clipped || m_userTGC != m_flatTGC)) {
        AutoGainDebugLog(__func__, __LINE__)(L"Only update B-gain and reset user TGC...");
        resetOperatorGain(*changed);
        forgetBrightness();
        next = kGainReset;
    } else {
        if (m_regions[0].needsUpdate() || m_regions[1].needsUpdate() || m_regions[2].needsUpdate()) {
            AutoGainDebugLog(__func__, __LINE__)(L"Do transformTGC...");
            transformTGC();
            UpdateVariable(kAutoCurve, m_autoGainCurve, changed.get());
            resetOperatorGain(*changed);
        } else {
            AutoGainDebugLog(__func__, __LINE__)(L"ave the previou Brightness value...");
        }
        rememberBrightness();
    }
    UpdateVariable(kEnable, next, changed.get());
    UpdateVarMultiple(std::move(changed), false);
}

void BImageGainAutoControlStrategy::resetOperatorGain(VariableChangeSet& changed)
{
    UpdateVariable(kOverallGain, 0, &changed);
    UpdateVariable(kUserTGC, m_flatTGC, &changed);
    // The next curve is computed over the TGC the frames are now made with,
    // not over the operator's curve that this replaced.
    m_userTGC = m_flatTGC;
}

void BImageGainAutoControlStrategy::check(IDisplay& display)
{
    int frame = 0;
    const CDisplayData record = display.GetData(udtBPre, frame);
    AutoGainDebugLog(__func__, __LINE__)(L"READ_FRAME_AFTER_TGC_ADJUST numFrame %d currImgdata.m_imgParamReset %d...", frame,
                              record.newFrame);
    if (!record.image || !record.newFrame)
        return;
    calcImgInfo(record);
    for (int k = 0; k < 3; ++k) {
        const imgRegion& r = m_regions[k];
        AutoGainDebugLog(__func__, __LINE__)(k < 2 ? L"new(%d): aveBrightness %4.2lf (%4.2lf, %4.2lf)"
                                        : L"new(%d): aveBrightness %4.2lf (%4.2lf, %4.2lf",
                                  frame, r.m_aveBrightness, r.m_maxBrightness, r.m_minBrightness);
    }
    rememberBrightness();
    auto changed = std::make_unique<VariableChangeSet>();
    UpdateVariable(kEnable, kIdle, changed.get());
    UpdateVarMultiple(std::move(changed), false);
}
