#include "platform/gui/SystemMetrics.h"

#include <atomic>

#include "platform/gui/CWnd.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

int GetSystemMetrics(int index)
{
    // The platform's classic sizes: the controls' layouts are measured in them.
    switch (index) {
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CXHTHUMB:
        return 17;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CYCAPTION:
        return 22;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    default:
        return 0;
    }
}

namespace platform::gui {

CRect workAreaNearest(const CWnd* window)
{
    QScreen* screen = nullptr;
    if (window && window->widget()) {
        const QWidget* widget = window->widget();
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        screen = QGuiApplication::screenAt(centre);
        if (!screen)
            screen = widget->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return CRect();
    const QRect area = screen->availableGeometry();
    return CRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
}

namespace {
std::atomic<bool> g_dragFullWindows{true};
} // namespace

bool dragFullWindows()
{
    return g_dragFullWindows.load();
}

void setDragFullWindows(bool on)
{
    g_dragFullWindows.store(on);
}

} // namespace platform::gui
