/*
 * Keeps an enlarged copy of the main window around m_centre and turns touches on it into new
 * points for the handler. SetPrecisionHandler and the touch methods go through startFollowing,
 * which stores the handler and centre and keeps one timer running. Each tick copies the window
 * into m_view and invalidates the page, and Draw then composes m_view with the buttons. When there
 * is nothing left to follow, tick stops the timer and blanks the view. m_centre is in screen
 * coordinates while touches arrive in panel coordinates; PanelToScreen converts between them using
 * m_scale.
 */
#include "console/TouchPanelPrecision.h"

#include "Presets/CSystemVariableCollection.h"
#include "commonui/IPrecisionHandler.h"
#include "commonui/PrecisionMouse.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "console/SelectedBitmapDC.h"
#include "console/TouchButton.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/WindowGrab.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <climits>

namespace {

constexpr int kPrecisionPanelType = 29;
const TouchPanelRegistration g_precisionRegistration(kPrecisionPanelType, &MakeTouchPage<CTouchPanelPrecision>);

constexpr COLORREF kPrecisionNoButtonFace = 0x050505;
// Almost black but not black: Draw copies the view with black as the transparent colour, so black
// pixels of the view come out in this fill.
constexpr COLORREF kPrecisionViewFill = 0x010101;

// Button styles hold red in bits 16 to 23, while a COLORREF holds it in the low byte, so the
// channels are taken apart and packed again: 0xFF102030 becomes RGB(0x10, 0x20, 0x30), which is
// 0x302010. The alpha byte is dropped.
COLORREF precisionFaceColour(std::uint32_t argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

} // namespace

CTouchPanelPrecision::CTouchPanelPrecision()
{
    PrecisionMouse::Register(this);
}

// Unregistering matches the constructor's Register, so PrecisionMouse is not left with a pointer
// to a destroyed page.
CTouchPanelPrecision::~CTouchPanelPrecision()
{
    PrecisionMouse::Unregister(this);
    stopTimer();
}

int CTouchPanelPrecision::panelWidth() const
{
    return m_info.right - m_info.left;
}

// Takes the smallest top among the buttons that have a window; INT_MAX marks that none was found.
// The view bitmap, the touch conversion and Draw all use this height, so they agree on where the
// view ends.
int CTouchPanelPrecision::GetViewHeight() const
{
    int top = INT_MAX;
    for (const auto& button : m_buttons)
        if (button->GetSafeHwnd())
            top = std::min(top, static_cast<int>(button->GetWindowPlacementRect().top));
    return top == INT_MAX ? m_info.bottom - m_info.top : top;
}

// Without a positive size no bitmap is left at all, which is why the users of m_view test its
// handle first. tick calls this again while the handle is missing.
void CTouchPanelPrecision::makeView()
{
    m_view.DeleteObject();
    const int width = panelWidth();
    const int height = GetViewHeight();
    if (width <= 0 || height <= 0)
        return;
    m_view.CreateBitmap(width, height, 1, 32, nullptr);
    blankView();
}

void CTouchPanelPrecision::blankView()
{
    if (!m_view.GetSafeHandle())
        return;
    SelectedBitmapDC view(m_view);
    const QImage& image = m_view.GetSafeHandle()->image;
    view.dc().FillSolidRect(CRect(0, 0, image.width(), image.height()), RGB(0, 0, 0));
}

int CTouchPanelPrecision::ModifyPanel(const PanelInfo& info)
{
    if (!CTouchPanel::ModifyPanel(info))
        return 0;
    // The bitmap's size comes from m_info and the buttons, so it is made again after a successful
    // change of the panel.
    makeView();
    return 1;
}

void CTouchPanelPrecision::SetPrecisionHandler(IPrecisionHandler* handler)
{
    if (!handler) {
        // A null handler still starts the timer: the next tick finds nothing to follow, stops the
        // timer and blanks the view, so clearing is done in one place.
        startFollowing(nullptr, POINT{0, 0});
        return;
    }
    startFollowing(handler, handler->GetPrecisionPoint());
}

// Sets the handler, the centre and a fresh tick count, and starts the timer unless one is already
// running. Without a window it changes nothing and returns false, since the timer belongs to the
// window.
bool CTouchPanelPrecision::startFollowing(IPrecisionHandler* handler, POINT centre)
{
    if (!GetSafeHwnd())
        return false;
    m_handler = handler;
    m_centre = centre;
    m_ticks = 0;
    if (!m_timer)
        m_timer = static_cast<std::uint32_t>(SetTimer(kRefreshTimerId, kRefreshPeriod));
    return true;
}

void CTouchPanelPrecision::stopTimer()
{
    if (m_timer && GetSafeHwnd())
        KillTimer(kRefreshTimerId);
    m_timer = 0;
    m_ticks = 0;
}

// The middle of the view stands for m_centre, and a distance from the middle shrinks by the scale.
// In a panel 400 wide at scale 2, a touch at x = 300 gives (300 - 200) / 2 = 50, so the point lies
// 50 pixels right of m_centre.x. Negative panel points are refused and leave the output untouched.
bool CTouchPanelPrecision::PanelToScreen(POINT panel, POINT& screen) const
{
    if (panel.x < 0 || panel.y < 0)
        return false;
    const int scale = std::max(m_scale, kMinScale);
    // Integer divisions truncate toward zero, as the original's did.
    screen.x = (panel.x - panelWidth() / 2) / scale + m_centre.x;
    screen.y = (panel.y - GetViewHeight() / 2) / scale + m_centre.y;
    return true;
}

void CTouchPanelPrecision::moveHandlerTo(POINT panel)
{
    POINT screen{};
    if (!m_handler || !PanelToScreen(panel, screen))
        return;
    // The view stays still while the finger drags: only a release centres it.
    if (m_handler->SetPrecisionPoint(screen))
        startFollowing(m_handler, m_centre);
}

LRESULT CTouchPanelPrecision::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    const CTouchButton* button = lParam ? buttonOf(reinterpret_cast<HWND>(lParam)) : nullptr;
    if (!button)
        return result;
    if (button->GetName() == L"btnIncScale")
        ++m_scale;
    else if (button->GetName() == L"btnDecScale")
        --m_scale;
    // The clamp runs after a press of any button found here, so the scale cannot leave 1 to 10; at
    // 10, a further btnIncScale goes to 11 and straight back.
    m_scale = std::clamp(m_scale, kMinScale, kMaxScale);
    return result;
}

void CTouchPanelPrecision::OnLButtonDown(UINT flags, CPoint point)
{
    CTouchPanel::OnLButtonDown(flags, point);
    // With the mouse captured, moves and the release still arrive here when the finger leaves the
    // page.
    SetCapture();
    moveHandlerTo(point);
}

void CTouchPanelPrecision::OnMouseMove(UINT flags, CPoint point)
{
    CTouchPanel::OnMouseMove(flags, point);
    if (flags & MK_LBUTTON)
        moveHandlerTo(point);
}

void CTouchPanelPrecision::OnLButtonUp(UINT flags, CPoint point)
{
    CTouchPanel::OnLButtonUp(flags, point);
    if (GetCapture() == this)
        ReleaseCapture();
    if (!m_handler)
        return;
    POINT screen{};
    if (PanelToScreen(point, screen))
        m_handler->SetPrecisionPoint(screen);
    // The new centre is read back from the handler rather than taken from the touch, so the view
    // centres on the point the handler really holds, even if it refused or adjusted the one sent.
    startFollowing(m_handler, m_handler->GetPrecisionPoint());
}

void CTouchPanelPrecision::OnTimer(std::uintptr_t id)
{
    if (id == kRefreshTimerId)
        tick();
    CTouchPanel::OnTimer(id);
}

// One refresh step. The order matters: the handler may be dropped first, and the same tick then
// sees the null handler, stops the timer and blanks the view instead of copying once more.
void CTouchPanelPrecision::tick()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd()) {
        stopTimer();
        return;
    }
    ++m_ticks;
    const CSystemVariableCollection* system = m_params ? m_params->systemVariables : nullptr;
    // Counting starts again with each startFollowing, so this is time since the last accepted
    // touch or handler change. In the Measurements user mode, or without system variables, the
    // handler is kept however long that is.
    if (m_ticks >= kFollowTicks && system && !system->IsUserModeMeasurements())
        m_handler = nullptr;
    if (!m_view.GetSafeHandle())
        makeView();
    m_scale = std::max(m_scale, kMinScale);
    if (m_handler && m_centre.x >= 0 && m_centre.y >= 0) {
        copyMainWindow(*main);
    } else {
        stopTimer();
        blankView();
    }
    Invalidate();
}

// Picks the part of the main window to enlarge, lays it on a black picture of the same size, and
// stretches that picture over the whole view.
void CTouchPanelPrecision::copyMainWindow(CWnd& main)
{
    if (!m_view.GetSafeHandle())
        return;
    const int width = panelWidth();
    const int height = GetViewHeight();
    // The source is the view divided by the scale: for a width of 400 at scale 2, halfWidth is 100
    // and 200 source pixels are stretched to 400. The minimum of 1 keeps the source from becoming
    // empty in a very small view.
    const int halfWidth = std::max(width / (2 * m_scale), 1);
    const int halfHeight = std::max(height / (2 * m_scale), 1);
    // A copy is converted to client coordinates, because m_centre itself must stay in screen
    // coordinates for the next tick and for PanelToScreen.
    POINT centre = m_centre;
    main.ScreenToClient(&centre);
    // Near the left or top edge the rectangle is shifted, not cut: a centre x of 30 with halfWidth
    // 100 gives 0 to 200. Its size stays 2 * halfWidth by 2 * halfHeight, so the enlargement does
    // not change.
    const CRect source(std::max(0, centre.x - halfWidth), std::max(0, centre.y - halfHeight),
                       std::max(0, centre.x - halfWidth) + 2 * halfWidth,
                       std::max(0, centre.y - halfHeight) + 2 * halfHeight);
    // The part of the source inside the client area, on black: the window
    // has nothing to show beyond its edges.
    CRect client;
    main.GetClientRect(&client);
    CRect inside;
    inside.IntersectRect(source, client);
    CBitmap picture;
    picture.CreateBitmap(source.Width(), source.Height(), 1, 32, nullptr);
    SelectedBitmapDC pictureDC(picture);
    pictureDC.dc().FillSolidRect(CRect(0, 0, source.Width(), source.Height()), RGB(0, 0, 0));
    CBitmap grabbed;
    if (!inside.IsRectEmpty() && platform::gui::grabClientArea(main, inside, grabbed)) {
        SelectedBitmapDC grabbedDC(grabbed);
        pictureDC.dc().BitBlt(inside.left - source.left, inside.top - source.top, inside.Width(), inside.Height(),
                              &grabbedDC.dc(), 0, 0, SRCCOPY);
    }
    SelectedBitmapDC view(m_view);
    view.dc().StretchBlt(0, 0, width, height, &pictureDC.dc(), 0, 0, source.Width(), source.Height(), SRCCOPY);
}

// Composes the page in a memory bitmap and paints it to the target in one step at the end, so that
// the rounded clip applies to the background, view and buttons alike.
void CTouchPanelPrecision::Draw(CDC* dc)
{
    QImage* target = dc ? dc->image() : nullptr;
    const int width = panelWidth();
    const int height = m_info.bottom - m_info.top;
    if (!target || width <= 0 || height <= 0)
        return;
    CBitmap composed;
    composed.CreateBitmap(width, height, 1, 32, nullptr);
    SelectedBitmapDC memory(composed);
    CDC& canvas = memory.dc();
    // What the target already shows comes first; it remains visible in the middle half of the
    // button row, which the two fills below do not cover.
    canvas.BitBlt(0, 0, width, height, dc, 0, 0, SRCCOPY);

    const int viewHeight = GetViewHeight();
    COLORREF face = kPrecisionNoButtonFace;
    if (!m_buttons.empty())
        face = precisionFaceColour(m_buttons.back()->GetButtonStyle()->states[0].facePrimary);
    canvas.FillSolidRect(CRect(0, viewHeight, width / 4, height), face);
    canvas.FillSolidRect(CRect(width - width / 4, viewHeight, width, height), face);
    canvas.FillSolidRect(CRect(0, 0, width, viewHeight), kPrecisionViewFill);
    if (m_view.GetSafeHandle()) {
        SelectedBitmapDC view(m_view);
        canvas.TransparentBlt(0, 0, width, viewHeight, &view.dc(), 0, 0, width, viewHeight, RGB(0, 0, 0));
    }
    for (const auto& button : m_buttons) {
        if (!button->IsButtonVisible())
            continue;
        const CRect place = button->GetWindowPlacementRect();
        // Moves the origin to the button's corner so that RenderTo can draw from 0, 0; the old
        // origin is put back before the next button.
        const CPoint origin = canvas.SetViewportOrg(place.left, place.top);
        button->RenderTo(&canvas);
        canvas.SetViewportOrg(origin.x, origin.y);
    }

    // The drawing stays 2.5 pixels inside the rounded border.
    QTransform inset;
    // Maps x to x * (1 - 5 / width) + 2.5: for a width of 200, 0 goes to 2.5 and 200 to 197.5, and
    // likewise for the height.
    inset.translate(2.5, 2.5);
    inset.scale(1.0 - 5.0 / width, 1.0 - 5.0 / height);
    QPainter painter(target);
    painter.setClipPath(inset.map(m_outline.path()));
    painter.drawImage(0, 0, composed.GetSafeHandle()->image);
}
