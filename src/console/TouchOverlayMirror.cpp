/*
 * Mirrors a dialog onto the touch screen and passes touches on the picture back to it. While a
 * dialog is set, a timer makes CaptureScreen draw a scaled picture of it into m_backBuffer and
 * record its place in m_mirrorRect. HandleCapturedDialogClick, called on each touch release, uses
 * that rectangle to turn the point back into dialog coordinates.
 */
#include "console/TouchOverlay.h"

#include "console/TouchLayout.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace {

constexpr std::uintptr_t kMirrorTimer = 1;
constexpr unsigned kMirrorPeriodMs = 100;

// A press and a release of the left button on the widget at a point of it,
// as Qt's own input would bring them.
void clickWidget(QWidget* widget, const QPoint& at)
{
    const QPoint global = widget->mapToGlobal(at);
    // postEvent takes ownership of the event and deletes it after delivery, so it must come from
    // the heap.
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    // The last button argument lists what is still held down, which after the release is nothing.
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

} // namespace

LRESULT CTouchOverlay::OnSetDisplayedDialog(CWnd* dialog)
{
    // At 1024x768 dialogs are not mirrored.
    if (m_resolution == eResolution1024x768)
        return 0;
    CWnd* previous = std::exchange(m_displayedDialog, dialog);
    if (dialog) {
        DisableTouch();
        if (m_currentLayout && m_currentLayout->GetSafeHwnd())
            m_currentLayout->EnableWindow(false);
        SetTimer(kMirrorTimer, kMirrorPeriodMs);
    }
    // The sender gets the dialog that was set before, or null.
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT CTouchOverlay::OnClearDisplayedDialog()
{
    if (!m_displayedDialog)
        return 0;
    m_displayedDialog = nullptr;
    KillTimer(kMirrorTimer);
    if (m_currentLayout && m_currentLayout->GetSafeHwnd())
        m_currentLayout->EnableWindow(true);
    return 0;
}

void CTouchOverlay::OnTimer(std::uintptr_t id)
{
    if (id == kMirrorTimer)
        CaptureScreen();
    ITouchWnd::OnTimer(id);
}

void CTouchOverlay::CaptureScreen()
{
    if (!m_displayedDialog || !m_displayedDialog->GetSafeHwnd() || !m_backBuffer)
        return;
    // The dialog's own picture stands for what the display shows of it.
    const QImage picture = m_displayedDialog->windowWidget()->grab().toImage();
    const int dw = picture.width();
    const int dh = picture.height();
    const int ow = m_backBuffer->width();
    const int oh = m_backBuffer->height();
    if (dw <= 0 || dh <= 0)
        return;
    // The picture keeps its proportions and is never enlarged. A 1600x1200 dialog on an 800x480
    // buffer first becomes 800x600, then 640x480, and is centred at left 80, top 0.
    int width = dw;
    int height = dh;
    if (ow < dw) {
        width = ow;
        height = dh * ow / dw;
    }
    if (oh < height) {
        height = oh;
        // Worked out from the dialog's own size, not from the reduced width, so rounding does not
        // add up.
        width = dw * oh / dh;
    }
    const int left = (ow - width) / 2;
    const int top = (oh - height) / 2;
    m_mirrorRect = CRect(left, top, left + width, top + height);
    QPainter painter(m_backBuffer.get());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(left, top, width, height), picture);
    painter.end();
    Invalidate();
}

void CTouchOverlay::HandleCapturedDialogClick(const CPoint& screenPoint)
{
    // The rectangle is empty until the first capture, so an earlier touch has nothing to hit.
    if (!m_displayedDialog || !m_displayedDialog->GetSafeHwnd() || m_mirrorRect.IsRectEmpty())
        return;
    POINT client{screenPoint.x, screenPoint.y};
    ScreenToClient(&client);
    if (!m_mirrorRect.PtInRect(CPoint(client.x, client.y)))
        return;
    QWidget* dialog = m_displayedDialog->windowWidget();
    // The cast to double keeps the fraction that integer division would lose. In the 640 wide
    // picture at left 80, x 400 gives 320 / 640 * 1600 = 800 in the dialog.
    const int x = static_cast<int>(static_cast<double>(client.x - m_mirrorRect.left) / m_mirrorRect.Width() *
                                   dialog->width());
    const int y = static_cast<int>(static_cast<double>(client.y - m_mirrorRect.top) / m_mirrorRect.Height() *
                                   dialog->height());
    // The click goes to the dialog's own control there, never to the system.
    QWidget* target = dialog->childAt(x, y);
    // childAt gives null where no child lies, and the dialog itself then takes the click.
    if (!target)
        target = dialog;
    clickWidget(target, target->mapFrom(dialog, QPoint(x, y)));
}
