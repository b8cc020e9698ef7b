#pragma once

#include "platform/gui/GdiplusTypes.h"

#include <QPainter>

namespace Gdiplus {

class Bitmap;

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

private:
    QPainter m_painter;
};

} // namespace Gdiplus
