/*
 * Creates, measures and frees the pixel stores that bitmap handles point to. create and fromImage
 * return heap objects that live until DeleteObject. The depth is not stored: bitsPerPixel derives
 * it from the monochrome flag and the image format.
 */
#include "platform/gui/GdiBitmap.h"

#include "platform/gui/VectorUpperState.h"

#include <QColor>

HBITMAP GdiBitmap::create(int width, int height, int bitsPerPixel)
{
    if (width < 0 || height < 0)
        return nullptr;
    auto bitmap = new GdiBitmap;
    switch (bitsPerPixel) {
    case 1:
        bitmap->image = QImage(width, height, QImage::Format_RGB32);
        bitmap->monochrome = true;
        break;
    case 24:
        bitmap->image = QImage(width, height, QImage::Format_BGR888);
        break;
    case 32:
        bitmap->image = QImage(width, height, QImage::Format_RGB32);
        break;
    default:
        delete bitmap;
        return nullptr;
    }
    bitmap->image.fill(0xFF000000u);
    // Every memory context makes one of these, once per drawn frame.
    clearVectorUpperState();
    return bitmap;
}

HBITMAP GdiBitmap::fromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    auto bitmap = new GdiBitmap;
    // Formats other than BGR888 become RGB32, which leaves bitsPerPixel just 24 and 32 to tell
    // apart.
    bitmap->image = image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_RGB32);
    return bitmap;
}

int GdiBitmap::bitsPerPixel() const
{
    if (monochrome)
        return 1;
    return image.format() == QImage::Format_BGR888 ? 24 : 32;
}

void GdiBitmap::snapToMonochrome()
{
    for (int y = 0; y < image.height(); ++y) {
        // Reading the row as 32-bit words relies on the RGB32 image that create gives a monochrome
        // bitmap.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qGray(row[x]) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
}

BITMAP GdiBitmap::describe() const
{
    BITMAP info;
    info.bmWidth = image.width();
    info.bmHeight = image.height();
    info.bmBitsPixel = static_cast<std::uint16_t>(bitsPerPixel());
    // A monochrome row counts as packed bits in 16-bit words, not as the words held: width 17
    // gives (32 / 16) * 2 = 4 bytes.
    info.bmWidthBytes = monochrome ? ((image.width() + 15) / 16) * 2 : static_cast<int>(image.bytesPerLine());
    return info;
}

bool DeleteObject(HBITMAP bitmap)
{
    if (!bitmap)
        return false;
    delete bitmap;
    return true;
}
