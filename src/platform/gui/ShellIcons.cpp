/*
 * Turns shell items into indices of one shared image list. An item is described as a place, the
 * place picks a Qt icon, and the icon is rendered to pixels that are looked up or added. Public
 * calls first go through the function that fills the list, so that the generic file icon takes
 * index 0 before other icons are added.
 */
#include "platform/gui/ShellIcons.h"

#include "platform/ShellNamespace.h"

#include <QApplication>
#include <QByteArray>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

#include <map>

namespace platform {

namespace {

struct SystemImageList {
    CImageList list;
    // An icon is known by its pixels, so that items showing the same
    // picture share one image.
    std::map<QByteArray, int> indexOfPixels;
};

bool haveWidgetsApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QIcon shellIconOf(const ShellPlace& place)
{
    QFileIconProvider provider;
    switch (place.kind) {
    case ShellPlace::Kind::None:
        return {};
    case ShellPlace::Kind::Desktop:
        return provider.icon(QFileIconProvider::Desktop);
    case ShellPlace::Kind::Computer:
        return provider.icon(QFileIconProvider::Computer);
    case ShellPlace::Kind::Drive:
        return provider.icon(QFileIconProvider::Drive);
    case ShellPlace::Kind::Folder:
    case ShellPlace::Kind::File:
        break;
    }
    // Folders and files get here; their icon is looked up by path.
    return provider.icon(QFileInfo(QString::fromStdWString(place.path)));
}

// The index of the picture in the list, adding it when it is new; 0 when
// the icon has no picture.
int indexOfIcon(SystemImageList& images, const QIcon& icon, bool open)
{
    const QSize size(ShellIcons::kSmallIconSize, ShellIcons::kSmallIconSize);
    QImage picture = icon.pixmap(size, QIcon::Normal, open ? QIcon::On : QIcon::Off).toImage();
    if (picture.isNull())
        return 0;
    // A fixed size and format make equal pictures equal byte for byte: 16 x 16 pixels of 4 bytes
    // give a 1024-byte key.
    picture = picture.convertToFormat(QImage::Format_ARGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray pixels(reinterpret_cast<const char*>(picture.constBits()), static_cast<int>(picture.sizeInBytes()));
    const auto known = images.indexOfPixels.find(pixels);
    if (known != images.indexOfPixels.end())
        return known->second;
    const int index = images.list.Add(picture);
    // A failed add is not recorded, so the next request for this picture tries again.
    if (index < 0)
        return 0;
    images.indexOfPixels.emplace(std::move(pixels), index);
    return index;
}

SystemImageList& systemImageList()
{
    static SystemImageList images;
    // Testing the count rather than filling once lets a call made before the QApplication exists
    // leave the list empty and a later one fill it.
    if (images.list.GetImageCount() == 0 && haveWidgetsApplication()) {
        images.list.Create(ShellIcons::kSmallIconSize, ShellIcons::kSmallIconSize, 0, 0, 0);
        indexOfIcon(images, QFileIconProvider().icon(QFileIconProvider::File), false);
    }
    return images;
}

} // namespace

CImageList& ShellIcons::smallImageList()
{
    return systemImageList().list;
}

int ShellIcons::iconIndex(LPCITEMIDLIST item, unsigned flags)
{
    SystemImageList& images = systemImageList();
    if (!haveWidgetsApplication())
        return 0;
    const ShellPlace place = ShellNamespace::describe(item);
    // Any place but a file asks for the icon's On state; with SHGFI_OPENICON a folder gives true,
    // a file false.
    const bool open = (flags & SHGFI_OPENICON) && place.kind != ShellPlace::Kind::File;
    return indexOfIcon(images, shellIconOf(place), open);
}

int ShellIcons::networkIconIndex()
{
    SystemImageList& images = systemImageList();
    if (!haveWidgetsApplication())
        return 0;
    return indexOfIcon(images, QFileIconProvider().icon(QFileIconProvider::Network), false);
}

} // namespace platform
