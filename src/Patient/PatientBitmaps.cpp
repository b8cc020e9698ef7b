/*
 * Draws the two strips with QPainter at run time and cuts a strip into single images for an image
 * list. A strip from LoadPatientBitmap goes to AddMaskedBitmap with its own background colour as
 * the mask. Cutting goes by the list's image width, not by kPatientBitmapTile, so a list for these
 * strips needs images 16 wide.
 */
#include "Patient/PatientBitmaps.h"

#include "platform/gui/CImageList.h"

#include <QColor>
#include <QPainter>
#include <QPolygon>

namespace {

constexpr int kPatientBitmapTile = 16;

// A filled triangle pointing up or down, centred in the tile at left.
void drawPatientArrow(QPainter& painter, int left, bool up)
{
    const int top = 5;
    const int bottom = 10;
    QPolygon arrow;
    if (up)
        arrow << QPoint(left + 8, top) << QPoint(left + 12, bottom) << QPoint(left + 4, bottom);
    else
        arrow << QPoint(left + 4, top) << QPoint(left + 12, top) << QPoint(left + 8, bottom);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(QColor(64, 64, 64));
    // QPainter leaves antialiasing off unless asked, so no pixel blends with the background and an
    // exact colour match finds all of it.
    painter.drawPolygon(arrow);
}

QImage patientSortArrows()
{
    QImage bitmap(2 * kPatientBitmapTile, kPatientBitmapTile, QImage::Format_RGB888);
    bitmap.fill(QColor(255, 255, 255));
    QPainter painter(&bitmap);
    drawPatientArrow(painter, 0, true);
    drawPatientArrow(painter, kPatientBitmapTile, false);
    return bitmap;
}

// Seven plain icons: a framed square in a colour of its own each.
QImage patientTabIcons()
{
    constexpr int kIcons = 7;
    QImage bitmap(kIcons * kPatientBitmapTile, kPatientBitmapTile, QImage::Format_RGB888);
    bitmap.fill(QColor(0, 128, 128));
    QPainter painter(&bitmap);
    for (int i = 0; i < kIcons; ++i) {
        // Whole-number division spreads the hues as 0, 51, 102, 154, 205, 257 and 308, all below
        // the 360 that fromHsv does not accept.
        const QColor colour = QColor::fromHsv(i * 360 / kIcons, 160, 220);
        painter.setPen(colour.darker(160));
        painter.setBrush(colour);
        painter.drawRect(i * kPatientBitmapTile + 2, 2, 11, 11);
    }
    return bitmap;
}

} // namespace

QImage LoadPatientBitmap(PatientBitmap id)
{
    return id == PatientBitmap::SortArrows ? patientSortArrows() : patientTabIcons();
}

int AddMaskedBitmap(CImageList& images, const QImage& bitmap, COLORREF mask)
{
    const int width = images.GetImageSize().cx;
    if (width <= 0 || bitmap.isNull())
        return -1;
    const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    int first = -1;
    // A rest narrower than one image is dropped: 112 wide cut by 20 gives five images and leaves
    // 12 columns out.
    for (int left = 0; left + width <= bitmap.width(); left += width) {
        // The 24-bit strip has no alpha channel, so the copy needs one before pixels can turn
        // transparent.
        QImage tile = bitmap.copy(left, 0, width, bitmap.height()).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                if ((tile.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF))
                    tile.setPixel(x, y, qRgba(0, 0, 0, 0));
        const int index = images.Add(tile);
        if (first < 0)
            first = index;
    }
    return first;
}
