#include "console/CTGCSelectButton.h"

#include "platform/gui/GdiplusBrush.h"
#include "platform/gui/GdiplusGraphics.h"
#include "sysutil/sysutil.h"

#include <cstdio>

CTGCSelectButton::CTGCSelectButton() = default;

void CTGCSelectButton::SetRect(int x, int y, int width, int height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_borderPath.Reset();
    const auto box = static_cast<float>(kCornerBox);
    const auto right = static_cast<float>(x + width - kCornerBox);
    const auto bottom = static_cast<float>(y + height - kCornerBox);
    m_borderPath.AddArc(static_cast<float>(x), static_cast<float>(y), box, box, 180.0f, 90.0f);
    m_borderPath.AddArc(right, static_cast<float>(y), box, box, 270.0f, 90.0f);
    m_borderPath.AddArc(right, bottom, box, box, 0.0f, 90.0f);
    m_borderPath.AddArc(static_cast<float>(x), bottom, box, box, 90.0f, 90.0f);
    m_borderPath.CloseFigure();
}

void CTGCSelectButton::SetCurve(const Curve& values)
{
    std::array<Gdiplus::PointF, 8> points;
    for (int i = 0; i < 8; ++i)
        points[i] = Gdiplus::PointF(static_cast<float>(m_x + sysutil::RoundDivide(values[i] * m_width, 255)),
                                    static_cast<float>(m_y + sysutil::RoundDivide(i * m_height, 7)));
    m_curvePath.Reset();
    const Gdiplus::Status status = m_curvePath.AddCurve(points.data(), static_cast<int>(points.size()));
    if (status != Gdiplus::Ok) {
        m_curveStatus = status;
        std::printf("error %d\n", static_cast<int>(status));
    }
}

void CTGCSelectButton::Draw(Gdiplus::Graphics* graphics) const
{
    if (!graphics)
        return;
    graphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const Gdiplus::Pen curvePen(Gdiplus::Color(m_curveAlpha, 0xDC, 0xDC, 0xDC), m_curveWidth);
    graphics->DrawPath(&curvePen, &m_curvePath);
    const Gdiplus::SolidBrush fill(Gdiplus::Color(m_fillAlpha, 0xFF, 0xFF, 0xFF));
    graphics->FillRectangle(&fill, GetRect());
    const Gdiplus::Pen borderPen(Gdiplus::Color(m_borderAlpha, 0xB4, 0xB4, 0xB4), m_borderWidth);
    graphics->DrawPath(&borderPen, &m_borderPath);
}

void CTGCSelectButton::resize(std::uint8_t fillAlpha, int grow, const Curve& values)
{
    m_fillAlpha = fillAlpha;
    SetRect(m_x - grow, m_y - grow, m_width + 2 * grow, m_height + 2 * grow);
    SetCurve(values);
}

void CTGCSelectButton::Expand(const Curve& values)
{
    resize(kReleasedFillAlpha, kPressInset, values);
}

void CTGCSelectButton::Shrink(const Curve& values)
{
    resize(kPressedFillAlpha, -kPressInset, values);
}

bool CTGCSelectButton::HitTest(int x, int y) const
{
    return x >= m_x && x < m_x + m_width && y >= m_y && y < m_y + m_height;
}
