#include "widgets/MaskedBitmap.h"

#include "platform/Utf8.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusImageAttributes.h"
#include "sysutil/kvzPath.h"

#include <QImage>
#include <QImageReader>
#include <QString>

namespace MaskedBitmap {

bool LoadFromFile(CBitmap& bitmap, const wchar_t* path)
{
    if (!path)
        return false;
    QImageReader reader(QString::fromStdWString(path), "bmp");
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    const HBITMAP loaded = GdiBitmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
    if (!loaded)
        return false;
    bitmap.DeleteObject();
    bitmap.Attach(loaded);
    return true;
}

bool LoadFromIconStore(CBitmap& bitmap, const wchar_t* name)
{
    if (!name)
        return false;
    return LoadFromFile(bitmap, kvzPath::getPath(kvzPath::Icons, name).c_str());
}

CSize GetSize(CBitmap& bitmap)
{
    BITMAP info;
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&info))
        return CSize(0, 0);
    return CSize(info.bmWidth, info.bmHeight);
}

bool Draw(CDC* dc, CBitmap& bitmap, int x, int y)
{
    if (!dc || !bitmap.GetSafeHandle())
        return false;
    // Device and logical units are the same here: every context maps pixels
    // one to one.
    const CSize size = GetSize(bitmap);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* previous = memory.SelectObject(&bitmap);
    dc->BitBlt(x, y, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
    return true;
}

bool DrawTransparent(CDC* dc, CBitmap& bitmap, int x, int y, unsigned long transparent, double divisor)
{
    if (!dc || !bitmap.GetSafeHandle())
        return false;
    const auto picture = Gdiplus::Bitmap::FromHBITMAP(bitmap.GetSafeHandle());
    if (!picture)
        return false;
    // The key is a 0x00BBGGRR colour: turned into red, green and blue before
    // it is compared with the picture's pixels.
    Gdiplus::Color key;
    key.SetFromCOLORREF(static_cast<COLORREF>(transparent & 0xFFFFFFu));
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorKey(key, key);
    int width = static_cast<int>(picture->GetWidth());
    int height = static_cast<int>(picture->GetHeight());
    if (divisor != 0) {
        width = static_cast<int>(width / divisor);
        height = static_cast<int>(height / divisor);
    }
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(picture.get(), Gdiplus::Rect{x, y, width, height}, 0, 0, width, height, Gdiplus::UnitPixel,
                       &attributes);
    return true;
}

} // namespace MaskedBitmap
