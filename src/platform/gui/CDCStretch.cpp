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

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sourceWidth,
                     int sourceHeight, DWORD rop)
{
    if (!m_image || !source || !source->m_image || width == 0 || height == 0 || sourceWidth == 0 ||
        sourceHeight == 0)
        return false;
    // Opposite signs on one axis mirror the picture along it.
    const bool mirrorX = normalise(x, width) != normalise(sx, sourceWidth);
    const bool mirrorY = normalise(y, height) != normalise(sy, sourceHeight);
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
