/*
 * Draws lines, shapes, paths, pixels and block copies for a device context onto one image, or
 * through a device painter when one is set. Solid rectangles and thin lines go straight into the
 * image's words where its format allows; other pen and brush work goes through paint, which sets
 * up the painter and afterwards snaps a monochrome bitmap. Block copies to an image are left to
 * rasterops. MoveTo, LineTo and PolyBezierTo share the current position, and between BeginPath and
 * EndPath they record into a path that the stroke and fill calls draw and then empty.
 */
#include "platform/gui/CDC.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/RasterOps.h"
#include "platform/gui/VectorUpperState.h"
#include "platform/gui/WideEllipse.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace {

QColor toQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QRect toQRect(const RECT& r)
{
    // QRect built from two points includes both of them, while a RECT leaves out its right and
    // bottom: left 10 and right 20 must become columns 10 to 19.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Images whose opaque pixels are 0xFFrrggbb words.
bool opaqueWords(const QImage& image)
{
    const QImage::Format format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// The rectangle (right and bottom excluded, shifted by origin) in one colour
// straight into the words of a colour image; false where a painter has to
// draw it.
bool fillStraight(QImage* image, CPoint origin, std::int64_t left, std::int64_t top, std::int64_t right,
                  std::int64_t bottom, COLORREF color)
{
    // An empty rectangle is refused here too, so the caller's painter path gets it; one that lies
    // wholly outside the image is accepted and clamps to no pixels.
    if (!image || !opaqueWords(*image) || right <= left || bottom <= top)
        return false;
    // The sums are made in 64 bits so that extreme coordinates plus the origin cannot overflow
    // before the clamp. On an image 100 wide with origin 5, left -20 and right 30 become 0 and 35.
    const auto within = [](std::int64_t v, int extent) {
        return static_cast<int>(std::clamp<std::int64_t>(v, 0, extent));
    };
    const int x0 = within(left + origin.x, image->width());
    const int y0 = within(top + origin.y, image->height());
    const int x1 = within(right + origin.x, image->width());
    const int y1 = within(bottom + origin.y, image->height());
    rasterops::fill(*image, x0, y0, x1 - x0, y1 - y0,
                    qRgb(GetRValue(color), GetGValue(color), GetBValue(color)) & 0xFFFFFFu);
    clearVectorUpperState();
    return true;
}

// The angle of p about the centre, counter-clockwise on screen, in degrees.
double screenAngle(QPointF centre, POINT p)
{
    // Screen y grows downwards, so its difference is negated: a point straight above the centre
    // gives 90 degrees, one to its right gives 0. The result lies between -180 and 180.
    return std::atan2(-(p.y - centre.y()), p.x - centre.x()) * 180.0 / std::numbers::pi;
}

} // namespace

CDC::CDC() = default;

CDC::~CDC()
{
    // Only the stock bitmap belongs to the context; selected bitmaps, pens and brushes are held by
    // plain pointer and stay their owners' to delete.
    delete m_stock;
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    // A context that already has a target is refused, which also keeps an earlier stock bitmap
    // from being overwritten and leaked.
    if (m_memory || m_image)
        return false;
    m_stock = GdiBitmap::create(1, 1, 1);
    m_memory = true;
    m_selected = m_stock;
    m_image = &m_stock->image;
    return true;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!m_memory || !bitmap || !bitmap->GetSafeHandle())
        return nullptr;
    // The stock bitmap has no CBitmap of its own, so the first selection returns null. The
    // pointers taken here are used by later drawing, so the bitmap must outlive its selection.
    CBitmap* previous = m_selectedOwner;
    m_selectedOwner = bitmap;
    m_selected = bitmap->GetSafeHandle();
    m_image = &m_selected->image;
    return previous;
}

CPen* CDC::SelectObject(CPen* pen)
{
    // The default pen is reported as null, and null selects it again, so a caller can restore
    // whatever it was given without a special case. Brushes work the same way.
    CPen* previous = m_pen == &m_defaultPen ? nullptr : m_pen;
    m_pen = pen ? pen : &m_defaultPen;
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    CBrush* previous = m_brush == &m_defaultBrush ? nullptr : m_brush;
    m_brush = brush ? brush : &m_defaultBrush;
    return previous;
}

void CDC::setTarget(QImage* image)
{
    m_image = image;
    m_memory = false;
    // With no selected bitmap IsMonochrome answers false, so drawing on a target set here is never
    // snapped to two colours.
    m_selected = nullptr;
}

bool CDC::IsMonochrome() const
{
    return m_selected && m_selected->monochrome;
}

bool CDC::drawWith(const std::function<void(QPainter&)>& draw)
{
    // The device painter outranks any image. Because it outlives this call, its state is saved and
    // restored; otherwise the viewport shift would add up from one drawing to the next.
    if (m_devicePainter) {
        m_devicePainter->save();
        m_devicePainter->translate(m_viewportOrg.x, m_viewportOrg.y);
        draw(*m_devicePainter);
        m_devicePainter->restore();
        return true;
    }
    if (!m_image || m_image->isNull())
        return false;
    // This painter ends when the function returns, so the image is free again by the time paint
    // snaps it.
    QPainter painter(m_image);
    painter.translate(m_viewportOrg.x, m_viewportOrg.y);
    draw(painter);
    return true;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint previous = m_viewportOrg;
    m_viewportOrg = CPoint(x, y);
    return previous;
}

bool CDC::drawImageOnDevice(int x, int y, int width, int height, const QImage& source, int sx, int sy,
                            int sourceWidth, int sourceHeight)
{
    return drawWith([&](QPainter& p) {
        // Pixels are smoothed only in HALFTONE mode; the hint is set explicitly both ways and is
        // undone by the restore in drawWith.
        p.setRenderHint(QPainter::SmoothPixmapTransform, m_stretchMode == HALFTONE);
        p.drawImage(QRect(x, y, width, height), source, QRect(sx, sy, sourceWidth, sourceHeight));
    });
}

void CDC::paint(const std::function<void(QPainter&)>& draw, bool withPen, bool withBrush)
{
    // Both pen and brush are set each time, to nothing where unwanted, so that draw never depends
    // on what a long-lived device painter held before.
    const bool drawn = drawWith([&](QPainter& painter) {
        if (withPen && m_pen->style() != PS_NULL) {
            QPen pen(toQColor(m_pen->color()));
            // A pen width below 1 draws as 1, and any style other than dash, dot or null draws
            // solid.
            pen.setWidth(std::max(m_pen->width(), 1));
            pen.setStyle(m_pen->style() == PS_DASH ? Qt::DashLine
                         : m_pen->style() == PS_DOT ? Qt::DotLine
                                                    : Qt::SolidLine);
            painter.setPen(pen);
        } else {
            painter.setPen(Qt::NoPen);
        }
        if (withBrush && !m_brush->isNull())
            painter.setBrush(toQColor(m_brush->color()));
        else
            painter.setBrush(Qt::NoBrush);
        draw(painter);
    });
    // A device painter has not touched the image, so there is nothing to snap.
    if (!drawn || m_devicePainter)
        return;
    clearVectorUpperState();
    // The painter may have stored any colour of the pen or brush, and a monochrome bitmap must
    // hold only its two.
    if (IsMonochrome())
        m_selected->snapToMonochrome();
}

CPoint CDC::MoveTo(int x, int y)
{
    if (m_inPath)
        m_path.moveTo(x, y);
    return std::exchange(m_position, CPoint(x, y));
}

void CDC::plotLine(int x0, int y0, int x1, int y1)
{
    // Integer line stepping: error weighs the x and y distances and decides after each pixel which
    // axis moves. From (0, 0) to (3, 1) it starts at 2 and draws (0, 0), (1, 0) and (2, 1); the
    // loop stops on reaching (3, 1), which stays undrawn for the next segment.
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1;
    const int stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    const COLORREF color = m_pen->color();
    // Straight into the words of a colour image, as SetPixel would store them.
    const bool direct = m_image && !IsMonochrome() && opaqueWords(*m_image);
    const std::uint32_t pixel = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    // Taken once before the loop, since bits() detaches an image whose data is shared and need not
    // be asked again for each pixel.
    std::uint8_t* const bits = direct ? m_image->bits() : nullptr;
    const qsizetype stride = direct ? m_image->bytesPerLine() : 0;
    while (x0 != x1 || y0 != y1) {
        if (direct) {
            const int x = x0 + m_viewportOrg.x;
            const int y = y0 + m_viewportOrg.y;
            // Each pixel is checked on its own, so a line may begin or end outside the image; the
            // write below has no other bound.
            if (m_image->valid(x, y))
                reinterpret_cast<std::uint32_t*>(bits + y * stride)[x] = pixel;
        } else {
            SetPixel(x0, y0, color);
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
}

BOOL CDC::LineTo(int x, int y)
{
    // The position moves first, so it advances even when the line only joins a path or the null
    // pen draws nothing.
    const CPoint from = std::exchange(m_position, CPoint(x, y));
    if (m_inPath) {
        m_path.lineTo(x, y);
        return true;
    }
    if (m_pen->style() == PS_NULL)
        return true;
    if (m_pen->width() <= 1 && m_pen->style() == PS_SOLID && !m_devicePainter) {
        plotLine(from.x, from.y, x, y);
        return true;
    }
    // A wide solid line along an axis, of an even width, is the painter's
    // rectangle: half the width on either side and beyond either end (the
    // square cap). The edges of an odd width fall on pixel centres, which
    // the painter's rounding decides.
    if (m_pen->style() == PS_SOLID && m_pen->width() % 2 == 0 && (from.x == x) != (from.y == y)) {
        const std::int64_t half = m_pen->width() / 2;
        QImage* straight = m_devicePainter || IsMonochrome() ? nullptr : m_image;
        // With width 4, a line from (10, 5) to (20, 5) fills columns 8 to 21 and rows 3 to 6.
        // Where the straight fill is refused, the painter below draws the line.
        if (fillStraight(straight, m_viewportOrg, std::min(from.x, x) - half, std::min(from.y, y) - half,
                         std::max(from.x, x) + half, std::max(from.y, y) + half, m_pen->color()))
            return true;
    }
    paint([&](QPainter& p) { p.drawLine(from.x, from.y, x, y); }, true, false);
    return true;
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    // Filled straight: the same pixels as the painter's, as often as every
    // frame of a sweep, without a painter made for each.
    QImage* straight = m_devicePainter || IsMonochrome() ? nullptr : m_image;
    if (!fillStraight(straight, m_viewportOrg, rect.left, rect.top, rect.right, rect.bottom, color))
        paint([&](QPainter& p) { p.fillRect(toQRect(rect), toQColor(color)); }, false, false);
}

void CDC::FillRect(const RECT& rect, const CBrush* brush)
{
    if (brush && !brush->isNull())
        FillSolidRect(rect, brush->color());
}

void CDC::FrameRect(const RECT& rect, const CBrush* brush)
{
    const CRect r(rect);
    if (!brush || brush->isNull() || r.IsRectEmpty())
        return;
    const COLORREF color = brush->color();
    // The strips overlap at the corners, which does no harm in a single colour.
    FillSolidRect(CRect(r.left, r.top, r.right, r.top + 1), color);
    FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), color);
    FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom), color);
    FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), color);
}

void CDC::Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    const CRect r(rect);
    if (r.IsRectEmpty())
        return;
    // The top and left strips stop one pixel short, so the top right and bottom left corners take
    // the bottomRight colour. For a 10 by 10 box at (0, 0) the top strip covers columns 0 to 8.
    FillSolidRect(CRect(r.left, r.top, r.right - 1, r.top + 1), topLeft);
    FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom - 1), topLeft);
    FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight);
    FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), bottomRight);
}

BOOL CDC::Ellipse(const RECT& box)
{
    CRect r(box);
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return false;
    if (m_pen->style() == PS_SOLID && m_pen->width() > 1) {
        drawWideEllipse(r);
        return true;
    }
    // The outline runs through the centres of the edge pixels, so it spans one less than the box:
    // columns 0 to 9 make a width of 9.
    const QRectF ellipse(r.left, r.top, r.Width() - 1, r.Height() - 1);
    // A box one pixel wide or high still shows the pen, as a dot of its width.
    if (ellipse.width() == 0 || ellipse.height() == 0)
        paint([&](QPainter& p) { p.drawLine(ellipse.topLeft(), ellipse.bottomRight()); }, true, false);
    else
        paint([&](QPainter& p) { p.drawEllipse(ellipse); }, true, true);
    return true;
}

void CDC::drawWideEllipse(const RECT& box)
{
    // The painter's own wide outline of a small ellipse leaves holes and
    // does not grow with the box: the figure is filled row by row instead.
    const QColor pen = toQColor(m_pen->color());
    const bool filled = !m_brush->isNull();
    const QColor brush = toQColor(m_brush->color());
    paint(
        [&](QPainter& p) {
            // Only rows that can show are computed: the device area is mapped back to logical
            // coordinates. With an image 100 high and a viewport origin of 20 down, firstRow is
            // -20 and endRow 81. The limits keep the casts within int for any transform.
            const QRectF device(0, 0, p.device()->width(), p.device()->height());
            const QRectF visible = p.transform().inverted().mapRect(device);
            const int firstRow = static_cast<int>(std::floor(std::max(visible.top(), double{INT32_MIN})));
            const int endRow = static_cast<int>(std::ceil(std::min(visible.bottom(), double{INT32_MAX - 1}))) + 1;
            for (const WideEllipseRow& row : wideEllipseRows(box, m_pen->width(), firstRow, endRow)) {
                if (filled && row.innerRight > row.innerLeft)
                    p.fillRect(QRect(row.innerLeft, row.y, row.innerRight - row.innerLeft, 1), brush);
                // The pen covers the two side spans of the row. Where the inner span is empty they
                // meet, and no brush is drawn.
                p.fillRect(QRect(row.outerLeft, row.y, row.innerLeft - row.outerLeft, 1), pen);
                p.fillRect(QRect(row.innerRight, row.y, row.outerRight - row.innerRight, 1), pen);
            }
        },
        false, false);
}

BOOL CDC::InvertRect(const RECT& rect)
{
    if (!m_image)
        return false;
    rasterops::blt(*m_image, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr, 0, 0,
                   DSTINVERT);
    return true;
}

BOOL CDC::Arc(const RECT& box, POINT start, POINT end)
{
    return drawArcPart(box, start, end, false);
}

BOOL CDC::Pie(const RECT& box, POINT start, POINT end)
{
    return drawArcPart(box, start, end, true);
}

BOOL CDC::drawArcPart(const RECT& box, POINT start, POINT end, bool pie)
{
    CRect r(box);
    r.NormalizeRect();
    const QRectF ellipse(r.left, r.top, r.Width() - 1, r.Height() - 1);
    const QPointF centre = ellipse.center();
    const double from = screenAngle(centre, start);
    double sweep = screenAngle(centre, end) - from;
    // Keeps the direction counter-clockwise: from 90 to 0 degrees is -90, so the sweep becomes
    // 270. Start and end on the same ray give the full 360.
    if (sweep <= 0)
        sweep += 360.0;
    // Qt counts arc angles in sixteenths of a degree, so 90 degrees is passed as 1440.
    const int from16 = qRound(from * 16);
    const int sweep16 = qRound(sweep * 16);
    if (pie)
        paint([&](QPainter& p) { p.drawPie(ellipse, from16, sweep16); }, true, true);
    else
        paint([&](QPainter& p) { p.drawArc(ellipse, from16, sweep16); }, true, false);
    return true;
}

BOOL CDC::PolyBezierTo(const POINT* points, int count)
{
    // Each cubic segment takes three points, so a count such as 7 is refused before the position
    // or path changes.
    if (!points || count % 3 != 0)
        return false;
    QPainterPath curve(QPointF(m_position.x, m_position.y));
    for (int i = 0; i < count; i += 3)
        curve.cubicTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x, points[i + 2].y);
    m_position = CPoint(points[count - 1]);
    if (m_inPath) {
        for (int i = 0; i < count; i += 3)
            m_path.cubicTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                           points[i + 2].y);
        return true;
    }
    paint([&](QPainter& p) { p.drawPath(curve); }, true, false);
    return true;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    x += m_viewportOrg.x;
    y += m_viewportOrg.y;
    // A point outside the image, or a context without one, answers 0xFFFFFFFF, which no RGB value
    // equals since those leave the top byte zero.
    if (!m_image || !m_image->valid(x, y))
        return 0xFFFFFFFFu;
    const QRgb c = m_image->pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    x += m_viewportOrg.x;
    y += m_viewportOrg.y;
    if (!m_image || !m_image->valid(x, y))
        return 0xFFFFFFFFu;
    QRgb value = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    // The grey value picks black or white. Qt weighs green by 16/32, so pure green gives 127 and
    // turns black, while yellow gives 215 and turns white.
    if (IsMonochrome())
        value = qGray(value) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    m_image->setPixel(x, y, value);
    // Returns what was really stored, which may differ from the colour asked for. GetPixel adds
    // the viewport origin itself, so it is taken off again first.
    return GetPixel(x - m_viewportOrg.x, y - m_viewportOrg.y);
}

BOOL CDC::BeginPath()
{
    m_path = QPainterPath();
    // The path starts at the current position, so a LineTo without a MoveTo continues from there.
    // Any earlier path is dropped.
    m_path.moveTo(m_position.x, m_position.y);
    m_inPath = true;
    return true;
}

BOOL CDC::CloseFigure()
{
    if (!m_inPath)
        return false;
    m_path.closeSubpath();
    return true;
}

BOOL CDC::EndPath()
{
    if (!m_inPath)
        return false;
    // Only the recording stops; the path stays for the stroke and fill calls.
    m_inPath = false;
    return true;
}

BOOL CDC::StrokePath()
{
    paint([&](QPainter& p) { p.drawPath(m_path); }, true, false);
    // Drawing uses up the path, so StrokePath followed by FillPath fills nothing;
    // StrokeAndFillPath does both in one call.
    m_path = QPainterPath();
    return true;
}

BOOL CDC::FillPath()
{
    paint([&](QPainter& p) { p.drawPath(m_path); }, false, true);
    m_path = QPainterPath();
    return true;
}

BOOL CDC::StrokeAndFillPath()
{
    paint([&](QPainter& p) { p.drawPath(m_path); }, true, true);
    m_path = QPainterPath();
    return true;
}

std::uint32_t CDC::brushPixel() const
{
    const COLORREF c = m_brush->color();
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFFu;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop)
{
    // On a device painter the source is simply drawn as an image: rop and the brush play no part,
    // and a call without a source fails.
    if (m_devicePainter)
        return source && source->m_image &&
               drawImageOnDevice(x, y, width, height, *source->m_image, sx, sy, width, height);
    if (!m_image || (source && !source->m_image))
        return false;
    // A null source is passed on for operations that need only the destination or the brush.
    rasterops::blt(*m_image, x, y, width, height, source ? source->m_image : nullptr, sx, sy, rop, brushPixel());
    if (IsMonochrome())
        m_selected->snapToMonochrome();
    return true;
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sourceWidth,
                         int sourceHeight, COLORREF key)
{
    // Differing extents are refused rather than scaled.
    if (!m_image || !source || !source->m_image || sourceWidth != width || sourceHeight != height)
        return false;
    rasterops::transparentBlt(*m_image, x, y, width, height, *source->m_image, sx, sy, key);
    return true;
}

BOOL CDC::MaskBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, const CBitmap& mask, int mx,
                  int my, DWORD rop4)
{
    if (!m_image || !source || !source->m_image || !mask.GetSafeHandle())
        return false;
    rasterops::maskBlt(*m_image, x, y, width, height, *source->m_image, sx, sy, *mask.GetSafeHandle(), mx, my, rop4,
                       brushPixel());
    return true;
}
