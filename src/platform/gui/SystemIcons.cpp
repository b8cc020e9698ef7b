#include "platform/gui/SystemIcons.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStyle>

namespace platform::gui {

QImage systemIcon(SystemIcon kind, int size)
{
    if (QApplication::instance() == nullptr)
        return {};
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
    if (kind == SystemIcon::Warning)
        pixmap = QStyle::SP_MessageBoxWarning;
    else if (kind == SystemIcon::Error)
        pixmap = QStyle::SP_MessageBoxCritical;
    return QApplication::style()->standardIcon(pixmap).pixmap(size, size).toImage();
}

} // namespace platform::gui
