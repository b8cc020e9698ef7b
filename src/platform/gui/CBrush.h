/*
 * A brush is just a colour and a null flag; a default-made one is null although its colour reads
 * white.
 */
#pragma once

#include "platform/gui/GdiTypes.h"

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) : m_color(color), m_null(false) {}

    COLORREF color() const { return m_color; }
    // The null brush fills nothing.
    bool isNull() const { return m_null; }

private:
    COLORREF m_color = RGB(255, 255, 255);
    bool m_null = true;
};
