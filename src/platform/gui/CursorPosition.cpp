/*
 * Holds one process-wide pointer position under a mutex; setCursorPos records it first and then
 * moves the real pointer only when the application instance is a Qt GUI one.
 */
#include "platform/gui/CursorPosition.h"

#include <QCursor>
#include <QGuiApplication>

#include <mutex>

namespace platform::gui {

namespace {
std::mutex positionMutex;
POINT position{0, 0};
} // namespace

bool setCursorPos(int x, int y)
{
    recordCursorPos(x, y);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QCursor::setPos(x, y);
    return true;
}

void recordCursorPos(int x, int y)
{
    std::lock_guard lock(positionMutex);
    position = POINT{x, y};
}

POINT lastCursorPos()
{
    std::lock_guard lock(positionMutex);
    return position;
}

} // namespace platform::gui
