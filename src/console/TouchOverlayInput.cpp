/*
 * Turns touch screen reports into mouse messages for the window under the finger. WindowProc
 * routes the overlay's private messages. OnTouchChange scales a report to screen pixels, picks the
 * target window and posts press, move or release to it. m_pressed, m_moveCount and m_pressPoint
 * carry the state of one touch from report to report, and a release is also offered to the
 * mirrored dialog.
 */
#include "console/TouchOverlay.h"

#include "actions/IActionHandler.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/sysutil.h"

#include <QApplication>
#include <QWidget>

namespace {

// The strategy action that tells where the touch screen was touched.
constexpr int kTouchedPointAction = 22;
constexpr ActionType kStrategyAction = ActionType(8);

// The application's window at a screen point.
CWnd* windowAt(const CPoint& point)
{
    // Not every widget has a CWnd of its own, so the search climbs the parents to the nearest one
    // that has.
    for (QWidget* widget = QApplication::widgetAt(point.x, point.y); widget; widget = widget->parentWidget())
        if (CWnd* window = CWnd::FromWidget(widget))
            return window;
    return nullptr;
}

} // namespace

LRESULT CTouchOverlay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTouchChangeMessage)
        return OnTouchChange(wParam, lParam);
    if (message == kReloadLayoutsMessage)
        return OnReloadLayouts(wParam);
    if (message == kSetDisplayedDialogMessage)
        return OnSetDisplayedDialog(reinterpret_cast<CWnd*>(wParam));
    if (message == kClearDisplayedDialogMessage)
        return OnClearDisplayedDialog();
    // Nonzero tells the system that the background is done, so nothing is erased before OnPaint
    // covers the area.
    if (message == WM_ERASEBKGND)
        return 1;
    return ITouchWnd::WindowProc(message, wParam, lParam);
}

LRESULT CTouchOverlay::OnTouchChange(WPARAM wParam, LPARAM lParam)
{
    const bool down = (wParam & 1) != 0;
    CRect rect;
    GetWindowRect(&rect);
    // A release ignores the coordinates in lParam and is reported where the touch began.
    CPoint point = m_pressPoint;
    if (down) {
        const int px = static_cast<int>(lParam & 0xFF);
        const int py = static_cast<int>((lParam >> 16) & 0xFF);
        // Both axes run from 0 to 255 and y counts from the bottom. On a 1024 wide overlay px 128
        // gives 514, and py 255 gives the top edge, each before m_touchOrigin is added.
        point = CPoint(sysutil::round(px / 255.0 * rect.Width() + m_touchOrigin.x),
                       sysutil::round((255 - py) / 255.0 * rect.Height() + m_touchOrigin.y));
    } else if (utilsOrvena::isGosmelBuild()) {
        // y goes into the high 16 bits and x into the low ones: (300, 200) becomes 200 * 65536 +
        // 300 = 13107500.
        const int parameter = static_cast<int>((static_cast<unsigned>(point.y) << 16) | (point.x & 0xFFFF));
        IActionHandler::HandleAction(kStrategyAction, kTouchedPointAction, parameter, 0);
    }
    // While a window is being dragged it gets the messages, even when the finger has left it.
    CWnd* target = m_dragee && m_dragee->GetSafeHwnd() ? m_dragee : windowAt(point);
    POINT client{point.x, point.y};
    if (target)
        target->ScreenToClient(&client);
    const LPARAM at = MAKELPARAM(client.x, client.y);
    const auto post = [target, at](UINT message, WPARAM flags) {
        if (target)
            target->PostMessage(message, flags, at);
    };
    if (!down) {
        post(WM_LBUTTONUP, 0);
        m_pressed = false;
        m_moveCount = 0;
        HandleCapturedDialogClick(point);
    } else if (m_pressed) {
        // The second report after the press is dropped.
        if (++m_moveCount != 2)
            post(WM_MOUSEMOVE, MK_LBUTTON);
    } else {
        m_pressPoint = point;
        post(WM_LBUTTONDOWN, MK_LBUTTON);
        m_pressed = true;
        m_moveCount = 0;
    }
    return 0;
}
