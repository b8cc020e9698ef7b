/*
 * Draws a breast picture with a wand turned to the motor position, and publishes the motor values
 * on each update. DoAction shows or hides the picture and chooses the side; Draw and DrawMask
 * share DrawCommon and differ only in background. The mouse lock and precision input both get the
 * wand's place through WandOnScreen, which converts m_wandPosition from client coordinates. The
 * cursor is clipped while the lock is held and freed in OnReleaseMouse.
 */
#include "Zones/CZoneDizeMotor.h"

#include "Presets/CModeVariableCollection.h"
#include "actions/ActionState.h"
#include "commonui/ImageFile.h"
#include "commonui/LocalizedText.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusImageAttributes.h"
#include "platform/gui/GdiplusMatrix.h"
#include "sysutil/VariableUtility.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const wchar_t* kLeftBreast = L"misc/dize_BrstLt.bmp";
constexpr const wchar_t* kRightBreast = L"misc/dize_BrstRt.bmp";
constexpr const wchar_t* kWand = L"misc/dize_wand.bmp";
// Where the wand is drawn, and where placement puts it, for either side.
constexpr int kWandTop = 30;
constexpr int kWandNearX = 20;
constexpr int kWandFarX = 30;
// Placement keeps the wand this far inside the right and bottom edges.
constexpr int kWandInset = 16;

struct PublishedValue {
    const char* variable;
    const char* label;
    int fallback;
};

// This one table drives both GetVariablesToAssign and UpdateZone, so a new row is assigned and
// published without further code. The variable name also serves as the key of the published state,
// and the label is looked up as localized text.
constexpr PublishedValue kPublished[] = {
    {"Dize-CurrentMotorPos", "zone.dize.currentpos", 0},
    {"Dize-FPV", "zone.dize.fpv", 200},
    {"Dize-Degree", "zone.dize.deg", 0},
};

// Draws a picture unscaled at (x, y) with its black pixels left out.
void drawKeyed(Gdiplus::Graphics& graphics, const Gdiplus::Bitmap& picture, int x, int y,
               const Gdiplus::ImageAttributes& attributes)
{
    const int w = static_cast<int>(picture.GetWidth());
    const int h = static_cast<int>(picture.GetHeight());
    // Source and destination are both w by h pixels, so the resolution stored in the bitmap has no
    // effect on its drawn size.
    graphics.DrawImage(&picture, Gdiplus::Rect{x, y, w, h}, 0, 0, w, h, Gdiplus::UnitPixel, &attributes);
}

} // namespace

CZoneDizeMotor::CZoneDizeMotor(const ZoneInfo& info) : CZone(info)
{
    m_wand = LoadImageFromIconStore(kWand);
    // The left picture matches the initial m_side of 1; DoAction later replaces both together.
    m_breast = LoadImageFromIconStore(kLeftBreast);
    MouseCapture::Register(this);
    m_shown = false;
}

CZoneDizeMotor::~CZoneDizeMotor()
{
    PrecisionMouse::ClearPosition();
    // Pairs with Register in the constructor, so that MouseCapture is not left with a pointer to a
    // destroyed zone.
    MouseCapture::Forget(this);
}

int CZoneDizeMotor::MotorAngle(int position)
{
    // Positions count against the clockwise angle, and fractions round up: 0 gives 360, 2000 gives
    // 270, and 100 gives 355.5 and so 356.
    const float angle = 360.0f - static_cast<float>(position) * 360.0f / static_cast<float>(kCountsPerTurn);
    return static_cast<int>(std::ceil(angle));
}

int CZoneDizeMotor::OnCreate()
{
    if (CZone::OnCreate() == -1)
        return -1;
    if (m_modevariables)
        m_modevariables->AddConsumer(this);
    m_wandPosition = CPoint(m_clientRect.Width() / 2, m_clientRect.Height() / 2);
    return 0;
}

void CZoneDizeMotor::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    for (const PublishedValue& value : kPublished)
        VariableUtility::AddAssignment(list, value.variable, VARTYPE_INTEGER, ACCESS_READ);
}

void CZoneDizeMotor::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    // (0, 0) is taken to mean not placed yet, as when the client area had no size at creation; the
    // wand then goes to the centre.
    if (m_wandPosition.x == 0 && m_wandPosition.y == 0)
        m_wandPosition = CPoint(m_clientRect.Width() / 2, m_clientRect.Height() / 2);
    for (const PublishedValue& value : kPublished) {
        const int read = GetIntVariable(value.variable, value.fallback, value.fallback, nullptr, nullptr);
        ActionState::Signal(ActionStateInfo(m_info.name, ActionStateText, value.variable), GetStr(value.label).str(),
                            read);
    }
}

void CZoneDizeMotor::Draw(CDC* dc)
{
    DrawCommon(dc, ScreenBackground());
}

void CZoneDizeMotor::DrawMask(CDC* dc)
{
    DrawCommon(dc, RGB(255, 255, 255));
}

void CZoneDizeMotor::DrawCommon(CDC* dc, COLORREF background)
{
    const int angle = MotorAngle(GetIntVariable("Dize-CurrentMotorPos", 0, 0, nullptr, nullptr));
    // The fill comes before the test, so a hidden zone is painted over with plain background
    // instead of keeping its old picture.
    dc->FillSolidRect(m_clientRect, background);
    if (!m_shown || !m_wand)
        return;
    m_drawnAngle = angle;
    Gdiplus::ImageAttributes attributes;
    // Only opaque pure black becomes transparent; a nearly black pixel is still drawn.
    const Gdiplus::ColorMap blackToClear{Gdiplus::Color(255, 0, 0, 0), Gdiplus::Color(0, 0, 0, 0)};
    attributes.SetRemapTable(1, &blackToClear, Gdiplus::ColorAdjustTypeBitmap);
    m_wandPosition = CPoint(m_side != 0 ? kWandNearX : kWandFarX, kWandTop);
    Gdiplus::Graphics graphics(dc);
    // The breast is drawn before the transform is set, so only the wand turns. Without a breast
    // picture the wand is drawn alone.
    if (m_breast)
        drawKeyed(graphics, *m_breast, 0, 0, attributes);
    const float cx = static_cast<float>(m_wandPosition.x) + static_cast<float>(m_wand->GetWidth()) / 2.0f;
    const float cy = static_cast<float>(m_wandPosition.y) + static_cast<float>(m_wand->GetHeight()) / 2.0f;
    Gdiplus::Matrix turn;
    // Moves the wand's centre to the origin, turns it there and moves it back, so it spins in
    // place. The appended order matters: GDI+ prepends by default, which would apply these steps
    // in reverse and swing the wand around another point.
    turn.Translate(-cx, -cy, Gdiplus::MatrixOrderAppend);
    turn.Rotate(static_cast<float>(angle), Gdiplus::MatrixOrderAppend);
    turn.Translate(cx, cy, Gdiplus::MatrixOrderAppend);
    graphics.SetTransform(&turn);
    drawKeyed(graphics, *m_wand, m_wandPosition.x, m_wandPosition.y, attributes);
}

void CZoneDizeMotor::DoAction(int code, long value)
{
    // A zone that is not activable ignores both codes, hiding included.
    if (!ZoneActivable())
        return;
    // Code 0 shows the pictogram, with a nonzero value for the left breast and 0 for the right;
    // code 1 hides it. Other codes do nothing.
    if (code == 0) {
        m_side = static_cast<int>(value);
        m_breast = LoadImageFromIconStore(value != 0 ? kLeftBreast : kRightBreast);
        Activate();
    } else if (code == 1) {
        // Cleared before the redraw, which then paints only the background.
        m_shown = false;
        PrecisionMouse::ClearPosition();
        if (GetSafeHwnd())
            RedrawWindow();
        ReleaseMouse();
    }
}

void CZoneDizeMotor::Activate()
{
    m_shown = true;
    if (GetSafeHwnd())
        RedrawWindow();
}

void CZoneDizeMotor::MouseChangeVariableValueRelease(CPoint)
{
}

// The wheel changes no variable here; it asks for a repaint and passes this zone to the precision
// input.
void CZoneDizeMotor::WheelChangeVariableValue(int)
{
    if (!ZoneActivated() && !m_systemvariables)
        return;
    if (GetSafeHwnd())
        Invalidate();
    PrecisionMouse::UpdateHandler(this);
}

bool CZoneDizeMotor::HitTest(CPoint)
{
    return true;
}

void CZoneDizeMotor::MouseChangeVariableValue(CPoint point)
{
    PlaceProbe(point);
    PrecisionMouse::UpdateHandler(this);
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneDizeMotor::PlaceProbe(CPoint)
{
    int x = m_side != 0 ? kWandFarX : kWandNearX;
    int y = kWandTop;
    // The lower bound is applied last, so a tiny client area gives 0 and not a negative place: for
    // x = 30, a width of 40 gives 24, and a width of 10 gives -6 and then 0.
    x = std::max(std::min(x, m_clientRect.Width() - kWandInset), 0);
    y = std::max(std::min(y, m_clientRect.Height() - kWandInset), 0);
    m_wandPosition = CPoint(x, y);
}

// Gives the top left corner of the unturned wand, not its centre. Without a window the client
// coordinates are returned unconverted.
CPoint CZoneDizeMotor::WandOnScreen() const
{
    POINT at = m_wandPosition;
    if (GetSafeHwnd())
        ClientToScreen(&at);
    return CPoint(at.x, at.y);
}

bool CZoneDizeMotor::CanAutoLock()
{
    return ZoneActivable();
}

bool CZoneDizeMotor::LockMouse(CPoint* where)
{
    // The base lock has to succeed before the cursor is clipped, so a refused lock leaves the
    // cursor free.
    if (!ZoneActivable() || !CZone::LockMouse(where))
        return false;
    CRect screen;
    GetBackgroundRect(screen);
    MouseCapture::ClipCursor(&screen);
    return true;
}

bool CZoneDizeMotor::GetLockPosition(CPoint& point)
{
    point = WandOnScreen();
    // Asking for the position also moves the cursor there, except with touch input.
    if (MouseCapture::GetInput() != eInputTouch)
        platform::gui::setCursorPos(point.x, point.y);
    return true;
}

void CZoneDizeMotor::SetLock(int)
{
    m_tracking = true;
    m_selected = true;
    CRect screen;
    GetBackgroundRect(screen);
    MouseCapture::ClipCursor(&screen);
    CPoint point;
    GetLockPosition(point);
    if (GetSafeHwnd())
        RedrawWindow();
}

void CZoneDizeMotor::OnReleaseMouse()
{
    // Undoes the clipping of LockMouse and SetLock; without it the cursor would stay confined
    // after the release.
    MouseCapture::ClipCursor(nullptr);
    CZone::OnReleaseMouse();
}

void CZoneDizeMotor::GetAutoPoints(std::vector<POINT>& points)
{
    // The wand is offered as a point only for touch input, and only while it is shown on a visible
    // window that can be locked.
    if (!GetSafeHwnd() || !IsWindowVisible() || !m_shown || !CanLock() || !ZoneActivable() ||
        MouseCapture::GetInput() != eInputTouch)
        return;
    points.push_back(WandOnScreen());
}

bool CZoneDizeMotor::SetPrecisionPoint(POINT point)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !ZoneActivable())
        return false;
    PlaceProbe(CPoint(point.x, point.y));
    Invalidate();
    return true;
}

POINT CZoneDizeMotor::GetPrecisionPoint()
{
    return WandOnScreen();
}
