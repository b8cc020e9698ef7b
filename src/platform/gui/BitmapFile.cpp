/*
 * Decodes the file as BMP whatever its extension, and replaces the old bitmap only once the new
 * handle exists.
 */
#include "platform/gui/BitmapFile.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiBitmap.h"

#include <QImage>
#include <QString>

BOOL LoadBitmapFile(CBitmap& bitmap, const std::wstring& path)
{
    const QImage image(QString::fromStdWString(path), "BMP");
    HBITMAP loaded = GdiBitmap::fromImage(image);
    if (!loaded)
        return false;
    bitmap.DeleteObject();
    return bitmap.Attach(loaded);
}
