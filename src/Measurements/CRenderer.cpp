/*
 * Owns the pens of a tool's shape and runs its painting. CreatePens comes first, then SelectPen
 * before a colour pass; Draw wraps the device context and hands over to the derived class's Paint.
 */
#include "Measurements/CRenderer.h"

#include "platform/gui/GdiplusGraphics.h"

namespace {

// Dotted outlines: a dot of one pen width, then a gap of four, each dot
// rounded.
std::unique_ptr<Gdiplus::Pen> makePen(const Gdiplus::Color& color)
{
    constexpr float kWidth = 2.5f;
    // Dash lengths count in pen widths, so the dots are 2.5 units long and the gaps 10.
    constexpr float kDashes[] = {1.0f, 4.0f};
    auto pen = std::make_unique<Gdiplus::Pen>(color, kWidth);
    pen->SetDashPattern(kDashes, 2);
    pen->SetDashCap(Gdiplus::DashCapRound);
    return pen;
}

std::unique_ptr<Gdiplus::Pen> makePen(COLORREF color)
{
    Gdiplus::Color opaque;
    opaque.SetFromCOLORREF(color);
    return makePen(opaque);
}

} // namespace

CRenderer::CRenderer() = default;
CRenderer::~CRenderer() = default;

void CRenderer::CreatePens(COLORREF normal, COLORREF active, COLORREF highlighted)
{
    // This points into one of the pens replaced below and would dangle if it were kept.
    m_currentPen = nullptr;
    m_normalPen = makePen(normal);
    m_activePen = makePen(active);
    m_highlightedPen = makePen(highlighted);
    if (!m_maskPen)
        m_maskPen = makePen(Gdiplus::Color(255, 0, 0, 0));
}

void CRenderer::SelectPen(int state)
{
    switch (state) {
    case 1: m_currentPen = m_activePen.get(); break;
    case 2: m_currentPen = m_highlightedPen.get(); break;
    default: m_currentPen = m_normalPen.get(); break;
    }
}

void CRenderer::Draw(CDC* dc, bool mask)
{
    if (!dc)
        return;
    Gdiplus::Graphics graphics(dc);
    Paint(graphics, mask);
}
