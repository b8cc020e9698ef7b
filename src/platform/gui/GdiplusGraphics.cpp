/*
 * Draws shapes, pictures and text through one QPainter, which a constructor opens on the image of
 * a bitmap or device context. Without a usable image the painter stays inactive, and the drawing
 * and state calls answer InvalidParameter, so isActive() is the validity test throughout. Fills
 * build a QPainterPath and hand it to the brush, except FillPie, which paints a plain colour
 * itself. Outlines other than DrawPie end in strokeOutline, which checks painter and pen and
 * converts the Pen with qtPen. Smoothing, clip and transform live in the painter and affect later
 * calls.
 */
#include "platform/gui/GdiplusGraphics.h"

#include "platform/gui/CDC.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusImageAttributes.h"
#include "platform/gui/GdiplusMatrix.h"
#include "platform/gui/GdiplusPath.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QString>

#include <algorithm>

namespace Gdiplus {

// The painter keeps working on the bitmap's own image, so the bitmap must outlive this object.
// Smooth scaling starts on here, and m_smoothByDefault records that for a later return to
// InterpolationModeDefault.
Graphics::Graphics(Bitmap* target)
{
    if (target && !target->image().isNull()) {
        m_painter.begin(&target->image());
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_smoothByDefault = true;
    }
}

// Unlike the bitmap case, both smoothing hints start off and m_smoothByDefault stays false. The
// viewport origin becomes a translation: with an origin of (5, 3), drawing at (0, 0) lands on
// image pixel (5, 3).
Graphics::Graphics(CDC* dc)
{
    if (dc && dc->image() && !dc->image()->isNull()) {
        m_painter.begin(dc->image());
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.translate(dc->GetViewportOrg().x, dc->GetViewportOrg().y);
    }
}

Status Pen::SetDashPattern(const float* pattern, int count)
{
    if (!pattern || count <= 0)
        return InvalidParameter;
    // The lengths are copied, so the caller's array need not outlive the call; a refused call
    // leaves the old pattern in place.
    m_dashes.assign(pattern, pattern + count);
    return Ok;
}

QPen Pen::qtPen() const
{
    QPen pen(QColor::fromRgba(m_color.GetValue()), m_width);
    // Qt also measures dashes in pen widths, so the lengths go over unconverted: a pattern of 2, 1
    // on a pen 3 wide gives dashes of 6 and gaps of 3.
    if (!m_dashes.empty()) {
        QVector<qreal> pattern;
        for (const float length : m_dashes)
            pattern.append(length);
        pen.setDashPattern(pattern);
    }
    // QPen's own default is a square cap, so flat must be set explicitly. The order of the tests
    // gives round priority: a square start with a round end draws both ends round. A triangle dash
    // cap has no branch and leaves the choice to the line caps.
    if (m_dashCap == DashCapRound || m_startCap == LineCapRound || m_endCap == LineCapRound)
        pen.setCapStyle(Qt::RoundCap);
    else if (m_startCap == LineCapSquare || m_endCap == LineCapSquare)
        pen.setCapStyle(Qt::SquareCap);
    else
        pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(m_join == LineJoinRound   ? Qt::RoundJoin
                     : m_join == LineJoinBevel ? Qt::BevelJoin
                                               : Qt::MiterJoin);
    return pen;
}

Status Graphics::Clear(const Color& color)
{
    if (!m_painter.isActive())
        return InvalidParameter;
    m_painter.save();
    // Source mode overwrites the pixels, alpha included. With the usual blending, clearing to a
    // transparent colour would leave the old picture showing. The save and restore around it keep
    // this mode from reaching later drawing.
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.fillRect(m_painter.device()->width() > 0 ? QRect(0, 0, m_painter.device()->width(),
                                                               m_painter.device()->height())
                                                       : QRect(),
                       QColor::fromRgba(color.GetValue()));
    m_painter.restore();
    return Ok;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (!m_painter.isActive())
        return InvalidParameter;
    // Modes other than these two, the default included, turn anti-aliasing off.
    m_painter.setRenderHint(QPainter::Antialiasing,
                            mode == SmoothingModeAntiAlias || mode == SmoothingModeHighQuality);
    return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode)
{
    if (!m_painter.isActive())
        return InvalidParameter;
    m_interpolation = mode;
    // The default mode resolves to the constructor's choice: smooth for a bitmap, unsmoothed for a
    // device context.
    const bool smooth = mode == InterpolationModeDefault
                            ? m_smoothByDefault
                            : mode != InterpolationModeNearestNeighbor && mode != InterpolationModeLowQuality;
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect)
{
    if (!m_painter.isActive() || !brush)
        return InvalidParameter;
    QPainterPath area;
    area.addRect(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    brush->fill(m_painter, area);
    return Ok;
}

Status Graphics::DrawImage(const Bitmap* image, int x, int y)
{
    if (!m_painter.isActive() || !image)
        return InvalidParameter;
    m_painter.drawImage(x, y, image->image());
    return Ok;
}

// The unit is ignored: the source rectangle is always taken in image pixels.
Status Graphics::DrawImage(const Bitmap* image, const Rect& target, int sx, int sy, int sw, int sh, Unit,
                           const ImageAttributes* attributes)
{
    if (!m_painter.isActive() || !image)
        return InvalidParameter;
    const QRect targetRect(target.X, target.Y, target.Width, target.Height);
    if (!attributes) {
        m_painter.drawImage(targetRect, image->image(), QRect(sx, sy, sw, sh));
        return Ok;
    }
    // The source part is cut out first, so only its pixels are processed. The attributes must run
    // before scaling, because smoothing mixes neighbouring colours, and the mixtures would no
    // longer match an exact remap entry or the key range.
    m_painter.drawImage(targetRect, attributes->apply(image->image().copy(sx, sy, sw, sh)));
    return Ok;
}

namespace {

QColor qColor(const Color& color)
{
    return QColor::fromRgba(color.GetValue());
}

// The path starts at the centre, so arcTo first adds a straight edge to the start of the arc, and
// closing adds the edge back. A start of 0 and a sweep of 90 run from three o'clock to six
// o'clock, as negating both angles makes Qt go clockwise.
QPainterPath piePath(float x, float y, float width, float height, float startAngle, float sweepAngle)
{
    const QRectF box(x, y, width, height);
    QPainterPath path(box.center());
    // Qt counts angles anticlockwise on screen.
    path.arcTo(box, -startAngle, -sweepAngle);
    path.closeSubpath();
    return path;
}

// Serves both axes: the caller passes the three flags of the axis it wants. A value outside the
// enum counts as near.
int qtAlignment(StringAlignment alignment, Qt::Alignment near, Qt::Alignment center, Qt::Alignment far)
{
    switch (alignment) {
    case StringAlignmentCenter: return center;
    case StringAlignmentFar: return far;
    default: return near;
    }
}

} // namespace

Status Graphics::FillPie(const SolidBrush* brush, float x, float y, float width, float height, float startAngle,
                         float sweepAngle)
{
    if (!m_painter.isActive() || !brush)
        return InvalidParameter;
    m_painter.fillPath(piePath(x, y, width, height, startAngle, sweepAngle), qColor(brush->GetColor()));
    return Ok;
}

Status Graphics::DrawPie(const Pen* pen, float x, float y, float width, float height, float startAngle,
                         float sweepAngle)
{
    if (!m_painter.isActive() || !pen)
        return InvalidParameter;
    m_painter.strokePath(piePath(x, y, width, height, startAngle, sweepAngle),
                         QPen(qColor(pen->GetColor()), pen->GetWidth()));
    return Ok;
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (!m_painter.isActive() || !brush || !path)
        return InvalidParameter;
    brush->fill(m_painter, path->path());
    return Ok;
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, int count)
{
    // Fewer than three points enclose no area.
    if (!m_painter.isActive() || !brush || !points || count < 3)
        return InvalidParameter;
    QPolygonF polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPointF(points[i].X, points[i].Y);
    QPainterPath area;
    area.addPolygon(polygon);
    // addPolygon leaves the outline open unless the last point repeats the first, so it is closed
    // here.
    area.closeSubpath();
    brush->fill(m_painter, area);
    return Ok;
}

// Needs no checks of its own, since strokeOutline refuses a null pen or an inactive painter.
Status Graphics::DrawLine(const Pen* pen, float x1, float y1, float x2, float y2)
{
    QPainterPath line(QPointF(x1, y1));
    line.lineTo(x2, y2);
    return strokeOutline(pen, line);
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, int count)
{
    // This check has to come before the path is built, which reads points[0] straight away.
    if (!points || count < 2)
        return InvalidParameter;
    QPainterPath line(QPointF(points[0].X, points[0].Y));
    for (int i = 1; i < count; ++i)
        line.lineTo(points[i].X, points[i].Y);
    return strokeOutline(pen, line);
}

Status Graphics::SetClip(const Rect& rect)
{
    if (!m_painter.isActive())
        return InvalidParameter;
    // Replaces any earlier clip rather than intersecting with it, and switches clipping back on
    // after a ResetClip.
    m_painter.setClipRect(QRect(rect.X, rect.Y, rect.Width, rect.Height));
    return Ok;
}

Status Graphics::ResetClip()
{
    if (!m_painter.isActive())
        return InvalidParameter;
    m_painter.setClipping(false);
    return Ok;
}

Status Graphics::SetTransform(const Matrix* matrix)
{
    if (!m_painter.isActive() || !matrix)
        return InvalidParameter;
    // Replaces the painter's current transform; successive calls do not accumulate.
    m_painter.setTransform(matrix->transform());
    return Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, float x, float y, float width, float height)
{
    QPainterPath outline;
    // Normalizing turns negative sizes around: x 10 with width -4 becomes x 6 with width 4.
    outline.addRect(QRectF(x, y, width, height).normalized());
    return strokeOutline(pen, outline);
}

Status Graphics::DrawEllipse(const Pen* pen, float x, float y, float width, float height)
{
    QPainterPath outline;
    outline.addEllipse(QRectF(x, y, width, height).normalized());
    return strokeOutline(pen, outline);
}

// The pen is converted afresh on each call, so changes to a Pen between two drawings take effect
// in the second.
Status Graphics::strokeOutline(const Pen* pen, const QPainterPath& outline)
{
    if (!m_painter.isActive() || !pen)
        return InvalidParameter;
    m_painter.strokePath(outline, pen->qtPen());
    return Ok;
}

Status Graphics::DrawArc(const Pen* pen, float x, float y, float width, float height, float startAngle,
                         float sweepAngle)
{
    // The arc must begin with a move to its own start; otherwise arcTo would join it to the path's
    // initial position at (0, 0) with a line. It is left open, so no edges to the centre appear as
    // they do in a pie.
    QPainterPath arc;
    const QRectF box(x, y, width, height);
    // Qt counts angles anticlockwise on screen.
    arc.arcMoveTo(box, -startAngle);
    arc.arcTo(box, -startAngle, -sweepAngle);
    return strokeOutline(pen, arc);
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    if (!path)
        return InvalidParameter;
    return strokeOutline(pen, path->path());
}

Status Graphics::DrawString(const wchar_t* text, int length, const Font* font, const RectF& layout,
                            const StringFormat* format, const SolidBrush* brush)
{
    if (!m_painter.isActive() || !text || !font || !brush)
        return InvalidParameter;
    // Fonts come from Qt's font database, which only a GUI application has.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return GenericError;
    // Any negative length, not just -1, reads up to the terminating null; otherwise exactly length
    // characters are taken.
    const QString qtext = length < 0 ? QString::fromWCharArray(text) : QString::fromWCharArray(text, length);
    QFont qfont(QString::fromStdWString(font->family()));
    // Points become whole pixels at 96 per inch, rounded to nearest: 10 points give 13.33, plus
    // 0.5, cut to 13. The minimum of 1 is there because Qt rejects a pixel size of zero or less.
    qfont.setPixelSize(std::max(1, static_cast<int>(font->points() * 96.0f / 72.0f + 0.5f)));
    qfont.setBold((font->style() & FontStyleBold) != 0);
    int flags = Qt::AlignLeft | Qt::AlignTop;
    if (format)
        flags = qtAlignment(format->alignment(), Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight)
                | qtAlignment(format->lineAlignment(), Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom);
    // Font and pen are set on the shared painter, so they are saved and put back around the text.
    m_painter.save();
    m_painter.setFont(qfont);
    // Qt draws text with the pen, so the brush's colour goes there.
    m_painter.setPen(qColor(brush->GetColor()));
    m_painter.drawText(QRectF(layout.X, layout.Y, layout.Width, layout.Height), flags, qtext);
    m_painter.restore();
    return Ok;
}

} // namespace Gdiplus
