/*
 * Keeps a set of focus markers, given by depth, count and span, inside the visible image, and
 * carries out the zone's flip, zoom, sector and steering actions. DoAction turns a code into a
 * step on a variable; UpdateZone rereads the variables, compares them with the values it held
 * before and refits the markers where the image changed. CheckFocusMarkers decides whether a set
 * fits: the step methods use it as a trial, SizeImage lets it write the corrected set. Depths and
 * spans are in microns, angles in thousandths of a degree.
 */
#include "Zones/CZoneFocus.h"

#include "Measurements/CMeasurementCollection.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "Zones/CAttrDlgFocus.h"
#include "Zones/CZoneCollection.h"
#include "Zones/CZoneColorBox.h"
#include "Zones/CZoneSampleVolume.h"
#include "actions/ActionState.h"
#include "commonui/ImageFile.h"
#include "commonui/LocalizedText.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CValue.h"
#include "platform/WideFormat.h"
#include "platform/gui/DialogResults.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"
#include "variables/CAssignedVariableCollection.h"
#include "variables/CVariable.h"

#include <algorithm>
#include <cwchar>

// Shared by all focus zones and read again by ReadProfile at each update, so a changed setting
// takes effect without a restart.
int CZoneFocus::m_adjustFocusPosition = 0;

namespace {

// -1 sets every bit, so the value includes both the read and the write access whatever their bits
// are.
constexpr EVarAccess kFocusReadWrite = static_cast<EVarAccess>(-1);
constexpr const wchar_t* kFocusSettings = L"Settings";
constexpr const wchar_t* kFocusDisplay = L"Settings\\Display";

// The imaging modes the focus zone tells apart.
enum FocusMode : int {
    // These are compared directly with CurrentMode(), so the numbers must stay the ones it
    // returns.
    kModeB = 0,
    kModeColor = 2,
    kModePulsedWave = 3,
    kModeTriplex = 4,
    kModeDualB = 6,
    kModeQuadB = 7,
    kModeCompound = 8,
    kModeDualCompound = 10,
    kMode4D = 13,
    kModeColorM = 15,
    kModeVectorDoppler = 19
};

// Expects nine digits, three for each part: "000139000" gives RGB(0, 139, 0). Shorter text falls
// back to that same green, which also keeps the substr calls in range. A part that is not a number
// counts as 0, and one such as 999 is cut to 255.
COLORREF focusLineColour(const std::wstring& rrrgggbbb)
{
    if (rrrgggbbb.size() < 9)
        return RGB(0, 139, 0);
    auto part = [&](std::size_t at) {
        return std::clamp(std::wcstol(rrrgggbbb.substr(at, 3).c_str(), nullptr, 10), 0L, 255L);
    };
    return RGB(part(0), part(3), part(6));
}

} // namespace

CZoneFocus::CZoneFocus(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    MouseCapture::Register(this);
    ReadProfile();
    // Read once here and not in ReadProfile; afterwards action 21 changes the member and the
    // profile entry together.
    m_drawVerticalLine = sysutil::GetProfileIntW(kFocusDisplay, L"DrawImageVerticalLine", 0) != 0;
    m_scanImage = Gdiplus::Bitmap::FromFile(utilsOrvena::GetImage(L"logos/scan.png"));
    m_brilvoImage = Gdiplus::Bitmap::FromFile(utilsOrvena::GetImage(L"misc/brilvo.png"));
}

CZoneFocus::~CZoneFocus()
{
    if (m_steerTimer && GetSafeHwnd())
        KillTimer(kSteerTimer);
    // Pairs with the Register call in the constructor, so that MouseCapture is told before this
    // object goes away.
    MouseCapture::Forget(this);
    PrecisionMouse::ClearPosition();
}

int CZoneFocus::OnCreate()
{
    const int result = CZoneOnDisplay::OnCreate();
    // A result of -1 means the window was not created, and the zone then does not sign up for mode
    // variable changes.
    if (result != -1 && m_modevariables)
        m_modevariables->AddConsumer(this);
    return result;
}

void CZoneFocus::OnChangePreset(const PresetUtility::PresetAssignment&)
{
    // Zero marks the ratios as not taken. The next UpdateZone that has an image depth computes
    // them again from the new preset's focus depth and span.
    m_focusDepthRatio = 0.0;
    m_focusSpanRatio = 0.0;
}

void CZoneFocus::ReadProfile()
{
    m_adjustFocusPosition = sysutil::GetProfileIntW(kFocusSettings, L"AdjustFocusPosition", 0);
    m_drawDepthScale = sysutil::GetProfileIntW(kFocusDisplay, L"DepthScale", 1) != 0;
    m_verticalLineDotSpace = sysutil::GetProfileIntW(kFocusDisplay, L"VerticalLineDotSpaceMicrons", 2500);
    m_verticalLineColor =
        focusLineColour(sysutil::GetProfileStringW(kFocusDisplay, L"VerticalColorRRRGGGBBB", L"000139000"));
}

void CZoneFocus::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Distance Marker color", VARTYPE_COLOR, kFocusReadWrite);
    VariableUtility::AddAssignment(list, "Focus Marker Color", VARTYPE_COLOR, kFocusReadWrite);
    VariableUtility::AddAssignment(list, "Focus Depth", VARTYPE_INTEGER, kFocusReadWrite);
    VariableUtility::AddAssignment(list, "Focus Count", VARTYPE_INTEGER, kFocusReadWrite);
    // The plain variables hold what was asked for and the "Adjusted" ones what the equations make
    // of it. The zone writes the first kind and reads the second back, for count, span and image
    // depth alike.
    VariableUtility::AddAssignment(list, "Focus Count Adjusted", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Marker Display Side", VARTYPE_INTEGER, kFocusReadWrite);
    VariableUtility::AddAssignment(list, "Focus Span", VARTYPE_INTEGER, kFocusReadWrite);
    VariableUtility::AddAssignment(list, "Focus Span Adjusted", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Pano View", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Depth Adjusted", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Depth User", VARTYPE_INTEGER, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "Image Flip", VARTYPE_INTEGER, kFocusReadWrite);
    VariableUtility::AddAssignment(list, "Sector Size", VARTYPE_INTEGER, kFocusReadWrite);
    VariableUtility::AddAssignment(list, "ROI", VARTYPE_RECTANGLE, ACCESS_READ);
    VariableUtility::AddAssignment(list, "User Zoom", VARTYPE_INTEGER, kFocusReadWrite);
    VariableUtility::AddAssignment(list, "User Zoom Offset", VARTYPE_POINT, kFocusReadWrite);
    VariableUtility::AddAssignment(list, "Default Focus Span", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Accumulator (B)", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Focus Blend Length", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Pulse Index A(B)", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Pulse Index B(B)", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Focus Count In B mode", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Draw Depth", VARTYPE_BOOLEAN, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Brilvo Side", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Compound Level", VARTYPE_STRING, ACCESS_READ);
}

bool CZoneFocus::IsZoomOn() const
{
    return GetIntVariable("User Zoom", 100, 100, nullptr, nullptr) > 100;
}

bool CZoneFocus::CanAutoLock()
{
    return sysutil::GetProfileIntW(kFocusSettings, L"BModeLockFocusMarkers", 0) != 0 && ZoneActivable();
}

int CZoneFocus::ShowPropertiesDlg()
{
    CAttrDlgFocus dialog;
    dialog.m_distanceMarkPicker.SetBkColour(GetColorVariable("Distance Marker color", RGB(255, 255, 255)));
    dialog.m_focusMarkerPicker.SetBkColour(GetColorVariable("Focus Marker Color", RGB(255, 255, 255)));
    const int side = GetIntVariable("Marker Display Side", -1, -1, nullptr, nullptr);
    dialog.m_noMarkerSide = side == -1;
    dialog.m_markersRight = side > 0 ? 1 : 0;
    const int result = dialog.DoModal();
    // The variables are written on OK alone, so cancelling leaves colours and side as they were.
    if (result == IDOK) {
        SetVariable("Distance Marker color", dialog.m_distanceMarkPicker.GetBkColour());
        SetVariable("Focus Marker Color", dialog.m_focusMarkerPicker.GetBkColour());
        SetVariable("Marker Display Side", dialog.m_markersRight);
    }
    return result;
}

// Spreads the markers evenly around depth. With depth 30000 and span 5000, a count of 3 gives
// 25000, 30000 and 35000, while a count of 2 has no marker on the depth itself and gives 27500 and
// 32500. A count below 1 gives an empty list, so callers must not take front() of it unchecked.
std::vector<int> CZoneFocus::GetFocusDistances(int count, int depth, int span)
{
    std::vector<int> points;
    if (count < 1)
        return points;
    int point = count % 2 ? depth - span * ((count - 1) / 2) : depth - span / 2 - span * (count / 2 - 1);
    for (int i = 0; i < count; ++i, point += span)
        points.push_back(point);
    return points;
}

void CZoneFocus::DepthRange(int& low, int& high) const
{
    low = 0;
    high = m_imageDepth;
    // Under HD zoom the image shows just a slice of the depth. The top and bottom of m_bImageRect
    // are sample numbers, and multiplying by the sample size turns them into microns.
    if (m_HDZoomActive) {
        const double size = sysutil::GetSampleSize(m_bSamplingFreq, m_soundVelocity);
        low = static_cast<int>(m_bImageRect.top * size);
        high = static_cast<int>(m_bImageRect.bottom * size);
    }
}

// Tries to fit the markers between the limits of DepthRange, first by moving the whole set and, if
// it is too long for that, by dropping one marker at a time. count and depth are changed in place,
// so callers that only want a test pass copies. The result is false as soon as any correction was
// needed, even if the corrected set fits. A count below 1 is left alone and counts as fitting.
bool CZoneFocus::CheckFocusMarkers(bool commit, int& count, int& depth, int span)
{
    int low = 0;
    int high = 0;
    DepthRange(low, high);
    bool fitted = true;
    while (count >= 1) {
        const int first = GetFocusDistances(count, depth, span).front();
        const int last = first + span * (count - 1);
        if (first >= low && last <= high)
            break;
        fitted = false;
        if (first < low) {
            // With a range of 0 to 8000, depth 4000, span 5000 and three markers, the set runs
            // from -1000 to 9000. Moving it by 1000 would end at 10000, so a marker is dropped,
            // and the remaining two at 1500 and 6500 fit.
            const int shortfall = low - first;
            if (last + shortfall <= high)
                depth += shortfall;
            else if (count > 1)
                --count;
            else
                break; // an empty range: nothing fits
        } else {
            // With a range of 0 to 40000, three markers from 33000 to 43000 are 3000 too deep. The
            // set can move up to 30000 without passing the lower limit, so depth goes from 38000
            // to 35000 and the next pass ends the loop.
            const int excess = last - high;
            if (first - excess >= low)
                depth -= excess;
            else if (count > 1)
                --count;
            else
                break;
        }
    }
    // Nothing is written when the set already fitted, so a refit without effect causes no variable
    // change.
    if (commit && !fitted) {
        m_focusDepth = depth;
        WriteFocusSet("Focus Depth", depth, "Focus Count", count);
    }
    return fitted;
}

void CZoneFocus::WriteFocusSet(const char* first, int firstValue, const char* second, int secondValue)
{
    // Both values go into one change set and are handed over together, not as two separate updates
    // that would pair a new value with an old one.
    auto changed = std::make_unique<VariableChangeSet>();
    UpdateVariable(first, firstValue, changed.get());
    UpdateVariable(second, secondValue, changed.get());
    UpdateVarMultiple(std::move(changed), CurrentMode() == kMode4D);
}

// With focus blending on and more than one marker, the span must be at least the blend length in
// samples: 128 samples of 19 microns need 2432, so 2000 is refused and 5000 passes. It relies on
// m_focusCount and m_focusBlendLength, which UpdateZone must therefore read before it calls
// UpdateFocusSpan.
bool CZoneFocus::CheckFocusSpan(int span)
{
    if (m_focusCount <= 1 || m_focusBlendLength == -1)
        return true;
    const int sampleSize = static_cast<int>(sysutil::GetSampleSize(m_bSamplingFreq, m_soundVelocity));
    if (span >= sampleSize * m_focusBlendLength)
        return true;
    kvzLogger::kvzLogHelper("src/Zones/ZoneFocus", "CZoneFocus::CheckFocusSpan", __LINE__, kvzLogger::LOG_WARN, 0)(
        L"Focus Blending is ON.  Cannot decrease the focus span to a smaller size.");
    return false;
}

void CZoneFocus::FocusDepth(bool deeper)
{
    if (m_frozen)
        return;
    // The Pre calls give the value a step would lead to without taking it; -1 is treated as no
    // step possible. The real step follows only if the markers fit at that value, so a step past
    // the edge is refused, not corrected.
    const int next = deeper ? PreIncrement("Focus Depth", false) : PreDecrement("Focus Depth", false);
    int count = GetIntVariable("Focus Count", 1, 1, nullptr, nullptr);
    int depth = next;
    const int span = GetIntVariable("Focus Span", 5000, 5000, nullptr, nullptr);
    if (next != -1 && CheckFocusMarkers(false, count, depth, span)) {
        if (deeper)
            Increment("Focus Depth", false, nullptr);
        else
            Decrement("Focus Depth", false, nullptr);
    }
    if (GetSafeHwnd())
        RedrawWindow();
}

void CZoneFocus::FocusSpan(bool wider)
{
    if (m_frozen)
        return;
    const int next = wider ? PreIncrement("Focus Span", false) : PreDecrement("Focus Span", false);
    int count = GetIntVariable("Focus Count", 1, 1, nullptr, nullptr);
    int depth = GetIntVariable("Focus Depth", 30000, 30000, nullptr, nullptr);
    // A wider span can push the outer markers off the image and a narrower one can fall below the
    // blend limit, hence both tests on the value to come.
    if (next != -1 && CheckFocusMarkers(false, count, depth, next) && CheckFocusSpan(next)) {
        if (wider)
            Increment("Focus Span", false, nullptr);
        else
            Decrement("Focus Span", false, nullptr);
    }
    if (GetSafeHwnd())
        RedrawWindow();
}

// Steps the requested count until the adjusted count changes, so that one press has a visible
// effect. If a count of 3 still gives an adjusted 2, a step up from 2 goes on to 4. The accepted
// values gather in one change set, which is handed over after the loop.
void CZoneFocus::FocusMarker(bool more)
{
    if (m_frozen || !m_assignedVariables)
        return;
    CVariable<int>* variable = m_assignedVariables->WriteInt("Focus Count");
    if (!variable)
        return;
    const int depth = GetIntVariable("Focus Depth", 30000, 30000, nullptr, nullptr);
    const int span = GetIntVariable("Focus Span", 5000, 5000, nullptr, nullptr);
    const int adjusted = GetIntVariable("Focus Count Adjusted", 1, 1, nullptr, nullptr);
    auto changed = std::make_unique<VariableChangeSet>();
    // Counts that the equations map to the same adjusted count are passed over.
    while (true) {
        const int next = more ? variable->TestIncrement(false) : variable->TestDecrement(false);
        // An unchanged value means the end of the variable's range; without this exit the loop
        // would go on for ever.
        if (next == variable->GetValue())
            break;
        int count = next;
        // A copy, because the check may move the depth and that move is not wanted here.
        int checkedDepth = depth;
        if (!CheckFocusMarkers(false, count, checkedDepth, span))
            break;
        if (!variable->SetValue(next, *changed))
            break;
        if (GetIntVariable("Focus Count Adjusted", 1, 1, nullptr, nullptr) != adjusted)
            break;
    }
    m_focusCount = GetIntVariable("Focus Count Adjusted", 1, 1, nullptr, nullptr);
    UpdateVarMultiple(std::move(changed), false);
    if (GetSafeHwnd())
        RedrawWindow();
}

// Keeps the focus at the same relative place when the image depth changes: depth 30000 in an image
// of 80000 is a ratio of 0.375 and becomes 45000 in an image of 120000. It does nothing while a
// colour image is present or the setting is off.
void CZoneFocus::FocusOrigin()
{
    if (!m_adjustFocusPosition || !m_colorImageRect.IsRectEmpty())
        return;
    m_focusDepth = sysutil::round(m_imageDepth * m_focusDepthRatio);
    m_focusSpan = sysutil::round(m_imageDepth * m_focusSpanRatio);
    WriteFocusSet("Focus Depth", m_focusDepth, "Focus Span", m_focusSpan);
}

void CZoneFocus::SizeImage()
{
    int count = GetIntVariable("Focus Count", 1, 1, nullptr, nullptr);
    int depth = m_focusDepth;
    // Here the check may write: the corrected depth and count go to the variables. The locals
    // exist because it takes both by reference.
    CheckFocusMarkers(true, count, depth, GetIntVariable("Focus Span", 5000, 5000, nullptr, nullptr));
}

void CZoneFocus::CheckDeviationAngle()
{
    if (!m_probe)
        return;
    // A wider sector leaves less room for steering, and a full one leaves none. With a maximum of
    // 45000, an extension angle of 60000 and a sector of 50, the limit is 45000 - 15000 = 30000.
    const int limit =
        m_sectorSize >= 100 ? 0 : m_probe->m_maxSteerAngle - m_probeExtensionAngle * m_sectorSize / 200;
    // Raising a negative limit to 0 keeps the lower bound from exceeding the upper one, for which
    // std::clamp is undefined.
    m_bDeviationAngle = std::clamp(m_bDeviationAngle, -std::max(0, limit), std::max(0, limit));
    // In colour mode UpdateDeviation takes its angle from m_colorDeviationAngle, so the limited
    // value has to be copied there first.
    if (CurrentMode() == kModeColor)
        m_colorDeviationAngle = m_bDeviationAngle;
}

void CZoneFocus::UpdateDeviation()
{
    const int angle = CurrentMode() == kModeColor ? m_colorDeviationAngle : m_bDeviationAngle;
    auto changed = std::make_unique<VariableChangeSet>();
    UpdateVariable("B deviation angle", angle, changed.get());
    UpdateVariable("Color deviation angle", angle, changed.get());
    UpdateVarMultiple(std::move(changed), false);
}

void CZoneFocus::ShowSectorLines()
{
    m_showSectorLines = true;
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneFocus::UpdateHDZoomEnable()
{
    // HD zoom is offered in plain B mode without steering, so this has to run again whenever
    // m_Steering changes.
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(3), L"HDZoom"),
                        CurrentMode() == kModeB && !m_Steering ? 1 : 0);
}

void CZoneFocus::UpdateZoomText()
{
    // The signals below carry the fixed name "Focus" and not m_info.name, so a zone that is not
    // live stays silent.
    if (!ZoneLive())
        return;
    const int zoom = GetIntVariable("User Zoom", 100, 100, nullptr, nullptr);
    ActionState::Signal(ActionStateInfo(L"Focus", ActionStateType(1), L"zoom"), zoom > 100 ? 1 : 0);
    ActionState::Signal(ActionStateInfo(L"Focus", ActionStateType(0), L"User Zoom"), GetStr("zone.focus.zoom").str(),
                        platform::wformat(L"%d%%", zoom));
}

void CZoneFocus::UpdateFocusSpan()
{
    if (m_focusCount < 1)
        return;
    int span = GetIntVariable("Focus Span", 5000, 5000, nullptr, nullptr);
    // A span of 0 would put several markers at one depth, so the default is used, or 5000 if that
    // is not positive either.
    if (m_focusCount > 1 && span == 0) {
        span = GetIntVariable("Default Focus Span", 5000, 5000, nullptr, nullptr);
        if (span < 1)
            span = 5000;
        UpdateVariable("Focus Span", span, nullptr);
    }
    // Raises the span in steps of 1 mm until blending allows it: with a minimum of 2432, 1000
    // becomes 3000. Each refused value also logs a warning in CheckFocusSpan.
    while (!CheckFocusSpan(span))
        span += 1000;
    UpdateVariable("Focus Span", span, nullptr);
    m_focusSpan = GetIntVariable("Focus Span Adjusted", 5000, 5000, nullptr, nullptr);
}

void CZoneFocus::ZoomChanged(int previousZoom)
{
    UpdateZoomText();
    if (m_measurements) {
        m_measurements->FinalizeActiveMeasurement();
        m_measurements->ClearTools(false);
    }
    if (m_userZoom <= 100) {
        m_zoomOffset = UPoint(0, 0);
    } else if (previousZoom > 0) {
        // The offset grows with the zoom so the view stays on the same spot: an offset of 40 at
        // 200 percent becomes 60 at 300. Multiplying before dividing keeps the whole-number result
        // from losing the ratio.
        m_zoomOffset = UPoint(m_zoomOffset.x * m_userZoom / previousZoom, m_zoomOffset.y * m_userZoom / previousZoom);
    }
    UpdateVariable("User Zoom Offset", m_zoomOffset, nullptr);
}

void CZoneFocus::UpdateZone(bool force)
{
    // The old values must be saved before the base class runs, since sampling frequency and image
    // rectangle are not read again in this method.
    const int previousDepth = m_imageDepth;
    const int previousSector = m_sectorSize;
    const int previousZoom = m_userZoom;
    const UPoint previousOffset = m_zoomOffset;
    const int previousFrequency = m_bSamplingFreq;
    const CRect previousImage = m_bImageRect;
    ReadProfile();
    CZoneOnDisplay::UpdateZone(force);
    if (force) {
        m_Steering = GetIntVariable("B deviation angle", 0, 0, nullptr, nullptr) != 0;
        UpdateHDZoomEnable();
        UpdateZoomText();
        m_distanceMarkerColor = GetColorVariable("Distance Marker color", RGB(255, 255, 255));
    }
    m_markerSide = GetIntVariable("Marker Display Side", 0, 0, nullptr, nullptr);
    // The base placed the band before the side was read.
    UpdateMarkerBand();
    m_focusDepth = GetIntVariable("Focus Depth", 30000, 30000, nullptr, nullptr);
    m_focusCount = GetIntVariable("Focus Count Adjusted", 1, 1, nullptr, nullptr);
    m_accumulator = GetIntVariable("Accumulator (B)", -1, -1, nullptr, nullptr);
    m_focusBlendLength = GetIntVariable("Focus Blend Length", -1, -1, nullptr, nullptr);
    m_pulseIndexA = GetIntVariable("Pulse Index A(B)", -1, -1, nullptr, nullptr);
    m_pulseIndexB = GetIntVariable("Pulse Index B(B)", -1, -1, nullptr, nullptr);
    m_focusCountInB = GetIntVariable("Focus Count In B mode", -1, -1, nullptr, nullptr);
    m_drawDepth = GetBoolVariable("Draw Depth", false, false, nullptr);
    m_brilvoSide = GetIntVariable("Brilvo Side", -1, -1, nullptr, nullptr);
    m_compBrilvo = GetStringVariable("Compound Level", L"") == L"Comp Brilvo";
    // Needs the count and the blend length read just above, and sets m_focusSpan, from which the
    // ratio below is taken.
    UpdateFocusSpan();
    const int editable = !m_frozen && m_focusCount >= 1 ? 1 : 0;
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(3), L"Focus Span"), editable);
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(3), L"Focus Depth"), editable);

    m_imageDepth = GetIntVariable("Depth Adjusted", 0, 0, nullptr, nullptr);
    m_sectorSize = GetIntVariable("Sector Size", 100, 100, nullptr, nullptr);
    m_flip = GetIntVariable("Image Flip", 0, 0, nullptr, nullptr);
    if (ZoneLive()) {
        ActionState::Signal(ActionStateInfo(L"Focus", ActionStateType(1), L"invert"), (m_flip & 2) ? 1 : 0);
        ActionState::Signal(ActionStateInfo(L"Focus", ActionStateType(1), L"reverse"), (m_flip & 1) ? 1 : 0);
    }
    m_roi = GetCRectVariable("ROI", CRect());
    m_userZoom = GetIntVariable("User Zoom", 100, 100, nullptr, nullptr);
    m_zoomOffset = GetPointVariable("User Zoom Offset", UPoint(0, 0));
    // A depth of 0 gives no ratio; they are taken once the image has one.
    if (m_focusSpanRatio == 0.0 && m_imageDepth > 0) {
        m_focusSpanRatio = static_cast<double>(m_focusSpan) / m_imageDepth;
        m_focusDepthRatio = static_cast<double>(m_focusDepth) / m_imageDepth;
    }
    // A previous value of -1 counts as not yet read, so the first reading is not taken for a
    // change. The sector, zoom and offset tests below use the same mark.
    const bool known = previousDepth != -1;
    bool resized = false;
    if (known && m_imageDepth != previousDepth) {
        // Has to come before SizeImage, which then fits the rescaled depth into the new image.
        FocusOrigin();
        resized = true;
    }
    if (previousSector != -1 && m_sectorSize != previousSector && ZoneLive() && IsPhasedArray()) {
        CheckDeviationAngle();
        UpdateDeviation();
        if (m_sectorSize >= 100 && IsLocked())
            ReleaseMouse();
    }
    const bool zoomChanged = previousZoom != -1 && m_userZoom != previousZoom;
    if (zoomChanged) {
        ZoomChanged(previousZoom);
        resized = true;
    }
    if (previousOffset.x != -1 && (previousOffset.x != m_zoomOffset.x || previousOffset.y != m_zoomOffset.y))
        resized = true;
    if (known && previousFrequency != m_bSamplingFreq)
        resized = true;
    const bool imageMoved = !previousImage.IsRectEmpty() && !(URect(previousImage) == URect(m_bImageRect));
    // Runs once after all the comparisons, however many of them found a change, and is skipped on
    // a forced update.
    if ((imageMoved || resized) && !force && ZoneLive())
        SizeImage();
    if (zoomChanged) {
        const int mode = CurrentMode();
        const bool bModes = mode == kModeB || mode == kModeDualB || mode == kModeQuadB || mode == kModeCompound ||
                            mode == kModeDualCompound;
        // Zooming in locks the mouse to the zone in the B modes; going back to 100 or less frees
        // it if m_lockMode is 0.
        if (m_userZoom > 100 && bModes)
            LockMouse(nullptr);
        else if (m_userZoom <= 100 && m_lockMode == 0 && IsLocked())
            ReleaseMouse();
    }
    if (GetSafeHwnd())
        RedrawWindow();
    // A zone that is no longer live must not keep the mouse, so the system goes back to the
    // imaging user mode and the lock is given up.
    if (!ZoneLive() && IsLocked()) {
        if (m_systemvariables)
            m_systemvariables->EnterUserModeImaging();
        ReleaseMouse();
    }
    // Placed after FocusOrigin and SizeImage, both of which can still change m_focusDepth.
    FollowFocus();
    const int mode = CurrentMode();
    m_verticalLineAvailable = (mode == kModeB || mode == kModeCompound) && m_probe && m_probe->supportsVerticalLine();
    if (force) {
        ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(3), L"Vertical Line"),
                            m_verticalLineAvailable ? 1 : 0);
        ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(1), L"Vertical Line"),
                            m_drawVerticalLine ? 1 : 0);
    }
    PublishTexts();
}

void CZoneFocus::FollowFocus()
{
    // Works only with the setting on. The casts give null when the zone is absent or of another
    // type, and then nothing moves.
    if (!sysutil::GetProfileIntW(kFocusSettings, L"FocusDrivenColorBoxGate", 0) || !m_pZones)
        return;
    const int mode = CurrentMode();
    if (mode == kModeColor || mode == kModeTriplex || mode == kModeColorM) {
        if (auto* box = dynamic_cast<CZoneColorBox*>(m_pZones->FindType(ZONE_COLOR_BOX)))
            box->CenterAtDepth(m_focusDepth);
    } else if (mode == kModePulsedWave || mode == kModeVectorDoppler) {
        if (auto* gate = dynamic_cast<CZoneSampleVolume*>(m_pZones->FindType(ZONE_SAMPLE_VOLUME_DOPPLER)))
            gate->UpdatePositions(m_focusDepth);
    }
}

void CZoneFocus::PublishTexts()
{
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(0), L"Focus Count"),
                        GetStr("zone.focus.focuscount").str(), m_focusCount);
    // 10000 microns are a centimetre, so 35000 reads as 3.5cm.
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(0), L"Focus Depth"),
                        GetStr("zone.focus.focusdepth").str(), platform::wformat(L"%.1fcm", m_focusDepth / 10000.0));
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(0), L"Focus Span"),
                        GetStr("zone.focus.focusspan").str(), platform::wformat(L"%.1fcm", m_focusSpan / 10000.0));
    const int angle = GetIntVariable("B deviation angle", 0, 0, nullptr, nullptr);
    const CValue degrees(angle / 1000.0, CValue::UNIT_DEG);
    // Whole degrees are shown without a decimal and others with one: 5000 gives 5, 7500 gives 7.5.
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(0), L"B deviation angle"),
                        GetStr("zone.focus.steer").str(), degrees.format(angle % 1000 != 0 ? 1 : 0, true));
}

void CZoneFocus::StepDeviation(bool up, long value)
{
    if (IsPhasedArray()) {
        // Phased arrays step by 5 degrees from the member and are then limited by the sector;
        // other probes below leave step and range to the variable.
        m_bDeviationAngle += up ? 5000 : -5000;
        CheckDeviationAngle();
        UpdateDeviation();
        return;
    }
    if (up)
        Increment("B deviation angle", value != 0, nullptr);
    else
        Decrement("B deviation angle", value != 0, nullptr);
    const bool steering = GetIntVariable("B deviation angle", 0, 0, nullptr, nullptr) != 0;
    // HD zoom availability changes only when the angle reaches or leaves 0, so other steps send no
    // signal.
    if (steering != m_Steering) {
        m_Steering = steering;
        UpdateHDZoomEnable();
    }
}

void CZoneFocus::DoAction(int code, long value)
{
    if (!ZoneActivable() || !ZoneLive())
        return;
    const bool hd = m_HDZoomActive;
    // True while the zone is not frozen.
    const bool still = !m_frozen;
    switch (code) {
    case 0:
        // Chooses what codes 1 and 2 act on: 0 is depth, 1 the marker count, 2 the span.
        m_focalFunction = (m_focalFunction + 1) % 3;
        break;
    case 1:
    case 2: {
        const bool inc = code == 1;
        // The sense is reversed for depth: code 1 moves the focus up, towards smaller depths. No
        // freeze test is needed here because the three methods make their own.
        if (m_focalFunction == 0)
            FocusDepth(!inc);
        else if (m_focalFunction == 1 && !hd)
            FocusMarker(inc);
        else if (m_focalFunction == 2)
            FocusSpan(inc);
        break;
    }
    case 3:
    case 4:
        if (still)
            FocusDepth(code == 4);
        break;
    case 5:
    case 6:
        if (still)
            FocusMarker(code == 5);
        break;
    case 7:
    case 8:
        if (still)
            FocusSpan(code == 7);
        break;
    case 9:
    case 10:
    case 11:
    case 12: {
        if (!still || hd)
            break;
        const char* id = code <= 10 ? "Depth User" : "Sector Size";
        // Odd codes step up and even ones down: 9 and 10 for the depth, 11 and 12 for the sector.
        if (code % 2)
            Increment(id, false, nullptr);
        else
            Decrement(id, false, nullptr);
        break;
    }
    case 13:
    case 14:
        if (still && !hd)
            StepDeviation(code == 13, value);
        break;
    case 15:
    case 16:
        if (!hd) {
            // Bit 1 is what UpdateZone signals as reverse and bit 2 as invert; the exclusive or
            // toggles one and leaves the other alone.
            m_flip ^= code == 15 ? 1 : 2;
            UpdateVariable("Image Flip", m_flip, nullptr);
        }
        break;
    case 18:
        Increment("User Zoom", false, nullptr);
        break;
    case 19:
        Decrement("User Zoom", false, nullptr);
        break;
    case 20: {
        // Zoom and offset are reset in one change set, so no update sees 100 percent with an old
        // offset.
        auto changed = std::make_unique<VariableChangeSet>();
        UpdateVariable("User Zoom", 100, changed.get());
        UpdateVariable("User Zoom Offset", UPoint(0, 0), changed.get());
        UpdateVarMultiple(std::move(changed), false);
        break;
    }
    case 21:
        m_drawVerticalLine = !m_drawVerticalLine;
        // Stored at once so that the constructor finds the same choice next time.
        sysutil::WriteProfileInt(kFocusDisplay, L"DrawImageVerticalLine", m_drawVerticalLine ? 1 : 0);
        if (GetSafeHwnd())
            RedrawWindow();
        ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(1), L"Vertical Line"),
                            m_drawVerticalLine ? 1 : 0);
        break;
    default:
        break;
    }
}
