#pragma once

#include "platform/gui/GdiplusPath.h"
#include "platform/gui/GdiplusTypes.h"

#include <array>
#include <cstdint>

namespace Gdiplus {
class Graphics;
}

// One of the time-gain page's small buttons that each show a stored gain
// curve: no window, drawn by the page into its own with GDI+. The curve
// runs through its eight control points from the top edge to the bottom
// edge, value 0 on the left edge and 255 on the right; a rounded border
// surrounds it.
class CTGCSelectButton {
public:
    using Curve = std::array<int, 8>;

    // How much a touched button shrinks on every side.
    static constexpr int kPressInset = 5;
    static constexpr std::uint8_t kReleasedFillAlpha = 50;
    static constexpr std::uint8_t kPressedFillAlpha = 100;
    // Each corner is a quarter of the ellipse in a box of this side.
    static constexpr int kCornerBox = 8;

    CTGCSelectButton();
    virtual ~CTGCSelectButton() = default;

    // Also rebuilds the border.
    void SetRect(int x, int y, int width, int height);
    // The curve in the present rectangle.
    void SetCurve(const Curve& values);
    // Curve, translucent white fill, border, anti-aliased.
    void Draw(Gdiplus::Graphics* graphics) const;
    // The released look: 5 pixels larger on every side.
    void Expand(const Curve& values);
    // The pressed look: 5 pixels smaller on every side.
    void Shrink(const Curve& values);
    // Inside the rectangle; its right and bottom edges are outside.
    bool HitTest(int x, int y) const;

    // The rectangle as x, y, width, height.
    Gdiplus::Rect GetRect() const { return Gdiplus::Rect(m_x, m_y, m_width, m_height); }
    std::uint8_t GetFillAlpha() const { return m_fillAlpha; }
    // Its place in the page's list of stored curves; -1 until given one.
    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    const Gdiplus::GraphicsPath& GetBorderPath() const { return m_borderPath; }
    const Gdiplus::GraphicsPath& GetCurvePath() const { return m_curvePath; }
    Gdiplus::Status GetCurveStatus() const { return m_curveStatus; }

private:
    void resize(std::uint8_t fillAlpha, int grow, const Curve& values);

    Gdiplus::GraphicsPath m_borderPath;
    std::uint8_t m_borderAlpha = 250;
    float m_borderWidth = 3.0f;
    Gdiplus::GraphicsPath m_curvePath;
    Gdiplus::Status m_curveStatus = Gdiplus::Ok;
    std::uint8_t m_curveAlpha = 250;
    float m_curveWidth = 5.0f;
    int m_x = 0;
    int m_y = 0;
    int m_width = 20;
    int m_height = 20;
    int m_index = -1;
    std::uint8_t m_fillAlpha = kReleasedFillAlpha;
};
