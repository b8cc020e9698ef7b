/*
 * Converts between ultrasound coordinates (line and sample) and screen pixels, and builds the
 * outlines of scan regions. The point mapping is left to sysutil and ScanConverter; the code here
 * turns mapped corners into a closed path of straight edges and arcs. That path is either filled
 * into a byte mask by RasteriseOutline or drawn on a device context by drawFigure. No state is
 * kept between calls, so the probe, scale, origin and flags must describe the same picture each
 * time. In the flags, bit 1 mirrors columns and bit 2 mirrors rows.
 */
#include "commonui/CImgGeometry.h"

#include "imgchain/ScanConverter.h"
#include "platform/gui/CDC.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

namespace {

constexpr double kPi = std::numbers::pi;

// The sample spacing with the speed of sound in micrometres per second kept
// in 32 bits, as the rest of the system forms it.
double sampleSpacing(int samplingFrequency, int speedOfSound)
{
    return sysutil::GetSampleSize(samplingFrequency, speedOfSound);
}

QPointF toPoint(const UPoint& p)
{
    return QPointF(p.x, p.y);
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The centre of the circle through three points; none when they are
// collinear (the chords' bisectors are parallel) or the centre is so far
// away that the edge is as good as straight.
std::optional<QPointF> circleCentre(const UPoint& a, const UPoint& b, const UPoint& c)
{
    // Widened to 64 bits because squared coordinates can exceed 32 bits: 50,000 squared is already
    // 2.5 billion.
    const std::int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
    // Zero for points on one line, and also when two of them coincide. For (10,0), (0,10) and
    // (-10,0) it is 400, and the centre comes out as (0,0).
    const std::int64_t d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (d == 0)
        return std::nullopt;
    const double a2 = double(ax * ax + ay * ay), b2 = double(bx * bx + by * by), c2 = double(cx * cx + cy * cy);
    const QPointF centre((a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / double(d),
                         (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / double(d));
    if (distance(centre, toPoint(a)) > 10000.0)
        return std::nullopt;
    return centre;
}

// Chooses what an edge bends around. The order of the tests matters: a phased array uses the apex
// even with a sector angle, while a convex array with a sector angle gets a circle fitted through
// its three mapped points. No centre means a straight edge.
std::optional<QPointF> edgeCentre(const KvzProbe& probe, int sectorAngle, const QPointF& apex, const UPoint& left,
                                  const UPoint& middle, const UPoint& right)
{
    if (probe.isPhasedArray())
        return apex;
    if (sectorAngle != 0)
        return circleCentre(left, middle, right);
    if (probe.isConvexArray())
        return apex;
    return std::nullopt;
}

// Qt's angles run counter-clockwise on screen, in degrees.
double screenAngle(const QPointF& centre, const QPointF& p)
{
    // The row difference is negated because pixel rows grow downwards; a point straight above the
    // centre gives 90 degrees.
    return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / kPi;
}

// Appends one edge to the path, whose current point must already be at the start of that edge;
// otherwise arcTo would add a connecting line.
void addEdge(QPainterPath& path, const QPointF& from, const QPointF& to, const std::optional<QPointF>& centre)
{
    if (!centre) {
        path.lineTo(to);
        return;
    }
    // The end points are rounded to whole pixels, so their distances to the centre can differ
    // slightly; the arc uses the mean of the two.
    const double sum = distance(*centre, from) + distance(*centre, to);
    // Both ends practically lie on the centre, so the edge has shrunk to a point and there is no
    // arc to draw.
    if (sum < 1.0) {
        path.lineTo(*centre);
        return;
    }
    const double radius = sum / 2;
    const double start = screenAngle(*centre, from);
    // From 170 to -170 degrees the difference is -340, which the correction below turns into a
    // sweep of 20 across the wrap at 180.
    double sweep = screenAngle(*centre, to) - start;
    // The shorter way round: outlines never span half a circle.
    if (sweep > 180.0)
        sweep -= 360.0;
    if (sweep < -180.0)
        sweep += 360.0;
    path.arcTo(QRectF(centre->x() - radius, centre->y() - radius, 2 * radius, 2 * radius), start, sweep);
}

// The six mapped points of a region, in pixels. The middle ones serve the circle fit and are not
// part of the outline itself.
struct Corners {
    UPoint leftTop, leftBottom, middleTop, middleBottom, rightTop, rightBottom;
};

QPainterPath closedOutline(const Corners& c, const std::optional<QPointF>& topCentre,
                           const std::optional<QPointF>& bottomCentre)
{
    // Runs along the top from right to left, down the left side and back along the bottom; closing
    // the path adds the right side.
    QPainterPath path(toPoint(c.rightTop));
    addEdge(path, toPoint(c.rightTop), toPoint(c.leftTop), topCentre);
    path.lineTo(toPoint(c.leftBottom));
    addEdge(path, toPoint(c.leftBottom), toPoint(c.rightBottom), bottomCentre);
    path.closeSubpath();
    return path;
}

// The corners are mapped with the same flags, so the apex has to move with them, or the arcs would
// bend around a point on the wrong side.
QPointF mirroredApex(const UPoint& origin, int width, int height, int flags)
{
    QPointF apex = toPoint(origin);
    if (flags & 1)
        apex.setX(width - apex.x());
    if (flags & 2)
        apex.setY(height - apex.y());
    return apex;
}

// Element units to lines of lineCount, for the mask functions.
URect elementsToLines(const URect& region, const KvzProbe& probe, int lineCount)
{
    const int elements = probe.m_numberOfElements;
    // Without a usable count there is no ratio to apply, and the region is returned as it came.
    if (elements <= 0 || lineCount <= 0)
        return region;
    auto convert = [&](int e) { return sysutil::round(double(e) * lineCount / elements); };
    return URect(convert(region.left), region.top, convert(region.right), region.bottom);
}

URect boundsOf(const UPoint& p, const UPoint& q)
{
    // Mirroring can swap the two points, so the smaller and larger coordinates are sorted out
    // here.
    return URect(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
}

int roundHalfUp(double v)
{
    // Halves go up on both sides of zero, 2.5 to 3 and -2.5 to -2, whereas std::round would take
    // -2.5 to -3.
    return static_cast<int>(std::floor(v + 0.5));
}

// Replays a Qt path on the device context, rounding each point to whole pixels. Without a context
// nothing is drawn.
void drawFigure(CDC* dc, const QPainterPath& path)
{
    if (!dc)
        return;
    auto pt = [](const QPainterPath::Element& e) { return POINT{roundHalfUp(e.x), roundHalfUp(e.y)}; };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        if (e.isMoveTo()) {
            dc->MoveTo(pt(e).x, pt(e).y);
        } else if (e.isLineTo()) {
            dc->LineTo(pt(e).x, pt(e).y);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            // Qt stores a cubic curve as three successive elements, two control points and the end
            // point. They are handed over together and the extra two are then skipped.
            const POINT curve[3] = {pt(e), pt(path.elementAt(i + 1)), pt(path.elementAt(i + 2))};
            dc->PolyBezierTo(curve, 3);
            i += 2;
        }
    }
    dc->CloseFigure();
}

} // namespace

void CImgGeometry::CenterImageRect(CRect& rect, int width)
{
    const int w = rect.Width();
    // The width is kept and the rows are untouched: a rectangle 100 wide in a width of 640 runs
    // from 269 to 369.
    rect.left = width / 2 - w / 2 - 1;
    rect.right = rect.left + w;
}

int CImgGeometry::GetUSDistance(int sampleA, int sampleB, int samplingFrequency, int speedOfSound)
{
    // The result is in micrometres with the fraction cut off, and is negative when the second
    // sample is the shallower one.
    return static_cast<int>((sampleB - sampleA) * sampleSpacing(samplingFrequency, speedOfSound));
}

// Treats both lines as endless, so the point may lie outside the drawn segments. On false the
// point is left unchanged.
bool CImgGeometry::GetIntersectPt(const ULine& first, const ULine& second, UPoint& point)
{
    auto slope = [](const ULine& l) {
        if (l.end.x == l.start.x)
            return 1e10f;
        return float(l.end.y - l.start.y) / float(l.end.x - l.start.x);
    };
    const float a = slope(first);
    const float b = slope(second);
    if (a == b)
        return false;
    if (first.end.x == first.start.x) {
        point.x = first.start.x;
        point.y = static_cast<int>(second.start.y - second.start.x * b + first.start.x * b);
        return true;
    }
    if (second.end.x == second.start.x) {
        point.x = second.start.x;
        point.y = sysutil::round(first.start.y - first.start.x * a + second.start.x * a);
        return true;
    }
    // The heights at column 0 and the slopes give the crossing. For y = x and y = 10 - x the
    // slopes are 1 and -1 and the heights 0 and 10, so the point is (5, 5).
    const float ha = first.start.y - first.start.x * a;
    const float hb = second.start.y - second.start.x * b;
    point.x = sysutil::round((ha - hb) / (b - a));
    point.y = sysutil::round((ha * b - hb * a) / (b - a));
    return true;
}

UPoint CImgGeometry::GetPixelDistanceCoordinates(int line, int sample, int distanceMicrons, const UPoint& origin,
                                                 const UPoint& scale, int samplingFrequency, int steeringAngle,
                                                 int sectorAngle, const KvzProbe* probe, int speedOfSound,
                                                 int lineOffset, int width, int height, int flags)
{
    const double spacing = sampleSpacing(samplingFrequency, speedOfSound);
    // The distance is turned into whole samples, cutting off the fraction: at a spacing of 20
    // micrometres, 1000 micrometres are 50 samples. A spacing of 0 leaves the sample as it is
    // instead of dividing by it.
    if (spacing > 0)
        sample += static_cast<int>(distanceMicrons / spacing);
    return sysutil::GetPixelCoordinates(line, sample, origin, scale, samplingFrequency, steeringAngle, sectorAngle,
                                        probe, speedOfSound, lineOffset, width, height, flags);
}

// The way back from a pixel: the result holds the element in x and the sample in y. Without a
// probe or a positive line count it is (0, 0).
UPoint CImgGeometry::GetUSCoordinates(int x, int y, const UPoint& origin, const UPoint& scale,
                                      int samplingFrequency, int steeringAngle, int sectorAngle, int lineCount,
                                      const KvzProbe* probe, int speedOfSound, int lineOffset, int width,
                                      int height, int flags)
{
    if (!probe)
        return UPoint(0, 0);
    // ScanConverter is not given the flags, so mirroring is undone before the pixel is looked up.
    // A zero width or height means no mirroring.
    if (width != 0 && height != 0) {
        if (flags & 2)
            y = height - y;
        if (flags & 1)
            x = width - x;
    }
    // Here lines and elements are counted alike, so the scaling at the end becomes 1 and the
    // caller's line count has no effect.
    if (!probe->isConvexArray() && probe->m_type != 2)
        lineCount = probe->m_numberOfElements;
    if (lineCount <= 0)
        return UPoint(0, 0);
    // The angle is in thousandths of a degree: 30000 stands for 30 degrees, and 180000 would give
    // pi.
    const double steer = steeringAngle * kPi / 180000.0;
    int line = 0, sample = 0;
    unsigned lineFraction = 0, sampleFraction = 0;
    ScanConverter::GetPreciseUSCoordinates(x, y, &line, &sample, &lineFraction, &sampleFraction, URect(), probe,
                                           speedOfSound, steeringAngle, sectorAngle, lineCount, samplingFrequency,
                                           origin, scale, std::sin(steer), std::cos(steer), false);
    const int elements = probe->m_numberOfElements;
    return UPoint(sysutil::round((line + lineFraction / 16.0) * elements / lineCount) - lineOffset,
                  sysutil::round(sample + sampleFraction / 16.0));
}

// Maps the corners of a region to pixels and joins them into a closed path. Lines must be counted
// in lineCount, which is why the mask functions convert from elements first. Without a probe the
// path is empty.
QPainterPath CImgGeometry::RegionOutline(const URect& region, const UPoint& origin, const UPoint& scale,
                                         int samplingFrequency, int steeringAngle, int sectorAngle,
                                         const KvzProbe* probe, int speedOfSound, int lineCount, int width,
                                         int height, int flags)
{
    if (!probe)
        return {};
    auto map = [&](int line, int sample) {
        return sysutil::GetPixelCoordinatesLD(line, sample, origin, scale, samplingFrequency, steeringAngle,
                                              sectorAngle, probe, speedOfSound, lineCount, 0, width, height, flags);
    };
    // The middle line gives the third point that a circle fit needs on each edge.
    const int middle = (region.left + region.right) / 2;
    const Corners c{map(region.left, region.top),  map(region.left, region.bottom), map(middle, region.top),
                    map(middle, region.bottom),    map(region.right, region.top),   map(region.right, region.bottom)};
    const QPointF apex = mirroredApex(origin, width, height, flags);
    // Top and bottom get a centre each, because with a sector angle the two fitted circles need
    // not share one.
    return closedOutline(c, edgeCentre(*probe, sectorAngle, apex, c.leftTop, c.middleTop, c.rightTop),
                         edgeCentre(*probe, sectorAngle, apex, c.leftBottom, c.middleBottom, c.rightBottom));
}

// Fills the outline column by column: it looks for the lowest inside pixel, then searches for the
// top edge by halving. This relies on each column of the outline being one unbroken run, as the
// rows in between are filled without a test. The mask must hold width times height bytes.
void CImgGeometry::RasteriseOutline(const QPainterPath& outline, std::uint8_t* mask, int width, int height,
                                    std::uint8_t value)
{
    // Clearing comes first, so pixels outside the outline are 0 and an empty outline gives an
    // empty mask.
    std::memset(mask, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const QRect bounds = outline.boundingRect().toAlignedRect();
    auto inside = [&](int x, int y) { return outline.contains(QPointF(x, y)); };
    for (int x = 0; x < width; ++x) {
        // The right() and bottom() of a QRect are one less than its edge, so one more is allowed
        // here: an outline from 10 to 20 has right() = 19, yet column 20 may still touch it.
        if (x < bounds.left() || x > bounds.right() + 1)
            continue;
        int bottom = -1;
        // Clamped to the mask, so an outline reaching beyond the picture is cut off at its border.
        for (int y = std::min(height - 1, bounds.bottom() + 1); y >= std::max(0, bounds.top()); --y) {
            if (inside(x, y)) {
                bottom = y;
                break;
            }
        }
        if (bottom < 0)
            continue;
        // Row -1 stands for outside above the picture, so a column that is inside right up to the
        // top ends with row 0.
        int outside = -1;
        int in = bottom;
        // Throughout the loop, in is an inside row and outside is not. With the bottom at 99 and
        // the top edge at 40, the rows tested are 49, 24, 36, 42, 39 and 40, six instead of sixty.
        while (in - outside > 1) {
            const int mid = (in + outside) / 2;
            (inside(x, mid) ? in : outside) = mid;
        }
        for (int y = in; y <= bottom; ++y)
            mask[static_cast<std::size_t>(y) * width + x] = value;
    }
}

bool CImgGeometry::CreateImageMask(std::uint8_t* mask, int width, int height, int samplingFrequency,
                                   int steeringAngle, int lineCount, const URect& region, int sectorAngle,
                                   const KvzProbe* probe, int speedOfSound, const UPoint& origin,
                                   const UPoint& scale, std::uint8_t value)
{
    // Without a probe the outline stays empty, so the mask is cleared and the result is still
    // true.
    QPainterPath outline;
    if (probe)
        outline = RegionOutline(elementsToLines(region, *probe, lineCount), origin, scale, samplingFrequency,
                                steeringAngle, sectorAngle, probe, speedOfSound, lineCount, width, height, 0);
    RasteriseOutline(outline, mask, width, height, value);
    return true;
}

bool CImgGeometry::CreateColorMask(std::uint8_t* mask, int width, int height, int colorSamplingFrequency,
                                   int colorSteeringAngle, int colorLineCount, const URect& colorRegion,
                                   int colorSectorAngle, int imageSamplingFrequency, int imageSteeringAngle,
                                   int imageLineCount, const URect& imageRegion, int imageSectorAngle,
                                   const KvzProbe* probe, int speedOfSound, const UPoint& origin,
                                   const UPoint& scale, std::uint8_t value)
{
    QPainterPath outline;
    if (probe) {
        // The region is given in elements and scaled with the colour line count; the image region
        // below uses its own count, sampling frequency and angles. Both must end up in the same
        // pixels for the intersection to work.
        outline = RegionOutline(elementsToLines(colorRegion, *probe, colorLineCount), origin, scale,
                                colorSamplingFrequency, colorSteeringAngle, colorSectorAngle, probe, speedOfSound,
                                colorLineCount, width, height, 0);
        // A steered colour box must not reach outside the image.
        if (probe->isLinearArray())
            outline = outline.intersected(RegionOutline(elementsToLines(imageRegion, *probe, imageLineCount),
                                                        origin, scale, imageSamplingFrequency,
                                                        imageSteeringAngle, imageSectorAngle, probe, speedOfSound,
                                                        imageLineCount, width, height, 0));
    }
    RasteriseOutline(outline, mask, width, height, value);
    return true;
}

// Draws one scan line between two depths as a straight segment. Without a device context it still
// returns the bounds, so a caller can ask for the area alone.
URect CImgGeometry::DrawVerticalUSLine(CDC* dc, int line, int firstSample, int lastSample, const UPoint& origin,
                                       const UPoint& scale, int samplingFrequency, int steeringAngle,
                                       int sectorAngle, const KvzProbe* probe, int speedOfSound, int lineOffset,
                                       int width, int height, int flags, int lineCount)
{
    auto map = [&](int sample) {
        return sysutil::GetPixelCoordinatesLD(line, sample, origin, scale, samplingFrequency, steeringAngle,
                                              sectorAngle, probe, speedOfSound, lineCount, lineOffset, width,
                                              height, flags);
    };
    const UPoint p = map(firstSample);
    const UPoint q = map(lastSample);
    if (dc) {
        dc->MoveTo(p.x, p.y);
        dc->LineTo(q.x, q.y);
    }
    return boundsOf(p, q);
}

URect CImgGeometry::DrawHorizontalUSLine(CDC* dc, int sample, int firstLine, int lastLine, const UPoint& origin,
                                         const UPoint& scale, int samplingFrequency, int steeringAngle,
                                         int sectorAngle, const KvzProbe* probe, int speedOfSound, int lineOffset,
                                         int width, int height, int flags, int lineCount)
{
    // The scale divides the radius further down, so a zero is turned away before anything is
    // mapped.
    if (scale.x == 0 || scale.y == 0)
        return URect(0, 0, 0, 0);
    auto map = [&](int line) {
        return sysutil::GetPixelCoordinatesLD(line, sample, origin, scale, samplingFrequency, steeringAngle,
                                              sectorAngle, probe, speedOfSound, lineCount, lineOffset, width,
                                              height, flags);
    };
    const UPoint p = map(firstLine);
    const UPoint q = map(lastLine);
    if (!dc)
        return boundsOf(p, q);
    if (probe && probe->isConvexArray()) {
        // On a convex probe equal depth is a circle around the origin, with the depth added to the
        // probe radius. A spacing of 20 micrometres at sample 1000 and a radius of 40000 give
        // 60000, or 600 pixels at a scale of 100.
        const int r = static_cast<int>(sampleSpacing(samplingFrequency, speedOfSound) * sample) + probe->m_radius;
        const int rx = r / scale.x;
        const int ry = r / scale.y;
        CRect box(-rx - 1 + origin.x, -ry - 1 + origin.y, rx + 2 + origin.x, ry + 2 + origin.y);
        // The end points are mapped with the flags, so the box around the circle has to be
        // mirrored as well, or they would not lie on it.
        if (width != 0 && height != 0) {
            if (flags & 1)
                box = CRect(width - box.left, box.top, width - box.right, box.bottom);
            if (flags & 2)
                box = CRect(box.left, height - box.top, box.right, height - box.bottom);
        }
        const bool flippedRows = (flags & 2) != 0;
        // Arc runs counter-clockwise by default, along the lower side of a circle from left to
        // right and along the upper side from right to left. A positive radius bends the line
        // downwards; flipped rows or a negative radius turn that round. Starting at the wrong end
        // would draw the rest of the circle instead.
        const bool upright = probe->m_radius > 0 ? !flippedRows : flippedRows;
        if (upright == (p.x < q.x))
            dc->Arc(box, POINT{p.x, p.y}, POINT{q.x, q.y});
        else
            dc->Arc(box, POINT{q.x, q.y}, POINT{p.x, p.y});
    } else {
        dc->MoveTo(p.x, p.y);
        dc->LineTo(q.x, q.y);
    }
    return boundsOf(p, q);
}

// Draws the box of a region and returns its bounds. Unlike in the mask functions, the region is
// passed on without conversion, so its columns must already be counted in lineCount.
URect CImgGeometry::DrawUSBoxClip(CDC* dc, const URect& region, const UPoint& origin, const UPoint& scale,
                                  int samplingFrequency, int steeringAngle, int sectorAngle, const KvzProbe* probe,
                                  int speedOfSound, const ULine& leftImageLine, const ULine& middleImageLine,
                                  const ULine& rightImageLine, int, int width, int height, int flags, int lineCount)
{
    if (!probe)
        return URect(0, 0, 0, 0);
    QPainterPath outline = RegionOutline(region, origin, scale, samplingFrequency, steeringAngle, sectorAngle, probe,
                                         speedOfSound, lineCount, width, height, flags);
    if (probe->isLinearArray()) {
        // The image lines must be in pixels with the same mirroring as the region. Their start
        // points form the top edge and their end points the bottom edge.
        const Corners image{leftImageLine.start,  leftImageLine.end,  middleImageLine.start,
                            middleImageLine.end,  rightImageLine.start, rightImageLine.end};
        const QPointF apex = mirroredApex(origin, width, height, flags);
        // On a linear array, steering can slant the box past the image sides, so the part outside
        // the image is cut away before drawing.
        outline = outline.intersected(closedOutline(
            image, edgeCentre(*probe, sectorAngle, apex, image.leftTop, image.middleTop, image.rightTop),
            edgeCentre(*probe, sectorAngle, apex, image.leftBottom, image.middleBottom, image.rightBottom)));
    }
    drawFigure(dc, outline);
    const QRect bounds = outline.boundingRect().toAlignedRect();
    // Left plus width is used because right() on a QRect is one less: left 10 and width 20 give
    // 30, not 29.
    return URect(bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height());
}
