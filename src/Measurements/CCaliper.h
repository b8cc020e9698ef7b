#pragma once

#include "platform/gui/GdiTypes.h"
#include "sysutil/UPoint.h"

#include <string>

class CDC;
class CFont;

// The mark of one placed point: a cross with an empty centre, so the image
// point under it stays visible, and an optional label beside it.
class CCaliper {
public:
    // Size and colour from the profile section "Settings\Measurements".
    CCaliper();
    CCaliper(const CCaliper& other) = default;
    CCaliper& operator=(const CCaliper& other) = default;
    virtual ~CCaliper() = default;

    void Create(const UPoint& position, const std::wstring& style);
    void Move(const UPoint& position) { m_position = position; }
    void SetText(const std::wstring& label, bool right, bool above);
    void SetTextPos(int dx, int dy);
    void SetHalfSize(bool half) { m_halfSize = half; }
    void SetThickness(unsigned int thickness) { m_thickness = thickness; }

    COLORREF GetColor() const { return m_color; }
    const UPoint& GetPos() const { return m_position; }
    int GetSize() const { return m_size; }
    const std::wstring& GetStyle() const { return m_style; }
    bool IsHalfSize() const { return m_halfSize; }
    unsigned int GetThickness() const { return m_thickness; }
    const std::wstring& GetText() const { return m_label; }
    bool IsTextRight() const { return m_labelRight; }
    bool IsTextAbove() const { return m_labelAbove; }

    // State 1: the caliper being placed or moved; 2: a zone's mark at the
    // cursor; anything else the normal state. The mask pass draws black.
    void DrawCaliper(CDC* dc, bool mask, int state) const;

    // The label font of every caliper; the measurement collection makes it.
    // Until then labels use the device context's font.
    static CFont m_font;

private:
    void DrawLabel(CDC* dc, bool mask) const;

    int m_size;
    UPoint m_position;
    bool m_halfSize = false;
    COLORREF m_color;
    std::wstring m_style = L"+";
    std::wstring m_label;
    bool m_labelRight = true;
    bool m_labelAbove = true;
    unsigned int m_thickness = 1;
    int m_labelOffsetX = 0;
    int m_labelOffsetY = 0;
};
