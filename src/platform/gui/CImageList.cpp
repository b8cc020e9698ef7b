/*
 * Cuts bitmaps into ARGB images of one size and paints them by index with a QPainter. Create has
 * to come first, because both Add overloads refuse while the size is zero. Create also empties the
 * list, so indices handed out before it no longer hold.
 */
#include "platform/gui/CImageList.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiBitmap.h"

#include <QPainter>

BOOL CImageList::Create(int width, int height, unsigned, int, int)
{
    if (width <= 0 || height <= 0)
        return false;
    m_size = CSize(width, height);
    m_images.clear();
    return true;
}

int CImageList::Add(const CBitmap* bitmap, COLORREF mask)
{
    if (m_size.cx <= 0 || !bitmap || !bitmap->GetSafeHandle())
        return -1;
    const QImage source = bitmap->GetSafeHandle()->image.convertToFormat(QImage::Format_ARGB32);
    // Integer division drops a leftover strip: with 16-pixel images a 70-pixel bitmap gives 4. A
    // bitmap narrower than 16 still gives 1, and QImage::copy fills the part beyond its edge with
    // transparent pixels.
    const int count = std::max(1, source.width() / m_size.cx);
    const QRgb transparent = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    const int first = GetImageCount();
    for (int i = 0; i < count; ++i) {
        QImage image = source.copy(i * m_size.cx, 0, m_size.cx, m_size.cy);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            // The alpha byte is masked off on both sides, so a pixel matches the mask by colour
            // whatever its alpha.
            for (int x = 0; x < image.width(); ++x)
                if ((row[x] & 0xFFFFFFu) == (transparent & 0xFFFFFFu))
                    row[x] = 0;
        }
        m_images.push_back(std::move(image));
    }
    return first;
}

int CImageList::Add(const QImage& image)
{
    if (m_size.cx <= 0 || image.isNull())
        return -1;
    QImage copy = image.convertToFormat(QImage::Format_ARGB32);
    if (copy.size() != QSize(m_size.cx, m_size.cy))
        copy = copy.scaled(m_size.cx, m_size.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.push_back(std::move(copy));
    return GetImageCount() - 1;
}

const QImage* CImageList::image(int index) const
{
    return index >= 0 && index < GetImageCount() ? &m_images[static_cast<std::size_t>(index)] : nullptr;
}

BOOL CImageList::Draw(CDC* dc, int index, POINT at) const
{
    const QImage* picture = image(index);
    if (!dc || !dc->image() || !picture)
        return false;
    QPainter painter(dc->image());
    painter.drawImage(at.x, at.y, *picture);
    return true;
}
