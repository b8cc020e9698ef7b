/*
 * Answers pointer queries from Qt's application state, giving false or null while no suitable
 * application object exists.
 */
#include "platform/gui/PointerState.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"

#include <QApplication>
#include <QWidget>

namespace platform::gui {

bool leftButtonDown()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

CWnd* windowUnderCursor()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    const POINT cursor = lastCursorPos();
    // The widget hit may be a plain child without a CWnd, so the walk climbs to the nearest
    // ancestor that has one.
    for (QWidget* widget = QApplication::widgetAt(cursor.x, cursor.y); widget; widget = widget->parentWidget()) {
        if (CWnd* window = CWnd::FromWidget(widget))
            return window;
    }
    return nullptr;
}

} // namespace platform::gui
