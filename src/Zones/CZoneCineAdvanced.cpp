/*
 * Turns pointer input on the cine bar into marker moves, frame steps and numbered DoAction codes.
 * Layout derives six rectangles in m_buttons from the font, the images and the client rectangle;
 * the last one, the track, is the base for hit testing, handle positions and dragging. A press
 * sets either m_pressedButton or m_lockMode, and while m_lockMode holds a handle, DragHandle
 * converts the pointer's x into a frame. Holding minus or plus sets a scroll speed that a timer
 * repeats and raises. Layout needs an existing window, and a handle can be grabbed only when
 * m_totalFrames is positive.
 */
#include "Zones/CZoneCineAdvanced.h"

#include "commonui/ImageFile.h"
#include "commonui/MouseCapture.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/GdiplusBrush.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusPath.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

CZoneCineAdvanced::CZoneCineAdvanced(const ZoneInfo& info) : CZoneCine(info)
{
    // Empty rectangles are skipped when drawing and hit by no point, so the bar stays inert until
    // Layout has run.
    for (CRect& button : m_buttons)
        button.SetRectEmpty();
}

CZoneCineAdvanced::~CZoneCineAdvanced() = default;

bool CZoneCineAdvanced::Create(const CAssignedVariableCollection* assigned)
{
    if (!CZoneCine::Create(assigned))
        return false;
    // Loaded before Layout, which sizes buttons 1 and 2 from these images; without its image a
    // button keeps an empty rectangle.
    m_plusImage = LoadImageFromIconStore(L"misc/plus.png");
    m_minusImage = LoadImageFromIconStore(L"misc/minus.png");
    Layout();
    return true;
}

std::wstring CZoneCineAdvanced::ButtonText(int index) const
{
    wchar_t text[32] = {};
    switch (index) {
    case 0:
        std::swprintf(text, 32, L"%d", m_currentFrame + 1);
        return text;
    case 3:
        if (m_speed >= 1.0)
            std::swprintf(text, 32, L"x %.0f", m_speed);
        else if (m_speed > 0.0)
            std::swprintf(text, 32, L"x 1/%d", static_cast<int>(1.0 / m_speed));
        return text;
    case 4:
        if (m_workingDisplay == 0)
            return L"B";
        switch (m_modeId) {
        case 6: case 7: case 9: case 10:
            return L"B";
        case 1: case 17:
            return L"M";
        case 15:
            return L"CM";
        case 3: case 4:
            return L"PW";
        case 11: case 14:
            return L"CW";
        case 19:
            return L"D";
        default:
            return L"";
        }
    default:
        return L"";
    }
}

void CZoneCineAdvanced::Layout()
{
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    CFont* previousFont = dc.SelectObject(&m_cineFont);
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    const CRect client = m_clientRect;
    // The margin is a sixth of the height the font leaves free: a bar of 50 with a font of 20
    // gives 5. It also serves as handle width and corner radius.
    const int m = (client.bottom - client.top - metrics.tmHeight) / 6;
    const int middle = (client.bottom + client.top) / 2;
    m_handleSize = m;

    // Sized for the widest texts the bar shows.
    const double speed = m_speed;
    const int current = m_currentFrame;
    const int first = m_startMarker;
    const int last = m_endMarker;
    // ButtonText reads the members, so they hold sample values while measuring: "x 1/8" for the
    // speed and "100000" for the counter. They must be restored before Layout ends, so an early
    // return from here on would corrupt the cine position.
    m_speed = 0.125;
    m_currentFrame = m_startMarker = m_endMarker = 99999;

    int x = 2 * m;
    for (int i = 0; i < 6; ++i) {
        CRect& button = m_buttons[i];
        button.SetRectEmpty();
        // Button 4 is measured with a fixed label because its real one can be empty for some
        // modes, which would drop the button from the bar.
        const std::wstring text = i == 4 ? std::wstring(L"PW") : ButtonText(i);
        const Gdiplus::Bitmap* image = i == 1 ? m_minusImage.get() : i == 2 ? m_plusImage.get() : nullptr;
        if (!text.empty()) {
            const CSize size = dc.GetTextExtent(text);
            button.InflateRect(size.cx / 2, size.cy / 2);
        } else if (image) {
            button.InflateRect(int(image->GetWidth()) / 2, int(image->GetHeight()) / 2);
        } else if (i == 5) {
            // The track takes the width the other buttons leave, so it has to be laid out last.
            button = CRect(x, m, client.right - m, client.bottom - m);
            x = button.right + 2 * m;
            continue;
        } else {
            continue;
        }
        button.InflateRect(m, m);
        // The rectangle was grown around the origin; this moves its left edge to x and centres it
        // vertically.
        button.OffsetRect(x - button.left, middle - button.Height() / 2 - button.top);
        x = button.right + 2 * m;
    }
    m_barRect = CRect(m_buttons[5].left, client.top, m_buttons[5].right, client.bottom);

    m_speed = speed;
    m_currentFrame = current;
    m_startMarker = first;
    m_endMarker = last;
    dc.SelectObject(previousFont);
}

void CZoneCineAdvanced::OnSize(UINT type, int cx, int cy)
{
    CZoneCine::OnSize(type, cx, cy);
    Layout();
}

int CZoneCineAdvanced::HandleX(CursorMove handle) const
{
    const int x0 = TrackLeft();
    const int tw = TrackWidth();
    // At least 1, so that an empty cine doesn't divide by zero.
    const int n = std::max(m_totalFrames, 1);
    switch (handle) {
    case CursorMoveStart:
        // Each frame owns a slice of the track: the start marker sits on its left edge, the end
        // marker on its right edge and the current frame in its middle. With 100 frames on 500
        // pixels, frame 10 gives offsets 50, 55 and 52.
        return x0 + m_startMarker * tw / n;
    case CursorMoveEnd:
        return x0 + (m_endMarker + 1) * tw / n;
    default:
        return x0 + (2 * m_currentFrame + 1) * tw / (2 * n);
    }
}

CursorMove CZoneCineAdvanced::HandleHitTest(CPoint point) const
{
    if (m_pressedButton != kNoButton || m_totalFrames <= 0)
        return CursorMoveNone;
    CRect track = m_buttons[5];
    // Widened by a margin, because handles at either end of the track overhang it.
    track.InflateRect(m_handleSize, m_handleSize);
    if (!track.PtInRect(point))
        return CursorMoveNone;
    const int xc = HandleX(CursorMoveCurrent);
    const int xs = HandleX(CursorMoveStart);
    const int xe = HandleX(CursorMoveEnd);
    // The current frame is tested first and wins where handles overlap. Farther than 11 pixels
    // from the three handles, a point outside the markers takes the nearer marker and a point
    // between them the current frame.
    if (std::abs(xc - point.x) < 12)
        return CursorMoveCurrent;
    if (std::abs(xs - point.x) < 12)
        return CursorMoveStart;
    if (std::abs(xe - point.x) < 12)
        return CursorMoveEnd;
    if (point.x < xs)
        return CursorMoveStart;
    if (point.x > xe)
        return CursorMoveEnd;
    return CursorMoveCurrent;
}

void CZoneCineAdvanced::MouseChangeVariableValue(CPoint point)
{
    if (!m_cineActive || m_playing)
        return;
    // ProcessImage passes the direction on to the displays, and just-frozen can pin the time line
    // to its last window, so it ends before anything moves.
    if (m_cineDirection == ZoneCineJustFrozen)
        SetDirection(ZoneCineStopped);
    if (m_lockMode == CursorMoveNone) {
        if (m_pressedButton == kNoButton) {
            for (int i = 0; i < 5; ++i) {
                if (m_buttons[i].PtInRect(point)) {
                    // Buttons 0, 3 and 4 are merely remembered here; their actions run on release.
                    // Minus and plus start stepping at once.
                    m_pressedButton = i;
                    if (i == 2)
                        SetScrollSpeed(1);
                    else if (i == 1)
                        SetScrollSpeed(-1);
                    break;
                }
            }
        }
        // Yields no handle while a button is pressed, so a press on a button can't turn into a
        // drag.
        const CursorMove hit = HandleHitTest(point);
        if (hit != CursorMoveNone)
            m_lockMode = m_activeHandle = hit;
    }
    DragHandle(point.x);
}

void CZoneCineAdvanced::DragHandle(int x)
{
    const int tw = TrackWidth();
    if (m_totalFrames <= 0 || tw <= 0 || m_lockMode == CursorMoveNone)
        return;
    const int n = m_totalFrames - 1;
    const int x0 = TrackLeft();
    // Frames under the pointer and one pixel to either side of it. With 1000 frames on 250 pixels,
    // pixel 100 gives 400 between 396 and 404; a handle already at 398 lies inside that span and
    // stays put instead of jumping.
    const int d = sysutil::round(double(x - x0) * n / tw);
    const int lo = sysutil::round(double(x - x0 - 1) * n / tw);
    const int hi = sysutil::round(double(x - x0 + 1) * n / tw);
    const int f = std::clamp(d, 0, n);
    switch (m_lockMode) {
    case CursorMoveStart:
        if (lo < m_startMarker && m_startMarker < hi)
            return;
        // Keeps the start at least one frame before the end, with 0 as the final limit when the
        // end is at 0.
        m_startMarker = std::max(0, std::min(f, m_endMarker - 1));
        if (m_startMarker != m_currentFrame)
            SetCurFrame(m_startMarker, true);
        return;
    case CursorMoveCurrent:
        if ((lo < m_currentFrame && m_currentFrame < hi) || f == m_currentFrame)
            return;
        // Dragging the current frame past a marker pushes that marker along, so the frame stays
        // inside the range.
        m_startMarker = std::min(m_startMarker, f);
        m_endMarker = std::max(m_endMarker, f);
        SetCurFrame(f, true);
        return;
    case CursorMoveEnd:
        if (lo < m_endMarker && m_endMarker < hi)
            return;
        // The last frame is the stronger limit: with a single frame the end stays at 0 even though
        // start + 1 would be 1.
        m_endMarker = std::max(0, std::min(std::max(f, m_startMarker + 1), n));
        if (m_endMarker != m_currentFrame)
            SetCurFrame(m_endMarker, true);
        return;
    default:
        return;
    }
}

void CZoneCineAdvanced::MouseChangeVariableValueRelease(CPoint point)
{
    MouseCapture::Unlock();
    MouseCapture::ClipCursor(nullptr);
    // Comes before the active check so that the step timer also stops when the cine has been
    // closed meanwhile.
    SetScrollSpeed(0);
    m_pressedButton = kNoButton;
    if (!m_cineActive)
        return;
    // A finished drag runs no button action. Otherwise the release point selects one: 18 switches
    // the working display, 6 changes the speed and 3 toggles playback.
    if (m_lockMode == CursorMoveNone) {
        if (m_buttons[4].PtInRect(point))
            DoAction(18, 0);
        else if (m_buttons[3].PtInRect(point))
            DoAction(6, 0);
        else if (m_buttons[0].PtInRect(point))
            DoAction(3, 0);
    }
    m_lockMode = CursorMoveNone;
    RepaintNow();
}

void CZoneCineAdvanced::OnLButtonUp(UINT flags, CPoint point)
{
    CZoneCine::OnLButtonUp(flags, point);
    // The base released already unless the zone keeps the lock: a second
    // release would run the click's action twice.
    const bool baseReleased = MouseCapture::GetInput() == eInputTouch || !CanLock();
    // A grabbed handle is left alone, so in a zone that keeps its lock it goes on following the
    // pointer after the button is up.
    if (!baseReleased && m_lockMode == CursorMoveNone)
        MouseChangeVariableValueRelease(point);
}

LRESULT CZoneCineAdvanced::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Windows reports the second press of a quick pair as a double click; handled as a plain
    // press, fast clicking on plus steps each time.
    if (message == WM_LBUTTONDBLCLK) {
        OnLButtonDown(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    }
    return CZoneCine::WindowProc(message, wParam, lParam);
}

void CZoneCineAdvanced::OnReleaseMouse()
{
    CZoneCine::OnReleaseMouse();
    SetScrollSpeed(0);
    m_lockMode = CursorMoveNone;
    m_pressedButton = kNoButton;
}

bool CZoneCineAdvanced::GetLockPosition(CPoint& point)
{
    POINT cursor = platform::gui::lastCursorPos();
    ScreenToClient(&cursor);
    const CursorMove hit = HandleHitTest(CPoint(cursor.x, cursor.y));
    if (hit == CursorMoveNone)
        return false;
    const CRect clip = ScreenTrack();
    MouseCapture::ClipCursor(&clip);
    m_lockMode = m_activeHandle = hit;
    point = CPoint(cursor.x, cursor.y);
    return true;
}

CRect CZoneCineAdvanced::ScreenTrack() const
{
    CRect track = m_buttons[5];
    POINT origin{0, 0};
    ClientToScreen(&origin);
    track.OffsetRect(origin.x, origin.y);
    return track;
}

void CZoneCineAdvanced::LockToCine(CursorMove handle)
{
    if (MouseCapture::GetInput() == eInputTouch)
        return;
    MouseCapture::Unlock();
    MouseCapture::ClipCursor(nullptr);
    if (handle == CursorMoveNone || !GetSafeHwnd())
        return;
    const int value = handle == CursorMoveStart ? m_startMarker : handle == CursorMoveEnd ? m_endMarker : m_currentFrame;
    const CRect& track = m_buttons[5];
    const int m = m_handleSize;
    // Inverse of DragHandle's mapping, so the placed cursor reads back as the same frame. For
    // frame 50 of 101, a track from 100 to 520 and a margin of 10, x is 310, and (310 - 110) * 100
    // / 400 is 50 again.
    POINT at{sysutil::round(double(value) / std::max(m_totalFrames - 1, 1) * (track.right - 2 * m - track.left) + m +
                            track.left),
             (track.top + track.bottom) / 2};
    ClientToScreen(&at);
    platform::gui::setCursorPos(at.x, at.y);
    MouseCapture::Lock(this, 0);
    const CRect clip = ScreenTrack();
    MouseCapture::ClipCursor(&clip);
    m_lockMode = m_activeHandle = handle;
    m_tracking = true;
}

void CZoneCineAdvanced::SetScrollSpeed(int speed)
{
    speed = std::clamp(speed, -3, 3);
    // An unchanged speed must not restart the timer or clear the tick count.
    if (speed == m_scrollSpeed)
        return;
    m_scrollTicks = 0;
    const bool wasStill = m_scrollSpeed == 0;
    m_scrollSpeed = speed;
    // The first step comes at once, so a short click moves one frame. StepOnce reads
    // m_scrollSpeed, which is why it is stored first.
    if (wasStill)
        StepOnce();
    if (!GetSafeHwnd())
        return;
    KillTimer(kStepTimer);
    if (std::abs(speed) == 1)
        SetTimer(kStepTimer, 500);
    else if (speed != 0)
        SetTimer(kStepTimer, 100);
}

void CZoneCineAdvanced::StepOnce()
{
    if (m_scrollSpeed == 0)
        return;
    const bool later = m_scrollSpeed > 0;
    // Codes come in pairs, later then earlier: 11 and 12 for the start, 13 and 14 for the end, 15
    // and 16 for the current frame. The end handle at speed -3 gives 13 + 10 + 1 = 24.
    int code = 15;
    if (m_activeHandle == CursorMoveStart)
        code = 11;
    else if (m_activeHandle == CursorMoveEnd)
        code = 13;
    // The ten-frame steps of the same handle.
    if (std::abs(m_scrollSpeed) == 3)
        code += 10;
    DoAction(later ? code : code + 1, 0);
}

void CZoneCineAdvanced::OnTimer(std::uintptr_t id)
{
    CZoneCine::OnTimer(id);
    if (id != kStepTimer)
        return;
    const int s = m_scrollSpeed;
    // Testing the current frame also covers the markers, since stepping a marker makes its frame
    // the current one.
    const bool canMove = (s < 0 && m_currentFrame > 0) || (s > 0 && m_currentFrame < m_totalFrames - 1);
    if (!m_cineActive || m_playing || s == 0 || !canMove) {
        SetScrollSpeed(0);
        return;
    }
    const int sign = s > 0 ? 1 : -1;
    StepOnce();
    // A held button steps at once, again after 500 ms, then five times at 100 ms intervals, and
    // from then on by ten frames.
    if (std::abs(s) == 2 && ++m_scrollTicks >= 5)
        SetScrollSpeed(3 * sign);
    else if (std::abs(s) == 1)
        SetScrollSpeed(2 * sign);
}
