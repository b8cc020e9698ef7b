/*
 * Turns brushes into Qt fills. GradientRamp maps a position from 0 to 1 to a colour, through blend
 * factors between two colours or through preset colours. The linear brush computes a position that
 * grows evenly in x and y and leaves the painting to a QLinearGradient with the ramp's stops. The
 * path brush keeps a table of distances from its centre to the outline, one per direction, and
 * paints a texture from the positions it yields. That table depends on the centre, so moving the
 * centre rebuilds it.
 */
#include "platform/gui/GdiplusBrush.h"

#include "platform/gui/GdiplusPath.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace Gdiplus {

namespace {

// Extra stops for ramps that straight blending between the given positions would not follow.
constexpr int kRampSamples = 32;
// Directions in a path gradient's distance table. The diamond angle runs from 0 to 4, so one unit
// covers 128 of them.
constexpr int kRadiusBins = 512;
// Colours of a path gradient's ramp: finer steps than a button's radius
// in pixels.
constexpr int kLookupSize = 128;

float clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Gamma-corrected blending runs in linear light (gamma 2.2), through two
// tables: a channel to linear light, and linear light (in 4096 steps) back.
constexpr int kLinearSteps = 4096;

float toLinear(int channel)
{
    static const auto table = [] {
        std::array<float, 256> values{};
        for (int i = 0; i < 256; ++i)
            values[static_cast<std::size_t>(i)] = std::pow(i / 255.0f, 2.2f);
        return values;
    }();
    return table[static_cast<std::size_t>(std::clamp(channel, 0, 255))];
}

// The table has one entry more than there are steps, because value 1 rounds to index 4096 itself.
int fromLinear(float value)
{
    static const auto table = [] {
        std::array<std::uint8_t, kLinearSteps + 1> values{};
        for (int i = 0; i <= kLinearSteps; ++i)
            values[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(std::lround(std::pow(float(i) / kLinearSteps, 1.0f / 2.2f) * 255.0f));
        return values;
    }();
    return table[static_cast<std::size_t>(std::lround(clamp01(value) * kLinearSteps))];
}

// Alpha is blended straight even with gamma on; the correction applies to red, green and blue. f
// has to lie between 0 and 1, or a channel could leave the byte range. Adding 0.5 rounds: 0 to 255
// at f 0.5 gives 127.5 + 0.5 = 128.
ARGB mixArgb(ARGB from, ARGB to, float f, bool gamma)
{
    const Color a(from);
    const Color b(to);
    const auto channel = [&](int x, int y, bool linear) {
        if (linear)
            return fromLinear(toLinear(x) + (toLinear(y) - toLinear(x)) * f);
        return static_cast<int>(static_cast<float>(x) + static_cast<float>(y - x) * f + 0.5f);
    };
    return Color::MakeARGB(static_cast<BYTE>(channel(a.GetA(), b.GetA(), false)),
                           static_cast<BYTE>(channel(a.GetR(), b.GetR(), gamma)),
                           static_cast<BYTE>(channel(a.GetG(), b.GetG(), gamma)),
                           static_cast<BYTE>(channel(a.GetB(), b.GetB(), gamma)));
}

// Index of the segment [positions[i], positions[i + 1]] holding t.
std::size_t segmentOf(const std::vector<float>& positions, float t)
{
    std::size_t i = 0;
    // Stopping at the last segment keeps positions[i + 1] readable for a t past the end. A t equal
    // to an inner position stays in the segment before it. At least two positions are needed.
    while (i + 2 < positions.size() && t > positions[i + 1])
        ++i;
    return i;
}

float rampFraction(const std::vector<float>& positions, std::size_t i, float t)
{
    const float span = positions[i + 1] - positions[i];
    // Two equal positions leave nothing to divide by; fraction 1 takes the value at the second
    // one.
    return span > 0 ? clamp01((t - positions[i]) / span) : 1.0f;
}

QRgb premultiplied(ARGB color)
{
    return qPremultiply(static_cast<QRgb>(color));
}

// Diamond angle of a direction: 0 to 4 around the circle, monotonic with
// the true angle, without trigonometry.
float diamondAngle(float dx, float dy)
{
    // Each quarter turn is one unit: (1, 1) gives 1 / 2 = 0.5, (-1, 0) gives 1 + 1 / 1 = 2 and (0,
    // -1) gives 3.
    if (dy >= 0)
        return dx >= 0 ? dy / (dx + dy) : 1 - dx / (-dx + dy);
    return dx < 0 ? 2 - dy / (-dx - dy) : 3 + dx / (dx - dy);
}

// Inverse of diamondAngle. The result lies on the diamond |x| + |y| = 1, so it is not of unit
// length: angle 1.5 gives (-0.5, 0.5). Callers that need distances must normalise it.
QPointF diamondDirection(float angle)
{
    if (angle < 1)
        return {1 - angle, angle};
    if (angle < 2)
        return {1 - angle, 2 - angle};
    if (angle < 3)
        return {angle - 3, 2 - angle};
    return {angle - 3, angle - 4};
}

// Where the ray from the origin along direction crosses the segment a-b
// (both relative to the origin); 0 when it does not.
float rayCrossing(QPointF a, QPointF b, QPointF direction)
{
    const QPointF e = b - a;
    const double denominator = direction.x() * e.y() - direction.y() * e.x();
    // A segment parallel to the ray has no single crossing and counts as not hit.
    if (std::abs(denominator) < 1e-12)
        return 0;
    // s measures along the ray in lengths of direction, so it is a distance when direction has
    // unit length; u is the place on the segment, 0 at a and 1 at b.
    const double s = (a.x() * e.y() - a.y() * e.x()) / denominator;
    const double u = (a.x() * direction.y() - a.y() * direction.x()) / denominator;
    // The small slack on u keeps rounding from letting a ray through a shared corner slip between
    // its two edges.
    return s > 0 && u >= -1e-6 && u <= 1 + 1e-6 ? static_cast<float>(s) : 0.0f;
}

QGradient::Spread spreadOf(WrapMode mode)
{
    switch (mode) {
    case WrapModeClamp: return QGradient::PadSpread;
    case WrapModeTile: return QGradient::RepeatSpread;
    default: return QGradient::ReflectSpread;
    }
}

} // namespace

Status GradientRamp::SetBlend(const float* factors, const float* positions, int count)
{
    if (!factors || !positions || count < 2)
        return InvalidParameter;
    m_factors.assign(factors, factors + count);
    m_positions.assign(positions, positions + count);
    // colorAt prefers preset colours whenever there are some, so the new blend would have no
    // effect if they stayed.
    m_presetColors.clear();
    m_presetPositions.clear();
    m_curved = false;
    return Ok;
}

Status GradientRamp::SetBlendTriangularShape(float focus, float scale)
{
    focus = clamp01(focus);
    scale = clamp01(scale);
    // A focus at an end leaves out the empty side.
    if (focus <= 0) {
        const float f[] = {scale, 0.0f};
        const float p[] = {0.0f, 1.0f};
        return SetBlend(f, p, 2);
    }
    if (focus >= 1) {
        const float f[] = {0.0f, scale};
        const float p[] = {0.0f, 1.0f};
        return SetBlend(f, p, 2);
    }
    // With focus 0.25 and scale 1, position 0.625 is halfway down the far side: (0.625 - 0.25) /
    // 0.75 = 0.5, so its factor is 0.5.
    const float f[] = {0.0f, scale, 0.0f};
    const float p[] = {0.0f, focus, 1.0f};
    return SetBlend(f, p, 3);
}

Status GradientRamp::SetBlendBellShape(float focus, float scale)
{
    focus = clamp01(focus);
    scale = clamp01(scale);
    // Each side rises along the normal distribution's integral, reaching
    // scale at the focus.
    constexpr int kSide = 32;
    // The curve is shifted and stretched so that it starts at exactly 0 and ends at exactly 1
    // although erf is cut off at the spread; u 0.5 gives 0.5.
    const auto rise = [](float u) {
        const float spread = 2.0f;
        const float low = std::erf(-spread);
        const float high = std::erf(spread);
        return (std::erf((2 * u - 1) * spread) - low) / (high - low);
    };
    std::vector<float> factors;
    std::vector<float> positions;
    if (focus > 0)
        for (int i = 0; i <= kSide; ++i) {
            const float u = float(i) / kSide;
            positions.push_back(u * focus);
            factors.push_back(scale * rise(u));
        }
    // The falling side skips its first sample when the rising side has already stored the focus.
    // An inner focus thus gives 33 + 32 = 65 samples.
    if (focus < 1)
        for (int i = focus > 0 ? 1 : 0; i <= kSide; ++i) {
            const float u = float(i) / kSide;
            positions.push_back(focus + u * (1 - focus));
            factors.push_back(scale * rise(1 - u));
        }
    SetBlend(factors.data(), positions.data(), static_cast<int>(factors.size()));
    // Set after SetBlend, which clears the flag; stops needs it to add its extra samples.
    m_curved = true;
    return Ok;
}

// The blend factors are kept but have no say while preset colours exist, as colorAt looks at those
// first.
Status GradientRamp::SetInterpolationColors(const Color* colors, const float* positions, int count)
{
    if (!colors || !positions || count < 2)
        return InvalidParameter;
    m_presetColors.clear();
    for (int i = 0; i < count; ++i)
        m_presetColors.push_back(colors[i].GetValue());
    m_presetPositions.assign(positions, positions + count);
    return Ok;
}

float GradientRamp::factorAt(float t) const
{
    const std::size_t i = segmentOf(m_positions, t);
    return m_factors[i] + (m_factors[i + 1] - m_factors[i]) * rampFraction(m_positions, i, t);
}

ARGB GradientRamp::colorAt(float t) const
{
    t = clamp01(t);
    if (!m_presetColors.empty()) {
        // Preset positions need not reach 0 or 1; the end colours continue outside them.
        if (t <= m_presetPositions.front())
            return m_presetColors.front();
        if (t >= m_presetPositions.back())
            return m_presetColors.back();
        const std::size_t i = segmentOf(m_presetPositions, t);
        return mixArgb(m_presetColors[i], m_presetColors[i + 1], rampFraction(m_presetPositions, i, t), m_gamma);
    }
    return mixArgb(m_start.GetValue(), m_end.GetValue(), clamp01(factorAt(t)), m_gamma);
}

QGradientStops GradientRamp::stops() const
{
    std::vector<float> at = m_presetColors.empty() ? m_positions : m_presetPositions;
    // Qt blends linearly between stops, without gamma, so such ramps are approximated by 32 short
    // straight pieces on top of the given positions.
    if (m_gamma || m_curved)
        for (int i = 0; i <= kRampSamples; ++i)
            at.push_back(float(i) / kRampSamples);
    // Qt expects stops from 0 to 1 in ascending order. Positions 0, 0.5 and 1 gain a second 0 and
    // 1 here, which sorting and removing duplicates take out again.
    at.push_back(0.0f);
    at.push_back(1.0f);
    for (float& t : at)
        t = clamp01(t);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    QGradientStops result;
    for (const float t : at)
        result.append({t, QColor::fromRgba(colorAt(t))});
    return result;
}

void SolidBrush::fill(QPainter& painter, const QPainterPath& path) const
{
    painter.fillPath(path, QColor::fromRgba(m_color.GetValue()));
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& start, const Color& end, float angle,
                                         bool isAngleScalable)
    : GradientRamp(start, end)
{
    layOut(rect, angle, isAngleScalable);
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& start, const Color& end,
                                         LinearGradientMode mode)
    : GradientRamp(start, end)
{
    constexpr std::array<float, 4> angles = {0.0f, 90.0f, 45.0f, 135.0f};
    // The mask keeps the index inside the table. The diagonals are laid out as scalable, so their
    // direction follows the rectangle's proportions.
    layOut(rect, angles[static_cast<std::size_t>(mode) & 3], mode >= LinearGradientModeForwardDiagonal);
}

// Finds m_a, m_b and m_c such that m_a * x + m_b * y + m_c runs from 0 to 1 between the corners
// reached first and last along the angle.
void LinearGradientBrush::layOut(const Rect& rect, float angle, bool scalable)
{
    const double radians = angle * M_PI / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // An empty or negative size counts as 1, so that the divisions below have a positive extent.
    const double width = std::max(rect.Width, 1);
    const double height = std::max(rect.Height, 1);
    if (scalable) {
        // Laid out in the unit square, then stretched to the rectangle.
        const double extent = std::abs(c) + std::abs(s);
        // For 45 degrees on 200 by 100, m_a is 1 / 400 and m_b is 1 / 200: the far corner lies at
        // 0.5 + 0.5 = 1, and the other two corners both at 0.5.
        m_a = static_cast<float>(c / (width * extent));
        m_b = static_cast<float>(s / (height * extent));
    } else {
        // For angle 0, width 200 and left edge 50, m_a is 1 / 200 and the lowest value 0.25, so x
        // 150 lies at 0.75 - 0.25 = 0.5.
        const double extent = width * std::abs(c) + height * std::abs(s);
        m_a = static_cast<float>(c / extent);
        m_b = static_cast<float>(s / extent);
    }
    // Position 0 at the corner that the gradient reaches first.
    float lowest = 0;
    // Which corner comes first depends on the signs of m_a and m_b, so all four are tried; at 135
    // degrees it is on the right side.
    bool first = true;
    for (const double x : {double(rect.X), rect.X + width})
        for (const double y : {double(rect.Y), rect.Y + height}) {
            const float value = static_cast<float>(m_a * x + m_b * y);
            lowest = first ? value : std::min(lowest, value);
            first = false;
        }
    m_c = -lowest;
}

float LinearGradientBrush::positionAt(float x, float y) const
{
    return m_a * x + m_b * y + m_c;
}

void LinearGradientBrush::fill(QPainter& painter, const QPainterPath& path) const
{
    const double norm = double(m_a) * m_a + double(m_b) * m_b;
    if (norm <= 0)
        return;
    // start is the point at position 0 nearest to the coordinate origin, and end lies one full
    // position further along the gradient. With m_a 1 / 200, m_b 0 and m_c -0.25 they are at x 50
    // and x 250.
    const QPointF start(-m_c * m_a / norm, -m_c * m_b / norm);
    const QPointF end = start + QPointF(m_a / norm, m_b / norm);
    QLinearGradient gradient(start, end);
    gradient.setStops(stops());
    gradient.setSpread(spreadOf(m_wrap));
    painter.fillPath(path, QBrush(gradient));
}

PathGradientBrush::PathGradientBrush(const GraphicsPath* path) : GradientRamp(Color(255, 255, 255), Color(0, 0, 0))
{
    // Without a path the outline stays empty and the table holds zeros, which gives position 0
    // everywhere but at the centre.
    if (path)
        m_outline = path->path();
    const QRectF bounds = m_outline.boundingRect();
    m_center = {static_cast<float>(bounds.center().x()), static_cast<float>(bounds.center().y())};
    buildRadii();
}

Status PathGradientBrush::SetCenterColor(const Color& color)
{
    // Position 1 is the centre and 0 the outline, so the centre colour is the ramp's end and the
    // surround colour its start.
    setEndColor(color);
    return Ok;
}

Status PathGradientBrush::SetSurroundColors(const Color* colors, int* count)
{
    if (!colors || !count || *count < 1)
        return InvalidParameter;
    // The first colour serves the whole outline, and count tells the caller that one was used.
    setStartColor(colors[0]);
    *count = 1;
    return Ok;
}

Status PathGradientBrush::SetCenterPoint(const PointF& point)
{
    m_center = point;
    buildRadii();
    return Ok;
}

Status PathGradientBrush::SetFocusScales(float xScale, float yScale)
{
    // The scales enter when a position is computed, not in the table, so no rebuild is needed.
    m_focusX = xScale;
    m_focusY = yScale;
    return Ok;
}

void PathGradientBrush::buildRadii()
{
    m_radii.assign(kRadiusBins + 1, 0.0f);
    const QPointF origin(m_center.X, m_center.Y);
    static const auto directions = [] {
        std::array<QPointF, kRadiusBins> unit;
        for (int i = 0; i < kRadiusBins; ++i) {
            const QPointF d = diamondDirection(4.0f * float(i) / kRadiusBins);
            // Unit length makes rayCrossing return true distances from the centre.
            unit[static_cast<std::size_t>(i)] = d / std::hypot(d.x(), d.y());
        }
        return unit;
    }();
    // Each edge is tried only against the directions between its two ends,
    // so the table costs one pass over the edges and one over the bins.
    constexpr float kBinsPerUnit = kRadiusBins / 4.0f;
    for (const QPolygonF& polygon : m_outline.toSubpathPolygons()) {
        // An open figure is filled as if closed.
        const int n = static_cast<int>(polygon.size());
        // A closed polygon repeats its first point at the end; the last pair would be an edge of
        // no length.
        const int edges = n > 1 && polygon.first() == polygon.last() ? n - 1 : n;
        for (int k = 0; k < edges; ++k) {
            const QPointF a = polygon[k] - origin;
            const QPointF b = polygon[(k + 1) % n] - origin;
            if (a.isNull() && b.isNull())
                continue;
            float from = diamondAngle(static_cast<float>(a.x()), static_cast<float>(a.y()));
            float to = diamondAngle(static_cast<float>(b.x()), static_cast<float>(b.y()));
            if (from > to)
                std::swap(from, to);
            // The short way round, across the start of the circle.
            if (to - from > 2.0f) {
                // Ends at 0.2 and 3.8 become the range 3.8 to 4.2; the modulo below folds bins
                // past 511 back to the start.
                const float low = to;
                to = from + 4.0f;
                from = low;
            }
            const int first = static_cast<int>(std::floor(from * kBinsPerUnit));
            const int last = static_cast<int>(std::ceil(to * kBinsPerUnit));
            for (int i = first; i <= last; ++i) {
                const int bin = ((i % kRadiusBins) + kRadiusBins) % kRadiusBins;
                float& radius = m_radii[static_cast<std::size_t>(bin)];
                // Where the outline crosses a direction more than once, the farthest crossing
                // counts.
                radius = std::max(radius, rayCrossing(a, b, directions[static_cast<std::size_t>(bin)]));
            }
        }
    }
    // The copy of bin 0 lets radialPosition interpolate from the last bin without wrapping the
    // index.
    m_radii[kRadiusBins] = m_radii[0];
}

namespace {

// The path gradient's position of one point, from the brush's table of
// outline distances; kept apart from the member so that the fill loop
// inlines it.
struct RadialShape {
    const float* radii;
    float centerX;
    float centerY;
    float focusX;
    float focusY;
};

inline float radialPosition(const RadialShape& shape, float x, float y)
{
    const float dx = x - shape.centerX;
    const float dy = y - shape.centerY;
    const float squared = dx * dx + dy * dy;
    // The centre has no direction to look up and gets the full centre colour.
    if (squared <= 0)
        return 1.0f;
    const float bin = diamondAngle(dx, dy) * (kRadiusBins / 4.0f);
    // Just below the positive x axis the angle can round up to 4, which is bin 512; capping the
    // index at 511 with fraction 1 still reads a valid pair.
    const int index = std::min(static_cast<int>(bin), kRadiusBins - 1);
    const float fraction = bin - static_cast<float>(index);
    const float reach = shape.radii[index] + (shape.radii[index + 1] - shape.radii[index]) * fraction;
    if (reach <= 0)
        return 0.0f;
    // u = distance / reach against how far out the focus path reaches in
    // this direction, compared squared: most pixels need no root.
    const float focusSquared = shape.focusX * shape.focusX * dx * dx + shape.focusY * shape.focusY * dy * dy;
    const float reachSquared = reach * reach;
    // Inside the focus path u is at most the focus, which multiplied out needs no division. With
    // reach 10, focus scales 0.5 and a point 3 to the right, 81 <= 100 * 2.25 holds.
    if (squared * squared <= reachSquared * focusSquared)
        return 1.0f;
    const float focus = std::sqrt(focusSquared / squared);
    // A focus path on or beyond the outline leaves no ramp between them, and 1 - focus must not be
    // a divisor then.
    if (focus >= 1.0f)
        return 0.0f;
    const float u = std::sqrt(squared / reachSquared);
    // Falls from 1 at the focus path to 0 at the outline: u 0.75 with focus 0.5 gives 0.25 / 0.5 =
    // 0.5. Points outside the outline stay at 0.
    return std::max(0.0f, (1.0f - u) / (1.0f - focus));
}

} // namespace

float PathGradientBrush::positionAt(float x, float y) const
{
    return radialPosition({m_radii.data(), m_center.X, m_center.Y, m_focusX, m_focusY}, x, y);
}

void PathGradientBrush::fill(QPainter& painter, const QPainterPath& path) const
{
    const QRect bounds = path.boundingRect().toAlignedRect();
    if (bounds.isEmpty())
        return;
    // The colours are premultiplied once here to match the texture's format, so the pixel loop
    // merely copies them.
    std::array<QRgb, kLookupSize> lookup;
    for (int i = 0; i < kLookupSize; ++i)
        lookup[i] = premultiplied(colorAt(float(i) / (kLookupSize - 1)));
    const RadialShape shape{m_radii.data(), m_center.X, m_center.Y, m_focusX, m_focusY};
    const int width = bounds.width();
    const int height = bounds.height();
    // Exact at every other pixel of every other row, halfway values
    // between: the ramp is smooth, and a quarter of the work. Positions are
    // kept as ramp steps.
    constexpr float kSteps = kLookupSize - 1;
    // Samples the pixel's centre. Positions from 0 to 1 become steps 0 to 127, which fit a byte
    // and index lookup directly.
    const auto exact = [&](int column, int row) {
        return static_cast<std::uint8_t>(
            radialPosition(shape, bounds.left() + column + 0.5f, bounds.top() + row + 0.5f) * kSteps + 0.5f);
    };
    QImage texture(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<std::uint8_t> steps(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto line = [&](int row) { return steps.data() + static_cast<std::ptrdiff_t>(row) * width; };
    for (int row = 0; row < height; row += 2) {
        std::uint8_t* out = line(row);
        for (int column = 0; column < width; column += 2)
            out[column] = exact(column, row);
        // An odd last column has no right neighbour to average with: at width 4, column 1 is
        // averaged but column 3 is computed.
        for (int column = 1; column < width; column += 2)
            out[column] = column + 1 < width ? static_cast<std::uint8_t>((out[column - 1] + out[column + 1] + 1) / 2)
                                             : exact(column, row);
    }
    // Runs after all even rows are complete, since it averages the rows above and below; a last
    // odd row is computed instead.
    for (int row = 1; row < height; row += 2) {
        std::uint8_t* out = line(row);
        if (row + 1 < height) {
            const std::uint8_t* above = line(row - 1);
            const std::uint8_t* below = line(row + 1);
            for (int column = 0; column < width; ++column)
                out[column] = static_cast<std::uint8_t>((above[column] + below[column] + 1) / 2);
        } else {
            for (int column = 0; column < width; ++column)
                out[column] = exact(column, row);
        }
    }
    for (int row = 0; row < height; ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(texture.scanLine(row));
        const std::uint8_t* in = line(row);
        for (int column = 0; column < width; ++column)
            pixels[column] = lookup[in[column]];
    }
    QBrush brush(texture);
    // A texture brush starts at the painter's origin, so it is moved to where its first pixel was
    // sampled.
    brush.setTransform(QTransform::fromTranslate(bounds.left(), bounds.top()));
    painter.fillPath(path, brush);
}

} // namespace Gdiplus
