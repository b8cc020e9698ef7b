/*
 * Decodes image bytes into an ARGB bitmap and draws parts of it addressed in HIMETRIC units.
 * Loading tries a fixed list of formats and keeps the first image that decodes; the constructor
 * derives the physical size from pixels and resolution. Rendering reverses that conversion and
 * flips the vertical axis to get the pixel rectangle to draw.
 */
#include "platform/gui/OlePicture.h"

#include "platform/gui/CDC.h"
#include "platform/gui/GdiplusGraphics.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <array>
#include <cmath>

namespace platform::gui {
namespace {

constexpr long kHimetricPerMetre = 100000;
constexpr int kDefaultDotsPerMetre = 3780; // 96 pixels per inch

long toHimetric(int pixels, int dotsPerMetre)
{
    if (dotsPerMetre <= 0)
        dotsPerMetre = kDefaultDotsPerMetre;
    // For example, 96 pixels at 3780 dots per metre give 2539.68, rounded to 2540, which is one
    // inch.
    return std::lround(static_cast<double>(pixels) * kHimetricPerMetre / dotsPerMetre);
}

} // namespace

OlePicture::OlePicture(const QImage& image)
    : m_bitmap(image.convertToFormat(QImage::Format_ARGB32)),
      m_width(toHimetric(image.width(), image.dotsPerMeterX())),
      m_height(toHimetric(image.height(), image.dotsPerMeterY()))
{
}

std::shared_ptr<const OlePicture> OlePicture::load(const void* data, std::size_t size)
{
    static const std::array<const char*, 5> kFormats{"bmp", "jpeg", "gif", "ico", "png"};
    if (!data || size == 0)
        return nullptr;
    // Wraps the caller's memory without copying it, so data must stay valid until load returns.
    const QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data), static_cast<int>(size));
    for (const char* format : kFormats) {
        // Each format gets a fresh buffer, so a failed attempt cannot leave the read position
        // moved for the next one.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        if (!reader.canRead())
            continue;
        const QImage image = reader.read();
        if (!image.isNull())
            return std::make_shared<const OlePicture>(image);
    }
    return nullptr;
}

bool OlePicture::render(CDC* dc, int x, int y, int cx, int cy, long xSrc, long ySrc, long cxSrc, long cySrc) const
{
    if (!dc || cx <= 0 || cy <= 0 || cxSrc == 0 || cySrc == 0 || m_width <= 0 || m_height <= 0)
        return false;
    const double scaleX = static_cast<double>(m_bitmap.GetWidth()) / m_width;
    const double scaleY = static_cast<double>(m_bitmap.GetHeight()) / m_height;
    // HIMETRIC y grows upward from the picture's bottom edge.
    const long top = cySrc < 0 ? ySrc : ySrc + cySrc;
    const int sx = static_cast<int>(std::lround(xSrc * scaleX));
    // Pixel rows count down from the top. With a height of 2540 over 96 rows, ySrc 1270 and cySrc
    // -1270 give top 1270, row 48 and 48 rows: the lower half.
    const int sy = static_cast<int>(std::lround((m_height - top) * scaleY));
    const int sw = static_cast<int>(std::lround(std::labs(cxSrc) * scaleX));
    const int sh = static_cast<int>(std::lround(std::labs(cySrc) * scaleY));
    Gdiplus::Graphics graphics(dc);
    return graphics.DrawImage(&m_bitmap, Gdiplus::Rect{x, y, cx, cy}, sx, sy, sw, sh, Gdiplus::UnitPixel) ==
           Gdiplus::Ok;
}

} // namespace platform::gui
