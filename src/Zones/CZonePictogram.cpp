/*
 * Shows a body-mark figure from the preset with a probe wand that the operator drags or turns.
 * Mouse, wheel and precision input change m_state, and painting reads it back through DrawCommon.
 * Taking the mouse needs two steps: LockMouse first switches the user mode to pictograms, and
 * UpdateZone takes the lock once it sees that mode. UpdateZone also compares the activation
 * variable with this zone's value and hands the state between zones through the two static
 * members. The index in m_state and the bitmap in m_figure are separate, so whoever replaces the
 * index must also reload the figure.
 */
#include "Zones/CZonePictogram.h"

#include "Presets/CItemGroup.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CPictogram.h"
#include "Presets/CSystemVariableCollection.h"
#include "Presets/PresetAssignment.h"
#include "commonui/ImageFile.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "foundation/CEntity.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusImageAttributes.h"
#include "platform/gui/GdiplusMatrix.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"
#include "widgets/MaskedBitmap.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kWheelStep = 120;
// Pixels the pointer must exceed before the trackball turns the wand by one step.
constexpr int kTurnDistance = 9;

} // namespace

CZonePictogram::PictogramState CZonePictogram::m_lastState;
// Not owned. It points to the zone that became active and still waits for the state of the zone
// being left.
CZonePictogram* CZonePictogram::m_updateRecipient = nullptr;

CZonePictogram::CZonePictogram(const ZoneInfo& info) : CZone(info)
{
    m_wand = LoadImageFromIconStore(L"misc/probewand.bmp");
    m_degrees = sysutil::GetProfileIntW(L"Settings\\Pictograms", L"Degrees", 10);
    MouseCapture::Register(this);
}

CZonePictogram::~CZonePictogram()
{
    // An active zone leaves its state behind for the next pictogram zone. The waiting pointer is
    // dropped because it may refer to this object.
    PrecisionMouse::ClearPosition();
    if (IsActive())
        m_lastState = m_state;
    m_updateRecipient = nullptr;
    MouseCapture::Forget(this);
}

int CZonePictogram::OnCreate()
{
    if (CZone::OnCreate() == -1)
        return -1;
    if (m_modevariables) {
        m_modevariables->AddConsumer(this);
        LoadFigures(m_modevariables->GetActivePresetAssignmentMap());
    }
    // The first figure is loaded here only for its size, as the index is still -1. Window and zone
    // rectangle take that size with their top-left corner kept, and m_clientRect is read again
    // because the wand is centred from it below.
    if (!m_figures.empty() && MaskedBitmap::LoadFromFile(m_figure, m_figures.front().c_str())) {
        const CSize size = MaskedBitmap::GetSize(m_figure);
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        GetClientRect(&m_clientRect);
        CRect rect = GetZoneRect();
        rect.right = rect.left + size.cx;
        rect.bottom = rect.top + size.cy;
        SetZoneRect(rect);
    }
    m_state.wand = CPoint(m_clientRect.Width() / 2, m_clientRect.Height() / 2);
    return 0;
}

bool CZonePictogram::PlacingPictograms()
{
    return !m_systemvariables || m_systemvariables->IsUserModePictograms();
}

void CZonePictogram::LoadFigures(const PresetUtility::PresetAssignment& assignment)
{
    GetFiles(assignment);
}

void CZonePictogram::GetFiles(const PresetUtility::PresetAssignment& assignment)
{
    // Clearing first means that a preset whose group does not load ends with an empty list, on
    // which NextImage and PreviousImage do nothing.
    m_figures.clear();
    CItemGroup<CPictogram, CPictogram> group;
    if (!group.load(assignment.getSource().GetValueEntity(L"pictograms", false)))
        return;
    for (const CPictogram& pictogram : group)
        m_figures.push_back(kvzPath::getPath(kvzPath::Pictograms, pictogram.getName().str()));
}

void CZonePictogram::LoadCurrentFigure()
{
    if (m_state.index < 0 || m_state.index >= static_cast<int>(m_figures.size()))
        return;
    // A file that does not load leaves the figure shown before.
    MaskedBitmap::LoadFromFile(m_figure, m_figures[m_state.index].c_str());
}

void CZonePictogram::NextImage()
{
    if (m_figures.empty())
        return;
    // Wraps to the first figure after the last. From -1, no figure chosen, it arrives at 0.
    m_state.index = m_state.index + 1 >= static_cast<int>(m_figures.size()) ? 0 : m_state.index + 1;
    LoadCurrentFigure();
    if (GetSafeHwnd())
        Invalidate();
}

void CZonePictogram::PreviousImage()
{
    if (m_figures.empty())
        return;
    m_state.index = m_state.index - 1 < 0 ? static_cast<int>(m_figures.size()) - 1 : m_state.index - 1;
    LoadCurrentFigure();
    if (GetSafeHwnd())
        Invalidate();
}

// Loads the bitmap for the current index by stepping forward and back. With five figures, index 4
// goes to 0 and returns to 4.
void CZonePictogram::ReloadFigure()
{
    NextImage();
    PreviousImage();
}

void CZonePictogram::Activate()
{
    m_state.shown = true;
    if (m_state.index == -1)
        NextImage();
    if (GetSafeHwnd())
        Invalidate();
    // Outside the pictogram mode this call only switches the mode, and the mouse is locked by a
    // later UpdateZone.
    LockMouse(nullptr);
}

void CZonePictogram::DoAction(int code, long value)
{
    if (!ZoneActivable() || !IsActive())
        return;
    switch (code) {
    case 0:
        Activate();
        break;
    case 1:
        m_state.shown = false;
        PrecisionMouse::ClearPosition();
        if (GetSafeHwnd())
            Invalidate();
        ReleaseMouse();
        break;
    case 2:
        NextImage();
        break;
    case 3:
        PreviousImage();
        break;
    case 4: {
        m_trackball = !m_trackball;
        CPoint point;
        // Called for its side effect: it puts the cursor on the wand, so both ways of moving start
        // from there. The returned point is not needed.
        GetLockPosition(point);
        break;
    }
    case 5:
        WheelChangeVariableValue(kWheelStep);
        break;
    case 6:
        WheelChangeVariableValue(-kWheelStep);
        break;
    case 7: {
        if (m_figures.empty())
            break;
        const int last = static_cast<int>(m_figures.size()) - 1;
        // -1 selects none; any other value outside the list the first figure.
        m_state.index = value == -1 ? -1 : (value < -1 || value > last ? 0 : static_cast<int>(value));
        // With five figures, 4 selects the last one, while 5 or -2 selects the first. For -1
        // nothing is loaded and DrawCommon paints just the background.
        LoadCurrentFigure();
        if (GetSafeHwnd())
            Invalidate();
        break;
    }
    default:
        break;
    }
}

void CZonePictogram::WheelChangeVariableValue(int delta)
{
    if (!ZoneActivated() && !(m_systemvariables && m_systemvariables->IsUserModePictograms()))
        return;
    // Whole wheel steps count, so a delta under 120 turns nothing. With 10 degrees a step, a delta
    // of 240 adds 20, which takes 350 to 370 and then to 10. Turning back from 5 gives -5, then
    // 355. Exactly 360 is kept.
    m_state.angle += (delta / kWheelStep) * m_degrees;
    if (m_state.angle < 0)
        m_state.angle += 360;
    if (m_state.angle > 360)
        m_state.angle -= 360;
    if (GetSafeHwnd())
        Invalidate();
    PrecisionMouse::UpdateHandler(this);
}

void CZonePictogram::TurnWithTrackball(CPoint point)
{
    const int dx = std::abs(point.x - m_state.reference.x);
    const int dy = std::abs(point.y - m_state.reference.y);
    const int distance = static_cast<int>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
    // The distance is measured from the point of the last turn, so slow movement adds up: 6 across
    // and 8 down make 10 and turn one step. The sign comes from the horizontal direction alone,
    // with leftward movement increasing the angle.
    if (distance > kTurnDistance) {
        WheelChangeVariableValue(point.x < m_state.reference.x ? kWheelStep : -kWheelStep);
        m_state.reference = point;
    }
    if (MouseCapture::GetInput() == eInputTouch)
        return;
    // The pointer wraps inside the zone, so that the trackball can turn on and on.
    CPoint wrapped = point;
    // The landing places lie just inside the limits, so a wrapped pointer does not wrap straight
    // back. In a zone 200 pixels high, y of 1 or less goes to 198 and y above 198 goes to 2.
    const int bottom = m_clientRect.bottom - 2;
    const int right = m_clientRect.right - 2;
    if (point.y <= 1)
        wrapped.y = bottom;
    else if (point.y > bottom)
        wrapped.y = 2;
    else if (point.x <= 1)
        wrapped.x = right;
    else if (point.x > right)
        wrapped.x = 2;
    else
        return;
    POINT screen{wrapped.x, wrapped.y};
    if (GetSafeHwnd())
        ClientToScreen(&screen);
    platform::gui::setCursorPos(screen.x, screen.y);
}

void CZonePictogram::MouseChangeVariableValue(CPoint point)
{
    if (!IsLocked())
        return;
    if (m_trackball) {
        TurnWithTrackball(point);
    } else {
        PlaceProbe(point.x, point.y);
        PrecisionMouse::UpdateHandler(this);
    }
    if (GetSafeHwnd())
        Invalidate();
}

// Takes client coordinates. The upper limit is applied before the lower one, so a zone smaller
// than the margin gives 0 and not a negative position. At a width of 200, x of 190 becomes 184.
void CZonePictogram::PlaceProbe(int x, int y)
{
    CPoint wand(x - m_clientRect.left, y - m_clientRect.top);
    wand.x = std::min(static_cast<int>(wand.x), m_clientRect.Width() - kWandMargin);
    wand.y = std::min(static_cast<int>(wand.y), m_clientRect.Height() - kWandMargin);
    wand.x = std::max(static_cast<int>(wand.x), 0);
    wand.y = std::max(static_cast<int>(wand.y), 0);
    m_state.wand = wand;
}

// Releasing the button ends the pictogram mode. The lock itself is given up in UpdateZone, which
// unlocks when the mode is off.
void CZonePictogram::MouseChangeVariableValueRelease(CPoint)
{
    if (m_systemvariables && m_systemvariables->IsUserModePictograms())
        m_systemvariables->ToggleUserModePictograms();
}

bool CZonePictogram::CanAutoLock()
{
    return ZoneActivable() && IsActive();
}

void CZonePictogram::ClipToZone()
{
    if (!GetSafeHwnd())
        return;
    CRect rect;
    GetBackgroundRect(rect);
    MouseCapture::ClipCursor(&rect);
}

bool CZonePictogram::LockMouse(CPoint* where)
{
    if (!ZoneActivable())
        return false;
    // PlacingPictograms is true when there are no system variables, so the pointer can be used in
    // this branch.
    if (!PlacingPictograms()) {
        // The update that follows the switch asks for the lock again.
        m_systemvariables->ToggleUserModePictograms();
        return false;
    }
    if (!CZone::LockMouse(where))
        return false;
    m_trackball = false;
    ClipToZone();
    return true;
}

// Marks the zone as locked by setting the flags directly, without the mode switch in LockMouse,
// then confines the cursor and moves it to the wand.
void CZonePictogram::SetLock(int)
{
    m_tracking = true;
    m_selected = true;
    m_trackball = false;
    ClipToZone();
    CPoint point;
    GetLockPosition(point);
    if (GetSafeHwnd())
        Invalidate();
}

CPoint CZonePictogram::WandOnScreen() const
{
    POINT at{m_state.wand.x, m_state.wand.y};
    if (GetSafeHwnd())
        ClientToScreen(&at);
    return CPoint(at.x, at.y);
}

// Besides reporting the wand's screen position, this moves the cursor there, except for touch
// input.
bool CZonePictogram::GetLockPosition(CPoint& point)
{
    point = WandOnScreen();
    if (MouseCapture::GetInput() != eInputTouch)
        platform::gui::setCursorPos(point.x, point.y);
    return true;
}

void CZonePictogram::OnReleaseMouse()
{
    // Undoes ClipToZone; otherwise the cursor would stay confined after the lock is gone.
    MouseCapture::ClipCursor(nullptr);
    CZone::OnReleaseMouse();
}

void CZonePictogram::GetAutoPoints(std::vector<POINT>& points)
{
    if (MouseCapture::GetInput() != eInputTouch || !GetSafeHwnd() || !IsWindowVisible() || !m_state.shown ||
        !CanLock() || !ZoneActivable())
        return;
    const CPoint wand = WandOnScreen();
    points.push_back(POINT{wand.x, wand.y});
}

bool CZonePictogram::HitTest(CPoint point)
{
    const bool mode = !m_systemvariables || m_systemvariables->IsUserModeImaging() ||
                      m_systemvariables->IsUserModePictograms();
    return m_state.shown && mode && CZone::HitTest(point);
}

// Receives screen coordinates, the same kind that GetPrecisionPoint returns, and converts them for
// PlaceProbe.
bool CZonePictogram::SetPrecisionPoint(POINT point)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !ZoneActivable())
        return false;
    ScreenToClient(&point);
    PlaceProbe(point.x, point.y);
    Invalidate();
    return true;
}

POINT CZonePictogram::GetPrecisionPoint()
{
    const CPoint wand = WandOnScreen();
    return POINT{wand.x, wand.y};
}

void CZonePictogram::TakeState(const PictogramState& state)
{
    m_state = state;
    ReloadFigure();
}

void CZonePictogram::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    // The value is -1 until the first update has read it. Both flags must be worked out before the
    // two members are overwritten below.
    const bool first = m_activationValue == -1;
    const bool wasActive = !first && m_activationValue == m_activationVariable;
    m_activationVariable = GetIntVariable("Activation variable", -1, -1, nullptr, nullptr);
    m_activationValue = GetIntVariable("Activation value", -1, -1, nullptr, nullptr);
    const bool active = m_activationValue == m_activationVariable;
    if (first && active) {
        m_state = m_lastState;
        // A wand at 0, 0 is how a state that was never placed looks, so it is centred.
        if (m_state.wand == CPoint(0, 0))
            m_state.wand = CPoint(m_clientRect.Width() / 2, m_clientRect.Height() / 2);
        ReloadFigure();
    } else if (!m_frozen) {
        // The zone being left publishes its state and also pushes it to a waiting zone. If that
        // zone holds the mouse, the cursor has to follow the wand to its new place.
        if (wasActive && !active) {
            m_lastState = m_state;
            if (m_updateRecipient && m_updateRecipient != this) {
                CZonePictogram* recipient = m_updateRecipient;
                recipient->TakeState(m_state);
                if (recipient->IsLocked() && MouseCapture::GetInput() != eInputTouch) {
                    const CPoint wand = recipient->WandOnScreen();
                    platform::gui::setCursorPos(wand.x, wand.y);
                }
            }
            m_updateRecipient = nullptr;
        } else if (!wasActive && active) {
            // Zones with values 0 and 1, updated in that order, show why there are two ways. Going
            // from 0 to 1, zone 0 has already stored its state when zone 1 takes it. Going from 1
            // to 0, zone 0 is reached first, so it registers and zone 1 delivers the state when
            // its own turn comes.
            if (m_activationValue != 0) {
                TakeState(m_lastState);
                m_updateRecipient = nullptr;
            } else {
                m_updateRecipient = this;
            }
        }
    }
    if (!m_systemvariables)
        return;
    // The user mode decides about the lock, so locking and unlocking follow a mode change made
    // anywhere.
    if (m_systemvariables->IsUserModePictograms()) {
        if (!IsLocked())
            LockMouse(nullptr);
    } else if (IsLocked()) {
        MouseCapture::Unlock();
    }
}

// Clears the shared state as well, so that a zone activated later does not inherit an index into
// the previous preset's figures.
void CZonePictogram::ResetState()
{
    PictogramState reset;
    reset.wand = CPoint(m_clientRect.Width() / 2, m_clientRect.Height() / 2);
    m_state = reset;
    m_lastState = reset;
    m_updateRecipient = nullptr;
}

void CZonePictogram::OnChangePreset(const PresetUtility::PresetAssignment& assignment)
{
    // The list must be new before ReloadFigure, which picks its files from it.
    LoadFigures(assignment);
    ResetState();
    ReloadFigure();
}

// Picture and mask share this code, so their shapes agree and only the background differs.
void CZonePictogram::DrawCommon(CDC* dc, COLORREF background)
{
    dc->FillSolidRect(m_clientRect, background);
    if (!m_activationMatch || !m_state.shown || m_state.index == -1)
        return;
    MaskedBitmap::DrawTransparent(dc, m_figure, 0, 0, RGB(0, 0, 0), 0);
    if (!m_wand)
        return;
    const int width = static_cast<int>(m_wand->GetWidth());
    const int height = static_cast<int>(m_wand->GetHeight());
    Gdiplus::Graphics graphics(dc);
    Gdiplus::Matrix turn;
    // Turns about the centre of the wand image, not its corner: a 40 by 20 image at 100, 50 turns
    // about 120, 60.
    turn.RotateAt(static_cast<float>(m_state.angle), m_state.wand.x + width / 2.0f, m_state.wand.y + height / 2.0f);
    graphics.SetTransform(&turn);
    Gdiplus::ImageAttributes attributes;
    // Both ends of the key are black, so exactly black pixels of the wand image stay transparent.
    attributes.SetColorKey(Gdiplus::Color(255, 0, 0, 0), Gdiplus::Color(255, 0, 0, 0));
    graphics.DrawImage(m_wand.get(), Gdiplus::Rect(m_state.wand.x, m_state.wand.y, width, height), 0, 0, width, height,
                       Gdiplus::UnitPixel, &attributes);
}

void CZonePictogram::Draw(CDC* dc)
{
    DrawCommon(dc, m_modevariables ? static_cast<COLORREF>(m_modevariables->GetBkgColor()) : RGB(0, 0, 0));
}

void CZonePictogram::DrawMask(CDC* dc)
{
    DrawCommon(dc, RGB(255, 255, 255));
}
