#include "platform/gui/CDC.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/RasterOps.h"

#include <utility>

int CDC::SetStretchBltMode(int mode)
{
    return std::exchange(m_stretchMode, mode);
}

namespace {

// A negative extent names the rectangle that ends at its start coordinate,
// walked backwards: [start + extent + 1, start]. True when it was negative.
bool normalise(int& start, int& extent)
{
    if (extent >= 0)
        return false;
    extent = -extent;
    start = start - extent + 1;
    return true;
}

} // namespace

// A same-size copy between 32-bit colour images, mirrored or not, wholly
// inside both: one pass, as a display's flipped frame takes it. False when
// the general path has to do it.
bool CDC::mirrorPlainly(int x, int y, int width, int height, const QImage& source, int sx, int sy, int sourceWidth,
                        int sourceHeight, DWORD rop, bool mirrorX, bool mirrorY)
{
    if (rop != SRCCOPY || IsMonochrome() || width != sourceWidth || height != sourceHeight ||
        m_image->depth() != 32 || source.depth() != 32 || x < 0 || y < 0 || sx < 0 || sy < 0 ||
        x + width > m_image->width() || y + height > m_image->height() || sx + width > source.width() ||
        sy + height > source.height())
        return false;
    for (int j = 0; j < height; ++j) {
        auto* out = reinterpret_cast<std::uint32_t*>(m_image->scanLine(y + j)) + x;
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(source.constScanLine(sy + (mirrorY ? height - 1 - j : j))) + sx;
        if (mirrorX)
            for (int i = 0; i < width; ++i)
                out[i] = 0xFF000000u | in[width - 1 - i];
        else
            rasterops::copyOpaqueRow(out, in, width);
    }
    return true;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sourceWidth,
                     int sourceHeight, DWORD rop)
{
    // A printer takes the picture as it stands: no raster operation, no
    // mirroring.
    if (m_devicePainter)
        return source && source->m_image && width > 0 && height > 0 && sourceWidth > 0 && sourceHeight > 0 &&
               drawImageOnDevice(x, y, width, height, *source->m_image, sx, sy, sourceWidth, sourceHeight);
    if (!m_image || !source || !source->m_image || width == 0 || height == 0 || sourceWidth == 0 ||
        sourceHeight == 0)
        return false;
    // Opposite signs on one axis mirror the picture along it.
    const bool mirrorX = normalise(x, width) != normalise(sx, sourceWidth);
    const bool mirrorY = normalise(y, height) != normalise(sy, sourceHeight);
    if (mirrorPlainly(x, y, width, height, *source->m_image, sx, sy, sourceWidth, sourceHeight, rop, mirrorX, mirrorY))
        return true;
    QImage part = source->m_image->copy(sx, sy, sourceWidth, sourceHeight);
    if (mirrorX || mirrorY)
        part = part.mirrored(mirrorX, mirrorY);
    if (width != sourceWidth || height != sourceHeight) {
        const Qt::TransformationMode mode =
            m_stretchMode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation;
        part = part.convertToFormat(QImage::Format_ARGB32).scaled(width, height, Qt::IgnoreAspectRatio, mode);
    }
    if (part.format() != m_image->format())
        part = part.convertToFormat(m_image->format());
    rasterops::blt(*m_image, x, y, width, height, &part, 0, 0, rop, brushPixel());
    if (IsMonochrome())
        m_selected->snapToMonochrome();
    return true;
}
