/*
 * Carries a pen's style, width and colour as plain values without setters; a default pen is solid,
 * black and 1 wide.
 */
#pragma once

#include "platform/gui/GdiTypes.h"

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
/* These are the Windows pen style numbers, hence the gap. */
inline constexpr int PS_NULL = 5;

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) : m_style(style), m_width(width), m_color(color) {}

    int style() const { return m_style; }
    int width() const { return m_width; }
    COLORREF color() const { return m_color; }

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = RGB(0, 0, 0);
};
