/*
 * Turns Qt mouse events on a window's frame into Windows mouse messages for its owner. Every
 * handler picks a non-client and a client message and passes both to pointer(), which records the
 * input state and then chooses the receiver. A capturing window comes first; otherwise the owner's
 * WM_NCHITTEST answer decides between the client message, the non-client message and none.
 * Painting and resizing are handed to the owner.
 */
#include "platform/gui/NcFrameWidget.h"

#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

WPARAM ncFrameKeyFlags(const QMouseEvent& event)
{
    // Taken from the buttons still held after the event, so a left release carries no MK_LBUTTON
    // while a left press does.
    WPARAM flags = 0;
    if (event.buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event.buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

} // namespace

NcFrameWidget::NcFrameWidget(CWnd* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    // Without tracking Qt reports moves only while a button is down, and hovering over the frame
    // would send no WM_NCMOUSEMOVE.
    setMouseTracking(true);
}

void NcFrameWidget::paintEvent(QPaintEvent*)
{
    m_owner->paintNonClient();
}

void NcFrameWidget::resizeEvent(QResizeEvent*)
{
    m_owner->InvalidateNonClient();
}

// A message of 0 means that this event has no counterpart of that kind, and nothing is sent for
// it.
void NcFrameWidget::pointer(QMouseEvent* event, unsigned nonClientMessage, unsigned clientMessage)
{
    const QPoint screen = event->globalPos();
    // Recorded before any message goes out, so that handlers asking for the cursor or key state
    // see this event's values.
    platform::gui::recordCursorPos(screen.x(), screen.y());
    platform::gui::recordInputState((event->modifiers() & Qt::ShiftModifier) != 0,
                                    (event->modifiers() & Qt::ControlModifier) != 0,
                                    (event->buttons() & Qt::LeftButton) != 0, (event->buttons() & Qt::RightButton) != 0);
    // An accepted event is not passed on by Qt to the parent widget.
    event->accept();
    // A captured pointer reaches the capturing window's client area, as it
    // does anywhere on the screen.
    if (CWnd* capture = CWnd::GetCapture(); capture && capture->widget()) {
        if (!clientMessage)
            return;
        const QPoint point = capture->widget()->mapFromGlobal(screen);
        capture->SendMessage(clientMessage, ncFrameKeyFlags(*event), MAKELPARAM(point.x(), point.y()));
        return;
    }
    // The hit-test handler runs window code that may destroy this widget; m_owner must not be read
    // afterwards unless the guard still holds.
    QPointer<NcFrameWidget> alive(this);
    const LRESULT hit = m_owner->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x(), screen.y()));
    if (!alive || hit == HTTRANSPARENT)
        return;
    // A part of the frame that the window counts as its client area takes
    // client messages there, at client points outside the client rectangle.
    if (hit == HTCLIENT) {
        if (!clientMessage || !m_owner->widget())
            return;
        // Points on the frame can be negative here: with the client origin at screen (108, 130), a
        // pointer at (105, 110) becomes (-3, -20).
        const QPoint point = m_owner->widget()->mapFromGlobal(screen);
        m_owner->SendMessage(clientMessage, ncFrameKeyFlags(*event), MAKELPARAM(point.x(), point.y()));
        return;
    }
    // Non-client messages carry the hit code and screen coordinates, unlike the client messages
    // above with key flags and client coordinates.
    if (nonClientMessage)
        m_owner->SendMessage(nonClientMessage, static_cast<WPARAM>(hit), MAKELPARAM(screen.x(), screen.y()));
}

void NcFrameWidget::mousePressEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    pointer(event, left ? WM_NCLBUTTONDOWN : right ? WM_NCRBUTTONDOWN : 0,
            left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : 0);
}

void NcFrameWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    // A right release has no non-client message, yet it still reaches a capturing window or an
    // HTCLIENT area as WM_RBUTTONUP.
    pointer(event, left ? WM_NCLBUTTONUP : 0, left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : 0);
}

void NcFrameWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    pointer(event, left ? WM_NCLBUTTONDBLCLK : 0, left ? WM_LBUTTONDBLCLK : 0);
}

void NcFrameWidget::mouseMoveEvent(QMouseEvent* event)
{
    pointer(event, WM_NCMOUSEMOVE, WM_MOUSEMOVE);
}
