/*
 * Paints the mark of one measuring point as four separate strokes around an empty centre, followed
 * by its label if there is one. Size and colour are read from the profile on default construction,
 * so a later change of the settings does not reach existing calipers. The setters only store
 * state, which DrawCaliper reads when it is next called.
 */
#include "Measurements/CCaliper.h"

#include "Measurements/CMeasurementsApp.h"
#include "Measurements/MeasurementSettings.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPen.h"

#include <array>

CFont CCaliper::m_font;

// A COLORREF holds blue in its high byte and red in its low one, so the default 0xFFFF00 is cyan.
CCaliper::CCaliper()
    : m_size(CMeasurementsApp::instance().GetProfileIntW(kMeasurementSettings, L"CaliperSize", 5)),
      m_color(static_cast<COLORREF>(
          CMeasurementsApp::instance().GetProfileIntW(kMeasurementSettings, L"CaliperColor", 0xFFFF00)))
{
}

void CCaliper::Create(const UPoint& position, const std::wstring& style)
{
    m_style = style;
    m_position = position;
}

void CCaliper::SetText(const std::wstring& label, bool right, bool above)
{
    m_label = label;
    m_labelRight = right;
    m_labelAbove = above;
}

void CCaliper::SetTextPos(int dx, int dy)
{
    m_labelOffsetX = dx;
    m_labelOffsetY = dy;
}

void CCaliper::DrawCaliper(CDC* dc, bool mask, int state) const
{
    if (!dc)
        return;
    // With size 5 the gap is 3 and reach is 6, so each stroke covers the pixels 3 to 5 away from
    // the centre. A half-size mark covers pixels 1 and 2, whatever the configured size.
    const int arm = m_halfSize ? 2 : m_size;
    const int gap = m_halfSize ? 1 : 3;
    const int reach = arm + 1;
    COLORREF color = m_color;
    // The mask pass takes precedence over the state, so a mark being moved is still black in the
    // mask.
    if (mask)
        color = RGB(0, 0, 0);
    else if (state == 1)
        color = RGB(0, 255, 0);
    else if (state == 2)
        color = RGB(255, 0, 0);

    CPen pen(PS_SOLID, static_cast<int>(m_thickness), color);
    CPen* previous = dc->SelectObject(&pen);
    const int x = m_position.x;
    const int y = m_position.y;
    // Each stroke runs from near the centre outwards; a line leaves out its
    // end point, so reach is one past the last pixel drawn.
    using Stroke = std::array<int, 4>;
    const std::array<Stroke, 4> upright{Stroke{x, y - gap, x, y - reach}, Stroke{x, y + gap, x, y + reach},
                                        Stroke{x + gap, y, x + reach, y}, Stroke{x - gap, y, x - reach, y}};
    const std::array<Stroke, 4> diagonal{Stroke{x - gap, y - gap, x - reach, y - reach},
                                         Stroke{x + gap, y + gap, x + reach, y + reach},
                                         Stroke{x + gap, y - gap, x + reach, y - reach},
                                         Stroke{x - gap, y + gap, x - reach, y + reach}};
    // Only a leading capital X selects the diagonal cross. An empty style or any other text gives
    // the upright one.
    const bool isDiagonal = !m_style.empty() && m_style[0] == L'X';
    for (const Stroke& stroke : isDiagonal ? diagonal : upright) {
        dc->MoveTo(stroke[0], stroke[1]);
        dc->LineTo(stroke[2], stroke[3]);
    }
    // The pen is a local object and must leave the device context before it is destroyed at the
    // end of this method.
    dc->SelectObject(previous);

    if (!m_label.empty())
        DrawLabel(dc, mask);
}

void CCaliper::DrawLabel(CDC* dc, bool mask) const
{
    // Offsets use the full size even for a half-size mark, so a label does
    // not jump when neighbouring marks shrink.
    const int left = m_position.x + m_labelOffsetX + (m_labelRight ? m_size : -2 * m_size);
    // With size 5 and no offsets, a label to the right and above starts at x + 5, y - 15, and one
    // to the left and below at x - 10, y + 5.
    const int top = m_position.y + m_labelOffsetY + (m_labelAbove ? -3 * m_size : m_size);
    CFont* previous = m_font.IsCreated() ? dc->SelectObject(&m_font) : nullptr;
    const COLORREF previousColor = dc->SetTextColor(mask ? RGB(0, 0, 0) : RGB(55, 255, 55));
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    // The rectangle is far larger than any label, so the text need not be measured first.
    constexpr int kUnbounded = 1 << 20;
    dc->DrawText(m_label, RECT{left, top, left + kUnbounded, top + kUnbounded});
    dc->SetBkMode(previousMode);
    dc->SetTextColor(previousColor);
    if (m_font.IsCreated())
        dc->SelectObject(previous);
}
