/*
 * Renders part of a window's widget, children included, through Qt and hands the pixels to a
 * bitmap object.
 */
#include "platform/gui/WindowGrab.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/GdiBitmap.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace platform::gui {

bool grabClientArea(const CWnd& window, const CRect& area, CBitmap& into)
{
    QWidget* widget = window.widget();
    if (!widget || area.Width() <= 0 || area.Height() <= 0)
        return false;
    const QImage image = widget->grab(QRect(area.left, area.top, area.Width(), area.Height()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return false;
    // Released only once the new image exists, so the failures above leave the old bitmap in
    // place.
    into.DeleteObject();
    return into.Attach(GdiBitmap::fromImage(image));
}

} // namespace platform::gui
