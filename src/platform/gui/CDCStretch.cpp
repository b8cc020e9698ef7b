#include "platform/gui/CDC.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/RasterOps.h"

#include <utility>

int CDC::SetStretchBltMode(int mode)
{
    return std::exchange(m_stretchMode, mode);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sourceWidth,
                     int sourceHeight, DWORD rop)
{
    if (!m_image || !source || !source->m_image || width <= 0 || height <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0)
        return false;
    const Qt::TransformationMode mode =
        m_stretchMode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation;
    const QImage scaled = source->m_image->copy(sx, sy, sourceWidth, sourceHeight)
                              .convertToFormat(QImage::Format_ARGB32)
                              .scaled(width, height, Qt::IgnoreAspectRatio, mode)
                              .convertToFormat(m_image->format());
    rasterops::blt(*m_image, x, y, width, height, &scaled, 0, 0, rop, brushPixel());
    if (IsMonochrome())
        m_selected->snapToMonochrome();
    return true;
}
