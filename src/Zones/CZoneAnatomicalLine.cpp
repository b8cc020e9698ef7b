/*
 * Lets the user move, turn and size a sampling line over the image. UpdateZone converts the stored
 * position into window pixels with m_microns and m_origin, and UpdateNow converts it back and
 * writes it. In between, CheckUpdateWindowSize fits the line into the client rectangle and derives
 * the sample count; it relies on the slope, so SetAngle has to come first when the angle changes.
 * Console actions write at once, while pointer and wheel changes wait for a short timer.
 */
#include "Zones/CZoneAnatomicalLine.h"

#include "Presets/CSystemVariableCollection.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/CursorPosition.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr EVarAccess kAnatomicalReadWrite = static_cast<EVarAccess>(-1);
constexpr double kAnatomicalPi = 3.14159265358979323846;

} // namespace

CZoneAnatomicalLine::CZoneAnatomicalLine(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    // Paired with Forget in the destructor, so that MouseCapture is not left with a pointer to a
    // destroyed zone.
    MouseCapture::Register(this);
}

CZoneAnatomicalLine::~CZoneAnatomicalLine()
{
    MouseCapture::Forget(this);
    PrecisionMouse::ClearPosition();
}

void CZoneAnatomicalLine::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Image Flip", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Line position X", VARTYPE_INTEGER, kAnatomicalReadWrite);
    VariableUtility::AddAssignment(list, "Line position Y", VARTYPE_INTEGER, kAnatomicalReadWrite);
    VariableUtility::AddAssignment(list, "Line angle", VARTYPE_INTEGER, kAnatomicalReadWrite);
    // Write only: the count is derived from the window size here and not read back.
    VariableUtility::AddAssignment(list, "Number of samples", VARTYPE_INTEGER, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "Window size microns", VARTYPE_INTEGER, kAnatomicalReadWrite);
}

// Without system variables the image counts as live.
bool CZoneAnatomicalLine::Frozen() const
{
    return m_systemvariables && m_systemvariables->GetFreeze();
}

// Angles are in thousandths of a degree. The cosine, sine and slope are kept in step with m_angle
// here, so set the angle through this method only. The slope is y per x for a mostly horizontal
// line and x per y otherwise; 30000, taken as horizontal, gives about 0.577.
void CZoneAnatomicalLine::SetAngle(int angle)
{
    m_angle = angle;
    const double radians = angle * kAnatomicalPi / 180000.0;
    m_cos = std::cos(radians);
    m_sin = std::sin(radians);
    m_slope = IsMostlyHorizontal(angle) ? m_sin / m_cos : m_cos / m_sin;
}

// The length in microns of one pixel step along the line's main axis, allowing for different
// scales in x and y. With both scales at 100 and a slope of 0.75 it is 125.
double CZoneAnatomicalLine::StepLength() const
{
    const double mx = m_microns.x;
    const double my = m_microns.y;
    return IsMostlyHorizontal(m_angle) ? std::sqrt(my * m_slope * my * m_slope + mx * mx)
                                       : std::sqrt(my * my + mx * m_slope * mx * m_slope);
}

// Fits the line to the client rectangle after growing the window by delta microns. False means
// that nothing changed and nothing should be written. With delta 0 the stored m_window is left
// alone, so a line shortened for lack of room can regain its length later.
bool CZoneAnatomicalLine::CheckUpdateWindowSize(int delta)
{
    if (Frozen())
        return false;
    const double step = StepLength();
    // Without a pixel size there is no window to fit: everything stays.
    if (step <= 0.0)
        return false;
    const int width = m_clientRect.Width();
    const int height = m_clientRect.Height();
    const bool horizontal = IsMostlyHorizontal(m_angle);
    const double slope = std::fabs(m_slope);
    int room = horizontal ? width / 2 : height / 2;
    // The other axis limits the length too, but only if the line extends along it; the test also
    // avoids dividing by a slope near zero. In a 400 by 200 window a horizontal-type line of slope
    // 1 has min(200, 100) = 100 pixels of room.
    if (horizontal ? std::fabs(m_sin) >= 1e-10 : std::fabs(m_cos) >= 1e-10)
        room = std::min(room, sysutil::round((horizontal ? height / 2 : width / 2) / slope));
    const int wanted = std::max(8, sysutil::round((delta + m_window) / (2.0 * step)));
    int half = std::min(room, wanted);
    // Rounds the half length to a multiple of 4, which makes the sample count a multiple of 8. A
    // window of 10000 at a step of 100 wants 50, becomes 48 and gives 96 samples.
    const int rest = half % 4;
    half += rest == 3 ? 1 : -rest;
    const int cross = sysutil::round(slope * half);
    const int halfX = horizontal ? half : cross;
    const int halfY = horizontal ? cross : half;
    // Keeps both ends inside: with a width of 400 and halfX 48 the centre may lie from 48 to 351.
    m_centre.x = std::max<int>(halfX, std::min<int>(m_centre.x, width - halfX - 1));
    m_centre.y = std::max<int>(halfY, std::min<int>(m_centre.y, height - halfY - 1));
    m_sampleCount = 2 * half;
    if (delta != 0)
        m_window = sysutil::round(2.0 * half * step);
    return true;
}

void CZoneAnatomicalLine::UpdateNow()
{
    if (Frozen())
        return;
    // All five values travel in one change set, so position, angle, count and size go out
    // together.
    auto changed = std::make_unique<VariableChangeSet>();
    UpdateVariable("Line position X", (m_centre.x - m_origin.x) * m_microns.x, changed.get());
    UpdateVariable("Line position Y", (m_centre.y - m_origin.y) * m_microns.y, changed.get());
    UpdateVariable("Line angle", m_angle, changed.get());
    UpdateVariable("Number of samples", m_sampleCount, changed.get());
    UpdateVariable("Window size microns", m_window, changed.get());
    UpdateVarMultiple(std::move(changed), false);
}

void CZoneAnatomicalLine::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    const int x = GetIntVariable("Line position X", 0, 0, nullptr, nullptr);
    // For example, 5000 at a scale of 100 with the origin at 200 gives pixel 250. A zero scale
    // gives 0 instead of a division by zero.
    m_centre.x = m_microns.x != 0 ? sysutil::round(static_cast<double>(x) / m_microns.x) + m_origin.x : 0;
    int y = GetIntVariable("Line position Y", 0, 0, nullptr, nullptr);
    // A negative Y is replaced by a default depth: 10000 beyond the probe's radius, or 10000 alone
    // without a probe.
    if (y < 0)
        y = (m_probe ? m_probe->m_radius : 0) + 10000;
    m_centre.y = m_microns.y != 0 ? sysutil::round(static_cast<double>(y) / m_microns.y) + m_origin.y : 0;
    int angle = GetIntVariable("Line angle", 0, 0, nullptr, nullptr);
    const int flip = GetIntVariable("Image Flip", 0, 0, nullptr, nullptr);
    // The exclusive or leaves the flip bits that changed since the last refresh: from 1 to 3 only
    // bit 2 is set, so only y is mirrored. A forced refresh mirrors nothing but still records the
    // flip as the new base.
    const int flipped = flip ^ m_flip;
    m_flip = flip;
    if (flipped && !force) {
        if (flipped & 1) {
            // In a 400 pixel wide window x 100 becomes 299, and an angle of 30000 becomes 150000.
            // When both axes flip, the two angle changes cancel out.
            m_centre.x = m_clientRect.Width() - m_centre.x - 1;
            angle = 180000 - angle;
        }
        if (flipped & 2) {
            m_centre.y = m_clientRect.Height() - m_centre.y - 1;
            angle = 180000 - angle;
        }
        // UpdateNow cannot do this write, because m_angle still holds the old angle until SetAngle
        // runs below.
        auto changed = std::make_unique<VariableChangeSet>();
        UpdateVariable("Line position X", (m_centre.x - m_origin.x) * m_microns.x, changed.get());
        UpdateVariable("Line position Y", (m_centre.y - m_origin.y) * m_microns.y, changed.get());
        UpdateVariable("Line angle", angle, changed.get());
        UpdateVarMultiple(std::move(changed), false);
    }
    SetAngle(angle);
    m_window = GetIntVariable("Window size microns", 0, 0, nullptr, nullptr);
    if (CheckUpdateWindowSize(0))
        UpdateNow();
    if (IsLocked()) {
        CPoint point;
        // Called for its side effect, bringing the pointer and its clip area to the new centre;
        // the point itself is not used.
        GetLockPosition(point);
    }
    if (GetSafeHwnd())
        Invalidate();
}

// Each further change restarts the 100 ms wait, so a drag is written once it pauses instead of at
// every move.
void CZoneAnatomicalLine::RestartWriteTimer()
{
    if (!GetSafeHwnd())
        return;
    if (m_writeTimer)
        KillTimer(kWriteTimer);
    m_writeTimer = SetTimer(kWriteTimer, 100);
}

void CZoneAnatomicalLine::OnTimer(std::uintptr_t id)
{
    CZoneOnDisplay::OnTimer(id);
    if (id != kWriteTimer)
        return;
    // Stopping the timer first makes it a one-shot. If the image was frozen during the wait, the
    // check below fails and nothing is written.
    KillTimer(kWriteTimer);
    m_writeTimer = 0;
    if (CheckUpdateWindowSize(0))
        UpdateNow();
}

void CZoneAnatomicalLine::DoAction(int code, long)
{
    if (!ZoneActivable() || (code != 0 && code != 1))
        return;
    const int step = m_microns.x + m_microns.y;
    if (CheckUpdateWindowSize(code == 0 ? 10 * step : -10 * step))
        UpdateNow();
}

// One wheel notch of 120 with both scales at 100 gives 2000, the same amount as one console step.
void CZoneAnatomicalLine::WheelChangeVariableValue(int delta)
{
    if (!ZoneActivated())
        return;
    CheckUpdateWindowSize(delta * (m_microns.x + m_microns.y) / 12);
    RestartWriteTimer();
}

bool CZoneAnatomicalLine::HitTest(CPoint point)
{
    return UserModeImaging() && CZoneOnDisplay::HitTest(point);
}

void CZoneAnatomicalLine::PlaceLine(CPoint point)
{
    m_centre = point;
}

void CZoneAnatomicalLine::MouseChangeVariableValue(CPoint point)
{
    if (!m_selected || !IsLocked())
        return;
    if (m_turning) {
        int angle = m_angle;
        // Touch aims the line straight at the finger. Otherwise each pixel the pointer moves
        // sideways from the centre turns it by one degree, and the pointer is put back so that the
        // next move is measured from the centre again.
        if (MouseCapture::GetInput() == eInputTouch) {
            angle = sysutil::round(std::atan2(point.y - m_centre.y, point.x - m_centre.x) * 180000.0 / kAnatomicalPi);
        } else {
            // Moving the pointer back to the centre can itself bring a move message, which has to
            // end here.
            if (point.x == m_centre.x)
                return;
            angle += (point.x - m_centre.x) * 1000;
            POINT at = m_centre;
            ClientToScreen(&at);
            platform::gui::setCursorPos(at.x, at.y);
        }
        // A line looks the same after half a turn, so angles are kept from 0 to 179999: -30000
        // becomes 150000.
        while (angle < 0)
            angle += 180000;
        SetAngle(angle % 180000);
    } else {
        PlaceLine(point);
    }
    CheckUpdateWindowSize(0);
    Invalidate();
    PrecisionMouse::UpdateHandler(this);
    RestartWriteTimer();
}

// Does more than report the centre: unless the input is touch, it also moves the pointer there and
// confines it to the zone. The clip rectangle needs screen coordinates, hence the offset.
bool CZoneAnatomicalLine::GetLockPosition(CPoint& point)
{
    if (MouseCapture::GetInput() != eInputTouch && GetSafeHwnd()) {
        POINT at = m_centre;
        ClientToScreen(&at);
        platform::gui::setCursorPos(at.x, at.y);
        CRect clip = m_clientRect;
        POINT origin{0, 0};
        ClientToScreen(&origin);
        clip.OffsetRect(origin.x, origin.y);
        MouseCapture::ClipCursor(&clip);
    }
    point = m_centre;
    return true;
}

// Takes half the length in pixels along the main axis and finds the other coordinate from the
// slope. A horizontal-type line centred on (200, 100) with half 50 and slope 0.5 runs from (150,
// 75) to (250, 125).
void CZoneAnatomicalLine::Ends(double half, POINT& first, POINT& second) const
{
    const int length = sysutil::round(2 * half);
    if (IsMostlyHorizontal(m_angle)) {
        first.x = m_centre.x - sysutil::round(half);
        second.x = first.x + length;
        first.y = sysutil::round((first.x - m_centre.x) * m_slope + m_centre.y);
        second.y = sysutil::round((second.x - m_centre.x) * m_slope + m_centre.y);
    } else {
        first.y = m_centre.y - sysutil::round(half);
        second.y = first.y + length;
        first.x = sysutil::round((first.y - m_centre.y) * m_slope + m_centre.x);
        second.x = sysutil::round((second.y - m_centre.y) * m_slope + m_centre.x);
    }
}

void CZoneAnatomicalLine::GetAutoPoints(std::vector<POINT>& points)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !CanLock() || !ZoneActivable())
        return;
    const int half = m_sampleCount / 2;
    POINT first{0, 0};
    POINT second{0, 0};
    // The first end starts half the count before the centre; the second one
    // sample short of the count after it.
    Ends(half, first, second);
    // The ends are the first and last samples, both counted: 96 samples around x 200 run from 152
    // to 247.
    if (IsMostlyHorizontal(m_angle)) {
        second.x = first.x + m_sampleCount - 1;
        second.y = sysutil::round((second.x - m_centre.x) * m_slope + m_centre.y);
    } else {
        second.y = first.y + m_sampleCount - 1;
        second.x = sysutil::round((second.y - m_centre.y) * m_slope + m_centre.x);
    }
    POINT centre = m_centre;
    for (POINT* p : {&centre, &first, &second})
        ClientToScreen(p);
    points.push_back(centre);
    points.push_back(first);
    if (MouseCapture::GetInput() == eInputTouch)
        points.push_back(second);
}

// Method 0 moves the line and any other value turns it.
void CZoneAnatomicalLine::SetLock(int method)
{
    m_turning = method != 0;
    m_tracking = true;
    m_selected = true;
    CPoint point;
    GetLockPosition(point);
}

void CZoneAnatomicalLine::OnReleaseMouse()
{
    // Every release switches between moving and turning, so the next lock does the other unless
    // SetLock chooses.
    m_turning = !m_turning;
    CZoneOnDisplay::OnReleaseMouse();
}

bool CZoneAnatomicalLine::SetPrecisionPoint(POINT point)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !ZoneActivable())
        return false;
    ScreenToClient(&point);
    // The point is now in client coordinates. The fit that follows may shift the centre inwards,
    // so GetPrecisionPoint can return another point than the one set here.
    PlaceLine(CPoint(point.x, point.y));
    CheckUpdateWindowSize(0);
    Invalidate();
    RestartWriteTimer();
    return true;
}

POINT CZoneAnatomicalLine::GetPrecisionPoint()
{
    POINT at = m_centre;
    if (GetSafeHwnd())
        ClientToScreen(&at);
    return at;
}

void CZoneAnatomicalLine::DrawLine(CDC* dc, bool mask)
{
    const double step = StepLength();
    if (step <= 0.0)
        return;
    const double half = m_window / (2.0 * step);
    const bool horizontal = IsMostlyHorizontal(m_angle);
    // The dots advance along the line itself, so the half length on the main axis is converted: 80
    // pixels at a cosine of 0.8 reach 100 pixels each way.
    const double along = horizontal ? half / std::fabs(m_cos) : half / std::fabs(m_sin);
    const int reach = sysutil::round(along);
    const COLORREF grey = mask ? RGB(0, 0, 0) : RGB(230, 230, 230);
    for (int d = 0; d <= reach; d += 10) {
        dc->SetPixel(sysutil::round(m_centre.x + d * m_cos), sysutil::round(m_centre.y + d * m_sin), grey);
        dc->SetPixel(sysutil::round(m_centre.x - d * m_cos), sysutil::round(m_centre.y - d * m_sin), grey);
    }
    POINT first{0, 0};
    POINT second{0, 0};
    Ends(half, first, second);
    CPen pen(PS_SOLID, 2, mask ? RGB(0, 0, 0) : RGB(0, 255, 255));
    CPen* previous = dc->SelectObject(&pen);
    // Draws a tick across each end, at right angles to the line and 7 pixels to either side; at
    // angle 0 it runs from y - 7 to y + 7.
    for (const POINT& end : {first, second}) {
        dc->MoveTo(sysutil::round(end.x + 7 * m_sin), sysutil::round(end.y - 7 * m_cos));
        dc->LineTo(sysutil::round(end.x - 7 * m_sin), sysutil::round(end.y + 7 * m_cos));
    }
    // The pen is destroyed on return, so it must leave the device context first.
    dc->SelectObject(previous);
}

void CZoneAnatomicalLine::Draw(CDC* dc)
{
    DrawLine(dc, false);
}

// Black marks on white, drawn by the same routine as the visible line so that both cover the same
// pixels.
void CZoneAnatomicalLine::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawLine(dc, true);
}
