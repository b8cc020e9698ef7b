#include "platform/gui/SysColor.h"

#include <QGuiApplication>
#include <QPalette>

COLORREF GetSysColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    QColor color(Qt::black);
    switch (index) {
    case COLOR_BACKGROUND: color = palette.color(QPalette::Dark); break;
    case COLOR_WINDOW: color = palette.color(QPalette::Base); break;
    case COLOR_WINDOWTEXT: color = palette.color(QPalette::WindowText); break;
    case COLOR_ACTIVECAPTION: color = palette.color(QPalette::Active, QPalette::Highlight); break;
    case COLOR_INACTIVECAPTION: color = palette.color(QPalette::Mid); break;
    case COLOR_CAPTIONTEXT: color = palette.color(QPalette::HighlightedText); break;
    // Grey, as the platform's inactive titles are.
    case COLOR_INACTIVECAPTIONTEXT: color = palette.color(QPalette::Dark); break;
    case COLOR_ACTIVEBORDER: color = palette.color(QPalette::Window); break;
    case COLOR_HIGHLIGHT: color = palette.color(QPalette::Highlight); break;
    case COLOR_HIGHLIGHTTEXT: color = palette.color(QPalette::HighlightedText); break;
    case COLOR_BTNFACE: color = palette.color(QPalette::Button); break;
    case COLOR_BTNSHADOW: color = palette.color(QPalette::Dark); break;
    case COLOR_GRAYTEXT: color = palette.color(QPalette::Disabled, QPalette::Text); break;
    case COLOR_BTNTEXT: color = palette.color(QPalette::ButtonText); break;
    case COLOR_BTNHIGHLIGHT: color = palette.color(QPalette::Light); break;
    case COLOR_3DDKSHADOW: color = palette.color(QPalette::Shadow); break;
    case COLOR_3DLIGHT: color = palette.color(QPalette::Midlight); break;
    default: break;
    }
    return RGB(color.red(), color.green(), color.blue());
}
