/*
 * Resolves a native handle to its widget and makes that the parent, which later supplies the area
 * to centre on.
 */
#include "platform/gui/QWinWidget.h"

#include "platform/gui/CWnd.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

QWidget* HostWidget(HWND host)
{
    CWnd* window = host != nullptr ? CWnd::FromHandle(host) : nullptr;
    return window != nullptr ? window->widget() : nullptr;
}

} // namespace

// Qt::Window keeps this a separate window despite the parent, which still deletes it on its own
// destruction.
QWinWidget::QWinWidget(HWND host) : QWidget(HostWidget(host), Qt::Window) {}

void QWinWidget::showCentered()
{
    QRect area;
    if (parentWidget() != nullptr)
        area = QRect(parentWidget()->mapToGlobal(QPoint(0, 0)), parentWidget()->size());
    else if (QGuiApplication::primaryScreen() != nullptr)
        area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect frame = geometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
    show();
}
