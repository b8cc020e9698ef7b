#include "platform/gui/SysColor.h"

#include <QGuiApplication>
#include <QPalette>

COLORREF GetSysColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    QColor color(Qt::black);
    if (index == COLOR_WINDOWTEXT)
        color = palette.color(QPalette::WindowText);
    else if (index == COLOR_BTNFACE)
        color = palette.color(QPalette::Button);
    return RGB(color.red(), color.green(), color.blue());
}
