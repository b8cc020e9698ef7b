/*
 * Shows the colour box over the image and lets the user move, resize and steer it.
 * m_colorImageRect is the working rectangle, in colour samples vertically, and ClampAndConvert
 * derives m_colorLinesRect from it for drawing, so a change to the first has to pass through
 * there. Handle 0 moves the box and the others drag its corners. Mouse and precision input change
 * the rectangle at once but write the variables when a short timer runs out, while commands write
 * them directly through CommitRect.
 */
#include "Zones/CZoneColorBox.h"

#include "Zones/CZoneCollection.h"
#include "Zones/CZoneFocus.h"
#include "actions/ActionState.h"
#include "commonui/CImgGeometry.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/CursorClip.h"
#include "platform/gui/CursorPosition.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"
#include "variables/CAssignedVariableCollection.h"

#include <algorithm>

namespace {

constexpr EVarAccess kColorBoxReadWrite = static_cast<EVarAccess>(-1);
constexpr int kColorBoxMinHeight = 24;
constexpr int kColorBoxSteerStep = 1000;

bool colorBoxSteeringMode(int mode)
{
    return mode == 2 || mode == 4 || mode == 14; // Color Doppler, Triplex, Triplex CW
}

bool colorBoxTriplex(int mode)
{
    return mode == 4 || mode == 14;
}

} // namespace

CZoneColorBox::CZoneColorBox(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    MouseCapture::Register(this);
}

CZoneColorBox::~CZoneColorBox()
{
    // The constructor registered this object, so it has to be taken out before its memory goes.
    MouseCapture::Forget(this);
    PrecisionMouse::ClearPosition();
}

void CZoneColorBox::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Color rect in pixels", VARTYPE_RECTANGLE, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "Focus Depth", VARTYPE_INTEGER, kColorBoxReadWrite);
    // The flip and the sector are requested for reading alone: the box follows them and does not
    // set them.
    VariableUtility::AddAssignment(list, "Image Flip", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Color Visible", VARTYPE_INTEGER, kColorBoxReadWrite);
    VariableUtility::AddAssignment(list, "Color Sector", VARTYPE_INTEGER, ACCESS_READ);
}

// Converts the vertical extent of the image from B samples to colour samples; left and right stay
// as they are. When a colour sample is four times as long as a B sample, a bottom of 400 becomes
// 100. If either sample size is not positive, the B values are kept.
CRect CZoneColorBox::GetImageBounds(const CRect& bImage, int bFrequency, int colorFrequency, int soundVelocity)
{
    CRect bounds = bImage;
    const double bSize = sysutil::GetSampleSize(bFrequency, soundVelocity);
    const double colorSize = sysutil::GetSampleSize(colorFrequency, soundVelocity);
    if (bSize > 0.0 && colorSize > 0.0) {
        bounds.top = static_cast<int>(bImage.top * bSize / colorSize);
        bounds.bottom = static_cast<int>(bImage.bottom * bSize / colorSize);
    }
    // The height is cut to a multiple of 4, so 103 becomes 100.
    while (bounds.Height() > 0 && bounds.Height() % 4 != 0)
        --bounds.bottom;
    return bounds;
}

// The order matters: the box is cut to the bounds, rounded, raised to its minimum size and shifted
// inside last, when its size is final. The result is false when the bounds are narrower than
// kMinWidth, in which case the box cannot fit.
bool CZoneColorBox::ClampColorRect(const CRect& bImage, CRect& box, int bFrequency, int colorFrequency,
                                   int soundVelocity, int handle)
{
    const CRect bounds = GetImageBounds(bImage, bFrequency, colorFrequency, soundVelocity);
    // Both 24 and the height of the bounds are multiples of 4, so raising the box to this minimum
    // later does not undo the rounding.
    const int minHeight = std::min(kColorBoxMinHeight, bounds.Height());
    const bool direct = MouseCapture::GetInput() != eInputMouse;
    // With direct input the dragged corner gives way and the opposite one stays where it is.
    // Handles 1 and 2 are at the top, 1 and 3 on the left. With the mouse the right and bottom
    // edges are adjusted.
    const bool topCorner = direct && (handle == 1 || handle == 2);
    const bool leftCorner = direct && (handle == 1 || handle == 3);
    if (box.Height() > bounds.Height())
        box.bottom = box.top + bounds.Height();
    if (box.Width() > bounds.Width())
        box.right = box.left + bounds.Width();
    // A box from 10 to 57 is 47 high and shrinks to 44: a top corner moves the top to 13,
    // otherwise the bottom moves to 54.
    while (box.Height() % 4 != 0) {
        if (topCorner)
            ++box.top;
        else
            --box.bottom;
    }
    if (box.Width() < kMinWidth) {
        if (leftCorner)
            box.left = box.right - kMinWidth;
        else
            box.right = box.left + kMinWidth;
    }
    if (box.Height() < minHeight) {
        if (topCorner)
            box.top = box.bottom - minHeight;
        else
            box.bottom = box.top + minHeight;
    }
    // One term pulls the box back from the far edge, the other pushes it in from the near one.
    // With bounds from 0 to 100, a box from 80 to 110 moves by -10.
    const int dx = std::min(0, bounds.right - box.right) + std::max(0, bounds.left - box.left);
    const int dy = std::min(0, bounds.bottom - box.bottom) + std::max(0, bounds.top - box.top);
    box.OffsetRect(dx, dy);
    return bounds.Width() >= kMinWidth;
}

int CZoneColorBox::GetMinHeight() const
{
    const CRect bounds = GetImageBounds(m_bImageRect, m_bSamplingFreq, m_colorSamplingFreq, m_soundVelocity);
    // This is the limit ClampColorRect applies, so handles and commands stop where the clamp
    // would.
    return std::min(kColorBoxMinHeight, bounds.Height());
}

void CZoneColorBox::ClampAndConvert(int handle)
{
    ClampColorRect(m_bImageRect, m_colorImageRect, m_bSamplingFreq, m_colorSamplingFreq, m_soundVelocity, handle);
    ConvertRectToLines(m_colorImageRect, m_colorLineDensity, m_colorLinesRect);
}

void CZoneColorBox::CenterAtDepth(int depth)
{
    const int centre = sysutil::MicronsToUSSamples(depth, m_colorSamplingFreq, m_soundVelocity);
    const int height = m_colorImageRect.Height();
    m_colorImageRect.top = centre - height / 2;
    // The bottom is taken from the new top plus the old height, so halving an odd height loses no
    // row. Unlike CommitRect, this leaves "Focus Depth" alone.
    m_colorImageRect.bottom = m_colorImageRect.top + height;
    ClampAndConvert(m_handle);
    UpdateCRectVariable("Color image rectangle", m_colorImageRect, nullptr);
}

void CZoneColorBox::UpdateFocusDepth()
{
    // Without an assigned "Focus Depth" variable there is nothing to write; otherwise the focus
    // follows the middle of the box.
    if (!ZoneActivable() || !m_assignedVariables || !m_assignedVariables->ReadInt("Focus Depth"))
        return;
    const int centre = (m_colorImageRect.top + m_colorImageRect.bottom) / 2;
    UpdateNearAsPossible("Focus Depth", sysutil::USSamplesToMicrons(centre, m_colorSamplingFreq, m_soundVelocity),
                         nullptr);
}

void CZoneColorBox::CommitRect()
{
    UpdateFocusDepth();
    ClampAndConvert(m_handle);
    UpdateCRectVariable("Color image rectangle", m_colorImageRect, nullptr);
}

void CZoneColorBox::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    const int flip = GetIntVariable("Image Flip", 0, 0, nullptr, nullptr);
    const bool flipped = flip != m_flip;
    m_flip = flip;
    if (flipped && IsLocked()) {
        CPoint point;
        // Called for its side effect: under mouse input it puts the cursor back on the handle,
        // which the flip has moved. The point itself is not used.
        GetLockPosition(point);
    }
    m_colorVisible = GetIntVariable("Color Visible", 1, 1, nullptr, nullptr);
    m_colorSector = GetIntVariable("Color Sector", 100, 100, nullptr, nullptr);
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(1), L"coloronoff"), m_colorVisible);
    CommitRect();
}

void CZoneColorBox::DoAction(int code, long)
{
    CRect& box = m_colorImageRect;
    switch (code) {
    case 0:
        if (IsLocked()) {
            // Switches between moving the box and dragging corner 1. Steering is disarmed, so the
            // next movement arms it again before the beam can turn.
            m_steerArmed = false;
            m_handle = m_handle == 0 ? 1 : 0;
        }
        return;
    case 1:
        // Three lines on either side make 6 in all, hence the 6 in the test.
        if (box.Width() + 6 >= kMinWidth) {
            box.InflateRect(3, 0);
            CommitRect();
        }
        return;
    case 2:
        if (box.Width() - 6 >= kMinWidth) {
            box.DeflateRect(3, 0);
            CommitRect();
        }
        return;
    case 3:
        if (box.Height() + 12 >= GetMinHeight()) {
            box.InflateRect(0, 6);
            CommitRect();
        }
        return;
    case 4:
        // Six rows at the top and six at the bottom make 12, a multiple of 4 that survives the
        // rounding. With a minimum of 24, a box of 36 may shrink to 24, while one of 32 would fall
        // to 20 and is left alone.
        if (box.Height() - 12 >= GetMinHeight()) {
            box.DeflateRect(0, 6);
            CommitRect();
        }
        return;
    case 5:
        m_colorVisible = 1 - GetIntVariable("Color Visible", 1, 1, nullptr, nullptr);
        UpdateVariable("Color Visible", m_colorVisible, nullptr);
        if (GetSafeHwnd())
            RedrawWindow();
        return;
    default:
        return;
    }
}

void CZoneColorBox::UpdateActiveRgn(CRgn* rgn)
{
    if (!rgn)
        return;
    // An empty region contains no point, so a hit test against it fails everywhere in the triplex
    // modes.
    if (colorBoxTriplex(CurrentMode()))
        rgn->CreateRectRgn(0, 0, 0, 0);
    else
        CZoneOnDisplay::UpdateActiveRgn(rgn);
}

bool CZoneColorBox::HitTest(CPoint point)
{
    return !m_frozen && UserModeImaging() && m_activeRgn.PtInRegion(point);
}

void CZoneColorBox::MoveToPoint(CPoint point)
{
    MoveRectHandle(m_handle, m_colorSamplingFreq, m_colorDeviationAngle, point, m_colorImageRect, kMinWidth,
                   GetMinHeight(), m_flip);
    ClampAndConvert(m_handle);
    // Remembered separately because OnReleaseMouse sets m_handle to 0, while precision input goes
    // on with the handle used last.
    m_lastHandle = m_handle;
    PrecisionMouse::UpdateHandler(this);
}

// Turns the beam when the box is pushed against the left or right side of the screen. A repeated
// point is ignored, so holding still adds no further steps.
void CZoneColorBox::SteerAtScreenEdge(CPoint point)
{
    if (point.x == m_lastPoint.x && point.y == m_lastPoint.y)
        return;
    m_lastPoint = point;
    if (!IsPhasedArray() || m_colorSector >= 100 || !colorBoxSteeringMode(CurrentMode()))
        return;
    // The first movement only arms the steering, and so does any movement while a corner is held;
    // a later one with handle 0 can then turn the beam.
    if (m_handle != 0 || !m_steerArmed) {
        m_steerArmed = true;
        return;
    }
    POINT at = point;
    if (GetSafeHwnd())
        ClientToScreen(&at);
    const int sign = (m_flip & 1) ? -1 : 1;
    int step = 0;
    if (at.x <= 0)
        step = kColorBoxSteerStep * sign;
    else if (at.x >= platform::gui::primaryScreenSize().cx - 1)
        step = -kColorBoxSteerStep * sign;
    if (step == 0)
        return;
    // The sector leaves the rest of the extension angle for steering: an angle of 10000 with a
    // sector of 60 gives 10000 * 40 / 100 = 4000 to either side. The limit must not be negative,
    // because std::clamp needs its lower bound not to exceed the upper.
    const int limit = std::max(0, m_probeExtensionAngle * (100 - m_colorSector) / 100);
    m_colorDeviationAngle = std::clamp(m_colorDeviationAngle + step, -limit, limit);
    if (m_pZones) {
        if (auto* focus = dynamic_cast<CZoneFocus*>(m_pZones->FindType(ZONE_FOCUS)))
            focus->ShowSectorLines();
    }
    // Both angles go out in one change set, so the B image and the colour image are steered
    // together.
    auto changed = std::make_unique<VariableChangeSet>();
    UpdateVariable("B deviation angle", m_colorDeviationAngle, changed.get());
    UpdateVariable("Color deviation angle", m_colorDeviationAngle, changed.get());
    UpdateVarMultiple(std::move(changed), false);
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneColorBox::RestartCommitTimer()
{
    if (!GetSafeHwnd())
        return;
    // Every movement starts the 100 ms again, so the variables are written once the input rests
    // and not for each point of a drag.
    if (m_commitTimer)
        KillTimer(m_commitTimer);
    m_commitTimer = SetTimer(kCommitTimer, 100);
}

void CZoneColorBox::OnTimer(std::uintptr_t id)
{
    if (id == kCommitTimer) {
        // A window timer repeats until it is killed, and one commit is enough.
        KillTimer(kCommitTimer);
        m_commitTimer = 0;
        CommitRect();
        return;
    }
    CZoneOnDisplay::OnTimer(id);
}

void CZoneColorBox::MouseChangeVariableValue(CPoint point)
{
    if (ZoneActivated()) {
        MoveToPoint(point);
        if (GetSafeHwnd())
            RedrawWindow();
    }
    SteerAtScreenEdge(point);
    RestartCommitTimer();
}

void CZoneColorBox::GetAutoPoints(std::vector<POINT>& points)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !CanLock() || !ZoneActivable())
        return;
    const bool direct = MouseCapture::GetInput() != eInputMouse;
    // The mouse has the move point and one corner, which command 0 switches between; direct input
    // has the move point and all four corners.
    const int count = direct ? 5 : 2;
    for (int handle = 0; handle < count; ++handle) {
        CPoint point;
        GetRectHandlePoint(handle, m_colorImageRect, m_colorSamplingFreq, m_colorDeviationAngle, point, kMinWidth,
                           GetMinHeight(), m_flip);
        // No press comes near the move point, so a press takes the nearest corner.
        if (direct && handle == 0)
            point = CPoint(-m_clientRect.right, -m_clientRect.bottom);
        // The position in the list is the handle's number, the value SetLock stores, so the unused
        // move point still has to take its place.
        points.push_back(point);
    }
}

void CZoneColorBox::SetLock(int method)
{
    m_handle = method;
    m_tracking = true;
    m_selected = true;
    CPoint point;
    GetLockPosition(point);
}

void CZoneColorBox::OnReleaseMouse()
{
    CZoneOnDisplay::OnReleaseMouse();
    // Back to the move handle, so the repaint draws a solid outline instead of the dotted one used
    // while resizing.
    m_handle = 0;
    if (GetSafeHwnd())
        Invalidate();
}

bool CZoneColorBox::GetLockPosition(CPoint& point)
{
    GetRectHandlePoint(m_handle, m_colorImageRect, m_colorSamplingFreq, m_colorDeviationAngle, point, kMinWidth,
                       GetMinHeight(), m_flip);
    // With other kinds of input the cursor is left where it is and only the point is reported.
    if (MouseCapture::GetInput() == eInputMouse)
        platform::gui::setCursorPos(point.x, point.y);
    return true;
}

POINT CZoneColorBox::GetPrecisionPoint()
{
    CPoint point;
    GetRectHandlePoint(m_lastHandle, m_colorImageRect, m_colorSamplingFreq, m_colorDeviationAngle, point,
                       kMinWidth, GetMinHeight(), m_flip);
    return point;
}

// Takes a screen point and applies it to the handle used last, without needing a mouse lock. False
// means that the box was not touched.
bool CZoneColorBox::SetPrecisionPoint(POINT point)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !ZoneActivable() ||
        !IsRectHandleAvailable(m_lastHandle))
        return false;
    ScreenToClient(&point);
    const CPoint client(point.x, point.y);
    MoveRectHandle(m_lastHandle, m_colorSamplingFreq, m_colorDeviationAngle, client, m_colorImageRect, kMinWidth,
                   GetMinHeight(), m_flip);
    ClampAndConvert(m_lastHandle);
    SteerAtScreenEdge(client);
    RestartCommitTimer();
    // The variables follow only after the timer, so the box is redrawn here to keep up with the
    // hand.
    RedrawWindow();
    return true;
}

bool CZoneColorBox::IsResizing() const
{
    // The mouse resizes through corner 1 alone, while with direct input any handle but 0 is a
    // corner.
    return MouseCapture::GetInput() == eInputMouse ? m_handle == 1 : m_handle != 0;
}

void CZoneColorBox::DrawBox(CDC* dc, bool mask)
{
    // Nothing is drawn, in the mask either, until the zone has been active since the last mode
    // change.
    if (!m_activeSinceModeChange)
        return;
    // The outline is cyan while colour is visible and yellow while it is off; in the mask it is
    // black in both cases.
    const COLORREF colour = mask ? RGB(0, 0, 0) : (m_colorVisible ? RGB(0, 255, 255) : RGB(255, 255, 0));
    CPen pen(IsResizing() ? PS_DOT : PS_SOLID, 1, colour);
    CPen* previous = dc->SelectObject(&pen);
    const CRect& b = m_bLinesRect;
    // Gives the pixel positions of the upper and lower ends of one B line. The left, middle and
    // right lines of the B image are passed on as the limits for clipping the box.
    auto edge = [&](int line) {
        return ULine(PixelOfLine(line, b.top, m_bSamplingFreq, m_bDeviationAngle, m_bLineDensity, m_flip),
                     PixelOfLine(line, b.bottom, m_bSamplingFreq, m_bDeviationAngle, m_bLineDensity, m_flip));
    };
    CImgGeometry::DrawUSBoxClip(dc, URect(m_colorLinesRect), m_origin, m_microns, m_colorSamplingFreq,
                                m_colorDeviationAngle, m_probeExtensionAngle, m_probe, m_soundVelocity,
                                edge(b.left), edge((b.left + b.right) / 2), edge(b.right), m_hdZoomOffset,
                                m_clientRect.Width(), m_clientRect.Height(), m_flip, m_colorLineDensity);
    // The old pen goes back before the local one is destroyed, since a pen must not be deleted
    // while it is selected.
    dc->SelectObject(previous);
}

void CZoneColorBox::Draw(CDC* dc)
{
    DrawBox(dc, false);
}

void CZoneColorBox::DrawMask(CDC* dc)
{
    // The white ground leaves the black outline as the only marked pixels of the mask.
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawBox(dc, true);
}
