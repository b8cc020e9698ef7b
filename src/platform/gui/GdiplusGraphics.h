#pragma once

#include "platform/gui/GdiplusBrush.h"
#include "platform/gui/GdiplusTypes.h"

#include <QPainter>
#include <QPainterPath>

#include <string>
#include <vector>

class CDC;

namespace Gdiplus {

class Bitmap;
class GraphicsPath;
class ImageAttributes;
class Matrix;

enum SmoothingMode { SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
                     SmoothingModeNone = 3, SmoothingModeAntiAlias = 4 };

// How scaled pictures are sampled: the bilinear and bicubic modes smooth,
// nearest neighbour and the low-quality mode do not, and the default is
// what the graphics started with.
enum InterpolationMode { InterpolationModeDefault = 0, InterpolationModeLowQuality = 1,
                         InterpolationModeHighQuality = 2, InterpolationModeBilinear = 3,
                         InterpolationModeBicubic = 4, InterpolationModeNearestNeighbor = 5,
                         InterpolationModeHighQualityBilinear = 6, InterpolationModeHighQualityBicubic = 7 };

enum DashCap { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
enum LineCap { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2 };

enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1 };
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

struct RectF {
    RectF() = default;
    RectF(float x, float y, float width, float height) : X(x), Y(y), Width(width), Height(height) {}
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
};

enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2 };

// A pen of a width in world units; a dash pattern alternates dash and gap
// lengths in pen widths (empty: solid).
class Pen {
public:
    Pen(const Color& color, float width = 1.0f) : m_color(color), m_width(width) {}
    const Color& GetColor() const { return m_color; }
    float GetWidth() const { return m_width; }
    Status SetDashPattern(const float* pattern, int count);
    const std::vector<float>& GetDashPattern() const { return m_dashes; }
    void SetDashCap(DashCap cap) { m_dashCap = cap; }
    DashCap GetDashCap() const { return m_dashCap; }
    // The caps of the line's two ends. The drawing has one cap style for
    // every end: a round cap anywhere rounds them all, else a square start
    // or end squares them.
    void SetStartCap(LineCap cap) { m_startCap = cap; }
    void SetEndCap(LineCap cap) { m_endCap = cap; }
    LineCap GetStartCap() const { return m_startCap; }
    LineCap GetEndCap() const { return m_endCap; }
    void SetLineJoin(LineJoin join) { m_join = join; }
    LineJoin GetLineJoin() const { return m_join; }

    QPen qtPen() const;

private:
    Color m_color;
    float m_width;
    std::vector<float> m_dashes;
    DashCap m_dashCap = DashCapFlat;
    LineCap m_startCap = LineCapFlat;
    LineCap m_endCap = LineCapFlat;
    LineJoin m_join = LineJoinMiter;
};

// A font by family, size in points (at 96 pixels per inch) and style.
class Font {
public:
    Font(const wchar_t* family, float points, int style = FontStyleRegular)
        : m_family(family ? family : L""), m_points(points), m_style(style)
    {
    }
    const std::wstring& family() const { return m_family; }
    float points() const { return m_points; }
    int style() const { return m_style; }

private:
    std::wstring m_family;
    float m_points;
    int m_style;
};

class StringFormat {
public:
    void SetAlignment(StringAlignment alignment) { m_alignment = alignment; }
    void SetLineAlignment(StringAlignment alignment) { m_lineAlignment = alignment; }
    StringAlignment alignment() const { return m_alignment; }
    StringAlignment lineAlignment() const { return m_lineAlignment; }

private:
    StringAlignment m_alignment = StringAlignmentNear;
    StringAlignment m_lineAlignment = StringAlignmentNear;
};


// Draws into a Bitmap; the drawing is in place when the Graphics ends.
class Graphics {
public:
    explicit Graphics(Bitmap* target);
    // Draws into the image behind the device context.
    explicit Graphics(CDC* dc);
    static Graphics* FromImage(Bitmap* target) { return new Graphics(target); }

    Status Clear(const Color& color);
    // Anti-aliased edges for AntiAlias and HighQuality.
    Status SetSmoothingMode(SmoothingMode mode);
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return m_interpolation; }
    Status FillRectangle(const Brush* brush, const Rect& rect);
    // Unscaled, at (x, y).
    Status DrawImage(const Bitmap* image, int x, int y);
    // The source rectangle scaled into the target rectangle.
    Status DrawImage(const Bitmap* image, const Rect& target, int sx, int sy, int sw, int sh, Unit unit,
                     const ImageAttributes* attributes = nullptr);

    // Angles in degrees, clockwise from the positive x axis; the ellipse by
    // its bounding box.
    Status FillPie(const SolidBrush* brush, float x, float y, float width, float height, float startAngle,
                   float sweepAngle);
    Status DrawPie(const Pen* pen, float x, float y, float width, float height, float startAngle,
                   float sweepAngle);
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    Status FillPolygon(const Brush* brush, const PointF* points, int count);
    Status DrawLine(const Pen* pen, float x1, float y1, float x2, float y2);
    // An open line through the points.
    Status DrawLines(const Pen* pen, const PointF* points, int count);

    // Later drawing stays inside the rectangle (device pixels), until ResetClip.
    Status SetClip(const Rect& rect);
    Status ResetClip();
    // The world transform of this object's later drawing.
    Status SetTransform(const Matrix* matrix);
    Status DrawRectangle(const Pen* pen, float x, float y, float width, float height);
    Status DrawEllipse(const Pen* pen, float x, float y, float width, float height);
    Status DrawArc(const Pen* pen, float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    // length -1: up to the terminating null. A null format draws from the
    // top-left of the layout rectangle.
    Status DrawString(const wchar_t* text, int length, const Font* font, const RectF& layout,
                      const StringFormat* format, const SolidBrush* brush);

private:
    Status strokeOutline(const Pen* pen, const QPainterPath& outline);

    QPainter m_painter;
    InterpolationMode m_interpolation = InterpolationModeDefault;
    bool m_smoothByDefault = false;
};

} // namespace Gdiplus
