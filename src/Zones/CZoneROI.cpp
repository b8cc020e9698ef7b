/*
 * Keeps one box, held in elements across and samples down, inside the B image and writes the
 * values derived from it back to variables. UpdateZone re-reads the variables, settles the box's
 * kind, then trims, clamps and publishes the box. Mouse and precision moves both go through
 * MoveRoi, which clamps with the same routine, publishes and restarts a one-shot timer that later
 * moves the focus. DoAction opens and closes the 3-D box and HD zoom. The kind is shared state: it
 * decides which user mode admits input, how the height is trimmed and which variables are written.
 */
#include "Zones/CZoneROI.h"

#include "Presets/CSystemVariableCollection.h"
#include "actions/ActionState.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "platform/gui/CursorPosition.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"
#include "variables/CAssignedVariableCollection.h"

#include <algorithm>

namespace {

constexpr EVarAccess kRoiReadWrite = static_cast<EVarAccess>(-1);
constexpr ActionStateType kRoiCheck = ActionStateType(1);
constexpr ActionStateType kRoiEnable = ActionStateType(3);
constexpr int kRoiMaxHDLineDensity = 512;

// The upper bound is tested last, so it wins when the range is inverted: 5 with low 10 and high 8
// becomes 10, then 8.
int roiClampInto(int value, int low, int high)
{
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    return value;
}

void signal4D(int state)
{
    ActionState::Signal(ActionStateInfo(L"Modes", kRoiCheck, L"4D"), state);
}

} // namespace

CZoneROI::CZoneROI(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    // Read once per zone, so a changed setting reaches only zones constructed afterwards.
    m_fixedRoi = sysutil::GetProfileIntW(L"Settings", L"FixedROI", 0) != 0;
    MouseCapture::Register(this);
}

CZoneROI::~CZoneROI()
{
    if (m_timer && GetSafeHwnd())
        KillTimer(m_timer);
    // Pairs with the Register call in the constructor, which was handed this object's pointer.
    MouseCapture::Forget(this);
    PrecisionMouse::ClearPosition();
}

void CZoneROI::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "HD Line Density", VARTYPE_INTEGER, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "HD Image Rectangle", VARTYPE_RECTANGLE, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "ROI", VARTYPE_RECTANGLE, kRoiReadWrite);
    VariableUtility::AddAssignment(list, "ROI Pixels", VARTYPE_RECTANGLE, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "Steps/Frame(4D)", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Image Flip", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Focus Depth", VARTYPE_INTEGER, kRoiReadWrite);
    VariableUtility::AddAssignment(list, "Focus Count", VARTYPE_INTEGER, kRoiReadWrite);
    VariableUtility::AddAssignment(list, "B Depth", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "4D Depth", VARTYPE_INTEGER, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "4D Cut Angle", VARTYPE_INTEGER, kRoiReadWrite);
    VariableUtility::AddAssignment(list, "ROI Raw Offsets", VARTYPE_RECTANGLE, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "Use 4D Cut Line", VARTYPE_BOOLEAN, kRoiReadWrite);
    VariableUtility::AddAssignment(list, "User Zoom", VARTYPE_INTEGER, ACCESS_WRITE);
}

// The edge placed first is the one that holds, and the other gives way to keep the minimum size.
// With b from 0 to 128, w 16 and a box from 120 to 126, the normal order moves left to 112 and
// right to 128. Dragging a left corner without the mouse fixes right at 126 first and pushes left
// back to 110, so the opposite corner stays where it was.
void CZoneROI::ClampRoi(CRect& roi, const CRect& b, int w, int h, int handle, int kind)
{
    const bool direct = MouseCapture::GetInput() != eInputMouse;
    const bool leftCorner = direct && (handle == 1 || handle == 3);
    const bool topCorner = direct && (handle == 1 || handle == 2);
    if (leftCorner) {
        roi.right = roiClampInto(roi.right, b.left + w, b.right);
        roi.left = roiClampInto(roi.left, b.left, roi.right - w);
    } else {
        roi.left = roiClampInto(roi.left, b.left, b.right - w);
        roi.right = roiClampInto(roi.right, roi.left + w, b.right);
    }
    if (topCorner) {
        roi.bottom = roiClampInto(roi.bottom, b.top + h, b.bottom);
        roi.top = roiClampInto(roi.top, b.top, roi.bottom - h);
    } else {
        roi.top = roiClampInto(roi.top, b.top, b.bottom - h);
        roi.bottom = roiClampInto(roi.bottom, roi.top + h, b.bottom);
    }
    if (kind == kElasto)
        return;
    // The remainder comes off the edge being dragged: a height of 103 loses 3 samples, from the
    // top for a top corner and from the bottom otherwise.
    const int r = (roi.bottom - roi.top) % 4;
    if (topCorner)
        roi.top += r;
    else
        roi.bottom -= r;
}

// Both edges move inward. A box from 101 to 210 gets top 104, which leaves a height of 106, and
// the bottom then drops 2 to 208. The top has to be settled first because the height is measured
// from it.
CRect CZoneROI::HDImageRect(const CRect& roi)
{
    CRect hd = roi;
    const int above = hd.top % 4;
    // The remainder of a negative top is negative in C++: -5 gives -1 and becomes -4, so rounding
    // goes toward larger values on both sides of zero.
    if (above != 0)
        hd.top += above > 0 ? 4 - above : -above;
    hd.bottom -= (hd.bottom - hd.top) % 4;
    return hd;
}

bool CZoneROI::UserModeAllows() const
{
    // Without system variables there is no mode to consult, so input is allowed.
    if (!m_systemvariables)
        return true;
    return m_kind == kRoi3D ? m_systemvariables->IsUserMode3DROIPlacement() : m_systemvariables->IsUserModeImaging();
}

void CZoneROI::SignalHDZoom() const
{
    ActionState::Signal(ActionStateInfo(L"Orvena", kRoiCheck, L"Update"), m_HDZoomActive ? 1 : 0);
    ActionState::Signal(ActionStateInfo(L"ROI", kRoiCheck, L"HDZoom"), m_HDZoomActive ? 1 : 0);
    // Carries the inverse of the two signals above, so the enable state drops while the check
    // state is set.
    ActionState::Signal(ActionStateInfo(L"ROI", kRoiEnable, L"HDZoom"), m_HDZoomActive ? 0 : 1);
}

// Narrows the box from the right until its width in 4-D lines divides evenly by the steps per
// frame. The first pass only measures, and each later pass removes at least one element, so the
// loop ends at an even count or at the minimum width.
void CZoneROI::TrimToSteps()
{
    // Both values are used as divisors in the loop.
    if (m_lineDensity4D == 0 || m_stepsPerFrame == 0)
        return;
    const int elements = ElementCount();
    const CRect before = m_roi;
    int r = 0;
    for (;;) {
        if (r > 0) {
            // A remainder worth less than an element still takes one away,
            // and the box never goes below its minimum width.
            if (m_roi.Width() <= std::max(m_minWidth, 1))
                break;
            // With 128 elements, a density of 256 and a remainder of 3, 128 * 3 / 256 truncates to
            // 1 element. A remainder of 1 truncates to 0 and is raised to 1, without which the
            // loop would never advance.
            m_roi.right -= std::max(1, elements * r / m_lineDensity4D);
        }
        URect lines;
        sysutil::ConvertRect(URect(m_roi), m_lineDensity4D, elements, lines);
        r = lines.Width(true) % m_stepsPerFrame;
        if (r <= 0)
            break;
    }
    if (m_roi != before)
        SetCRectVariable("ROI", m_roi);
}

void CZoneROI::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    const int mode = CurrentMode();
    // Zoom that is already on in mode 0 forces both the flag and the kind, so later actions treat
    // the zone as zoomed even if ToggleHDZoom did not run first.
    if (m_hdZoomOn && mode == 0) {
        m_HDZoomActive = true;
        m_kind = kHDZoom;
        SignalHDZoom();
    } else if (mode == 16 || mode == 18) {
        m_kind = kElasto;
    } else if (m_kind == kElasto) {
        // Only the elastography kind falls back here; an HD zoom box keeps its kind through the
        // update.
        m_kind = kRoi3D;
    }
    m_cutAngle = GetIntVariable("4D Cut Angle", 0, 0, nullptr, nullptr);
    m_roi = GetCRectVariable("ROI", CRect());
    m_cutLineOn = GetBoolVariable("Use 4D Cut Line", false, false, nullptr);
    ActionState::Signal(ActionStateInfo(L"ROI", kRoiCheck, L"Cut Line"), m_cutLineOn ? 1 : 0);
    m_stepsPerFrame = GetIntVariable("Steps/Frame(4D)", 1, 1, nullptr, nullptr);
    m_flip = GetIntVariable("Image Flip", 0, 0, nullptr, nullptr);
    if (m_probe) {
        // An eighth of the probe's elements, so 128 elements give 16. Capping both minimums at the
        // image size keeps the ranges in ClampRoi from inverting.
        m_minWidth = std::min(m_probe->m_numberOfElements / 8, m_bImageRect.Width());
        const double sample = sysutil::GetSampleSize(m_bSamplingFreq, m_soundVelocity);
        // A sample size of zero or less would spoil the division, so the previous minimum height
        // is kept instead.
        if (sample > 0.0)
            m_minHeight = std::min(sysutil::round(m_microns.y * 50 / sample), m_bImageRect.Height());
    }
    m_lineDensity4D = GetIntVariable("4D line density", 0, 0, nullptr, nullptr);
    // Needs the minimum width and 4-D density set above. The clamp follows, because trimming looks
    // only at the width and not at the image's edges.
    TrimToSteps();
    // Handle 4 is neither a left nor a top corner, so the left and top edges are placed first
    // whatever the input device.
    ClampRoi(m_roi, m_bImageRect, m_minWidth, m_minHeight, 4, m_kind);
    ConvertRectToLines(m_roi, m_bLineDensity, m_roiLines);
    UpdateCRectVariable("ROI", m_roi, nullptr);
    if (m_kind == kElasto)
        return;
    SetCRectVariable("ROI Pixels", RoiPixels());
    SetVariable("4D Depth", Depth4D());
}

// Top and bottom are taken on the box's middle column, and the top is then moved 10 pixels down.
// With no probe, an empty rectangle carrying the same 10 is returned.
CRect CZoneROI::RoiPixels() const
{
    if (!m_probe)
        return CRect(0, 10, 0, 0);
    const int midX = (m_roi.left + m_roi.right) / 2;
    const int midY = (m_roi.top + m_roi.bottom) / 2;
    auto at = [&](int x, int y) { return PixelOf(x, y, m_bSamplingFreq, m_bDeviationAngle, m_flip); };
    CRect pixels;
    pixels.top = at(midX, m_roi.top).y;
    pixels.bottom = at(midX, m_roi.bottom).y;
    // The sides of a convex image spread with depth, so their x is read at half height; other
    // probes use the bottom corners.
    if (m_probe->isConvexArray()) {
        pixels.left = at(m_roi.left, midY).x;
        pixels.right = at(m_roi.right, midY).x;
    } else {
        pixels.left = at(m_roi.left, m_roi.bottom).x;
        pixels.right = at(m_roi.right, m_roi.bottom).x;
    }
    pixels.top += 10;
    return pixels;
}

// The depth of the box's bottom edge, but no less than the lowest B Depth allowed: a limit of 20
// raises a bottom at 15000 microns to 20000. If the variable or its range is unavailable the limit
// is 0.
int CZoneROI::Depth4D() const
{
    int smallest = 0;
    if (m_assignedVariables) {
        int low = 0;
        int high = 0;
        if (const CVariable<int>* depth = m_assignedVariables->ReadInt("B Depth"))
            if (depth->GetRangeMinMax(low, high))
                smallest = low;
    }
    return std::max(sysutil::USSamplesToMicrons(m_roi.bottom, m_bSamplingFreq, m_soundVelocity), 1000 * smallest);
}

void CZoneROI::DoAction(int code, long)
{
    // Handled ahead of the ZoneActivable test, so the 3-D box can be closed even when the zone may
    // not be activated.
    if (code == 1) {
        if (m_kind != kRoi3D)
            return;
        const UPoint centre = PixelOf((m_roi.left + m_roi.right) / 2, (m_roi.top + m_roi.bottom) / 2,
                                      m_bSamplingFreq, m_bDeviationAngle, m_flip);
        POINT noted{centre.x, centre.y};
        if (GetSafeHwnd())
            ClientToScreen(&noted);
        HideZone();
        signal4D(0);
        PrecisionMouse::ClearPosition();
        if (IsLocked())
            ReleaseMouse();
        // Tested after the release above, so the cursor goes to the old box centre only if nothing
        // holds the lock any more.
        if (!MouseCapture::IsLocked() && MouseCapture::GetInput() == eInputMouse)
            platform::gui::setCursorPos(noted.x, noted.y);
        return;
    }
    if (!ZoneActivable())
        return;
    switch (code) {
    case 0:
        if (m_kind == kElasto)
            return;
        // Has to come first: leaving zoom hides the zone, releases the mouse and clears the 4D
        // signal, all of which the lines below set again.
        if (m_HDZoomActive)
            ToggleHDZoom();
        m_kind = kRoi3D;
        ShowZone();
        signal4D(1);
        LockMouse(nullptr);
        return;
    case 2:
        // Switches between moving (0) and resizing (1); any other handle returns to 0, and a fixed
        // box can only be moved.
        m_handle = m_fixedRoi ? 0 : (m_handle == 0 ? 1 : 0);
        return;
    case 3:
        Increment("4D Cut Angle", false, nullptr);
        return;
    case 4:
        Decrement("4D Cut Angle", false, nullptr);
        return;
    case 5:
        UpdateVariable("4D Cut Angle", 0, nullptr);
        return;
    case 6:
        UpdateVariable("Use 4D Cut Line", !m_cutLineOn, nullptr);
        return;
    case 7:
        ToggleHDZoom();
        return;
    case 8:
        SwitchHDZoom();
        return;
    default:
        return;
    }
}

void CZoneROI::ToggleHDZoom()
{
    if (m_kind == kElasto)
        return;
    signal4D(0);
    if (!m_HDZoomActive) {
        // Zoom runs with a single focus. A count of 3 is saved, lowered to 1 and written back on
        // leaving; a count of 1 causes no write either way.
        m_savedFocusCount = GetIntVariable("Focus Count", 1, 1, nullptr, nullptr);
        if (m_savedFocusCount > 1)
            UpdateVariable("Focus Count", 1, nullptr);
        m_HDZoomActive = true;
        m_kind = kHDZoom;
        ShowZone();
        LockMouse(nullptr);
    } else {
        // Must run while m_HDZoomActive is still true, since SwitchHDZoom returns at once
        // otherwise. It also shows the zone and locks the mouse, which the calls below undo.
        if (m_hdZoomOn)
            SwitchHDZoom();
        if (m_savedFocusCount > 1) {
            UpdateVariable("Focus Count", m_savedFocusCount, nullptr);
            m_savedFocusCount = 1;
        }
        m_HDZoomActive = false;
        HideZone();
        PrecisionMouse::ClearPosition();
        ReleaseMouse();
    }
    SignalHDZoom();
}

void CZoneROI::SwitchHDZoom()
{
    if (m_kind != kHDZoom || !m_HDZoomActive)
        return;
    // One set gathers the writes so that the rectangle, density and switch go out in a single
    // UpdateVarMultiple call, which takes ownership of it.
    auto changed = std::make_unique<VariableChangeSet>();
    if (m_hdZoomOn) {
        m_hdZoomOn = false;
        UpdateVariable("HD Zoom On", false, changed.get());
        UpdateVariable("User Zoom", 100, changed.get());
        UpdateVarMultiple(std::move(changed), true);
        ShowZone();
        LockMouse(nullptr);
        return;
    }
    m_hdZoomOn = true;
    UpdateVariable("HD Image Rectangle", URect(HDImageRect(m_roi)), changed.get());
    // One and a half times the B density, truncated and capped: 256 gives 384, while 400 would
    // give 600 and is held at 512.
    UpdateVariable("HD Line Density", std::min(static_cast<int>(m_bLineDensity * 1.5), kRoiMaxHDLineDensity),
                   changed.get());
    UpdateVariable("HD Zoom On", true, changed.get());
    UpdateVariable("User Zoom", 100, changed.get());
    UpdateVarMultiple(std::move(changed), true);
    // The box is hidden while the enlarged image shows, but m_HDZoomActive stays true so that the
    // next switch can bring it back.
    HideZone();
    PrecisionMouse::ClearPosition();
    ReleaseMouse();
}

bool CZoneROI::HitTest(CPoint point)
{
    return UserModeAllows() && CZone::HitTest(point);
}

void CZoneROI::MoveRoi(CPoint point, int handle)
{
    MoveRectHandle(handle, m_bSamplingFreq, m_bDeviationAngle, point, m_roi, m_minWidth, m_minHeight, m_flip);
    // Uses the handle that was dragged, so any correction falls on the moving corner for direct
    // input.
    ClampRoi(m_roi, m_bImageRect, m_minWidth, m_minHeight, handle, m_kind);
    ConvertRectToLines(m_roi, m_bLineDensity, m_roiLines);
    if (m_kind == kElasto) {
        UpdateCRectVariable("ROI", m_roi, nullptr);
        return;
    }
    PublishGeometry();
    if (!GetSafeHwnd())
        return;
    // Each move cancels the pending tick, so the focus is written once, 100 ms after the last
    // move, and not for every step of a drag.
    if (m_timer)
        KillTimer(m_timer);
    m_timer = SetTimer(kFocusTimer, 100);
}

void CZoneROI::PublishGeometry()
{
    const CRect roi = m_roi;
    SetCRectVariable("ROI", roi);
    SetCRectVariable("ROI Pixels", RoiPixels());
    SetVariable("4D Depth", Depth4D());
}

void CZoneROI::OnTimer(std::uintptr_t id)
{
    if (id != kFocusTimer) {
        CZoneOnDisplay::OnTimer(id);
        return;
    }
    // A tick queued before the timer was killed finds none pending.
    if (!m_timer)
        return;
    KillTimer(kFocusTimer);
    m_timer = 0;
    // -1 is also the fallback passed in, so it means there is no focus depth to move.
    if (GetIntVariable("Focus Depth", -1, -1, nullptr, nullptr) == -1)
        return;
    const int centre = (m_roi.bottom - m_roi.top) / 2 + m_roi.top;
    UpdateNearAsPossible("Focus Depth", sysutil::USSamplesToMicrons(centre, m_bSamplingFreq, m_soundVelocity),
                         nullptr);
}

void CZoneROI::MouseChangeVariableValue(CPoint point)
{
    if (ZoneActivated())
        MoveRoi(point, m_handle);
    m_lastHandle = m_handle;
    PrecisionMouse::UpdateHandler(this);
    if (GetSafeHwnd())
        Invalidate();
}

// Locking asks for the cursor to follow the handle; reading the precision point must not disturb
// it. Even when asked, the cursor moves only if the mouse is the input.
CPoint CZoneROI::HandlePoint(bool moveCursor)
{
    CPoint point;
    GetRectHandlePoint(m_handle, m_roi, m_bSamplingFreq, m_bDeviationAngle, point, m_minWidth, m_minHeight, m_flip);
    if (moveCursor && MouseCapture::GetInput() == eInputMouse)
        platform::gui::setCursorPos(point.x, point.y);
    return point;
}

bool CZoneROI::GetLockPosition(CPoint& point)
{
    point = HandlePoint(true);
    return true;
}

POINT CZoneROI::GetPrecisionPoint()
{
    return HandlePoint(false);
}

void CZoneROI::GetAutoPoints(std::vector<POINT>& points)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeAllows() || !CanLock() || !ZoneActivable())
        return;
    const bool direct = MouseCapture::GetInput() != eInputMouse;
    const int count = direct ? 5 : 2;
    for (int handle = 0; handle < count; ++handle) {
        CPoint point;
        GetRectHandlePoint(handle, m_roi, m_bSamplingFreq, m_bDeviationAngle, point, m_minWidth, m_minHeight,
                           m_flip);
        // No press comes near the move point, so a press takes the nearest corner.
        if (direct && handle == 0)
            point = CPoint(-m_clientRect.right, -m_clientRect.bottom);
        points.push_back(point);
    }
}

void CZoneROI::SetLock(int method)
{
    // Set before GetLockPosition, which places the cursor on the current handle; the returned
    // point itself is not needed.
    m_handle = method;
    CPoint point;
    GetLockPosition(point);
    m_tracking = true;
    m_selected = true;
}

void CZoneROI::OnReleaseMouse()
{
    CZoneOnDisplay::OnReleaseMouse();
    // The next lock starts as a move, and the redraw returns a dotted outline to solid.
    m_handle = 0;
    if (GetSafeHwnd())
        Invalidate();
}

bool CZoneROI::SetPrecisionPoint(POINT point)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeAllows() || !ZoneActivable() ||
        !IsRectHandleAvailable(m_handle))
        return false;
    // The point arrives in screen coordinates, while MoveRoi works in client ones.
    ScreenToClient(&point);
    MoveRoi(CPoint(point.x, point.y), m_handle);
    Invalidate();
    return true;
}
