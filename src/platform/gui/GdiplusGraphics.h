#pragma once

#include "platform/gui/GdiplusTypes.h"

#include <QPainter>

#include <string>

namespace Gdiplus {

class Bitmap;
class GraphicsPath;

enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1 };
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

struct RectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
};

class Pen {
public:
    Pen(const Color& color, float width = 1.0f) : m_color(color), m_width(width) {}
    const Color& GetColor() const { return m_color; }
    float GetWidth() const { return m_width; }

private:
    Color m_color;
    float m_width;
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

class SolidBrush {
public:
    explicit SolidBrush(const Color& color) : m_color(color) {}
    const Color& GetColor() const { return m_color; }

private:
    Color m_color;
};

// Draws into a Bitmap; the drawing is in place when the Graphics ends.
class Graphics {
public:
    explicit Graphics(Bitmap* target);
    static Graphics* FromImage(Bitmap* target) { return new Graphics(target); }

    Status Clear(const Color& color);
    Status FillRectangle(const SolidBrush* brush, const Rect& rect);
    // Unscaled, at (x, y).
    Status DrawImage(const Bitmap* image, int x, int y);
    // The source rectangle scaled into the target rectangle.
    Status DrawImage(const Bitmap* image, const Rect& target, int sx, int sy, int sw, int sh, Unit unit);

    // Angles in degrees, clockwise from the positive x axis; the ellipse by
    // its bounding box.
    Status FillPie(const SolidBrush* brush, float x, float y, float width, float height, float startAngle,
                   float sweepAngle);
    Status DrawPie(const Pen* pen, float x, float y, float width, float height, float startAngle,
                   float sweepAngle);
    Status FillPath(const SolidBrush* brush, const GraphicsPath* path);
    // length -1: up to the terminating null. A null format draws from the
    // top-left of the layout rectangle.
    Status DrawString(const wchar_t* text, int length, const Font* font, const RectF& layout,
                      const StringFormat* format, const SolidBrush* brush);

private:
    QPainter m_painter;
};

} // namespace Gdiplus
