#include "platform/gui/GdiplusGraphics.h"

#include "platform/gui/GdiplusBitmap.h"

namespace Gdiplus {

Graphics::Graphics(Bitmap* target)
{
    if (target && !target->image().isNull()) {
        m_painter.begin(&target->image());
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
}

Status Graphics::Clear(const Color& color)
{
    if (!m_painter.isActive())
        return InvalidParameter;
    m_painter.save();
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.fillRect(m_painter.device()->width() > 0 ? QRect(0, 0, m_painter.device()->width(),
                                                               m_painter.device()->height())
                                                       : QRect(),
                       QColor::fromRgba(color.GetValue()));
    m_painter.restore();
    return Ok;
}

Status Graphics::FillRectangle(const SolidBrush* brush, const Rect& rect)
{
    if (!m_painter.isActive() || !brush)
        return InvalidParameter;
    m_painter.fillRect(QRect(rect.X, rect.Y, rect.Width, rect.Height), QColor::fromRgba(brush->GetColor().GetValue()));
    return Ok;
}

Status Graphics::DrawImage(const Bitmap* image, int x, int y)
{
    if (!m_painter.isActive() || !image)
        return InvalidParameter;
    m_painter.drawImage(x, y, image->image());
    return Ok;
}

Status Graphics::DrawImage(const Bitmap* image, const Rect& target, int sx, int sy, int sw, int sh, Unit)
{
    if (!m_painter.isActive() || !image)
        return InvalidParameter;
    m_painter.drawImage(QRect(target.X, target.Y, target.Width, target.Height), image->image(),
                        QRect(sx, sy, sw, sh));
    return Ok;
}

} // namespace Gdiplus
