#include "console/TouchPanelTgc.h"

#include "console/ConsoleFactory.h"
#include "console/ConsoleSounds.h"
#include "console/OrvenaParams.h"
#include "console/TouchOverlay.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiplusGraphics.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTgcPanelType = 4;
const TouchPanelRegistration g_tgcRegistration(kTgcPanelType, &MakeTouchPage<CTouchPanelTgc>);

constexpr const char* kTgcUserGainCurve = "User Gain Curve";
// The curve area keeps this far from the client edges (the strip's columns
// come on top of it on the left).
constexpr int kTgcCurveMarginX = 30;
constexpr int kTgcCurveMarginY = 60;
// A press this far outside the curve area still reaches the nearest point.
constexpr int kTgcReachX = 20;
constexpr int kTgcReachY = 40;
constexpr int kTgcBands = 7;

CTGCSelectButton::Curve tgcButtonCurve(const UGainCurve& curve)
{
    CTGCSelectButton::Curve values{};
    std::copy(curve.points.begin(), curve.points.end(), values.begin());
    return values;
}

} // namespace

CTouchPanelTgc::CTouchPanelTgc() = default;

CTouchPanelTgc::~CTouchPanelTgc()
{
    m_storedCurves.clear();
    m_curveButtons.clear();
}

void CTouchPanelTgc::readStoredCurves()
{
    m_storedCurves.clear();
    kvzXMLFile file;
    if (!file.open(kvzPath::getPath(kvzPath::Settings, L"tgc.xml"), false))
        return;
    for (kvzXMLNode child = file.getRootElement().getFirstChild(); child.isValid(); child.switchToNextElement())
        m_storedCurves.emplace_back(child.getAttribute(L"value", L""));
}

PanelInfo CTouchPanelTgc::widened(const PanelInfo& info) const
{
    PanelInfo wide = info;
    if (m_stripColumns > 1) {
        const int grow = (m_stripColumns - 1) * (m_buttonWidth + m_buttonGap);
        wide.left += m_frameMarginX - grow;
        wide.right += m_frameMarginX + grow;
    }
    return wide;
}

int CTouchPanelTgc::CreatePanel(const PanelInfo& info, CWnd* parent)
{
    readStoredCurves();
    m_stripColumns = sysutil::CeilDivide(static_cast<int>(m_storedCurves.size()), kButtonsPerColumn);
    // The base creates the window and runs ModifyPanel, which widens the
    // description.
    if (!CTouchPanel::CreatePanel(info, parent))
        return 0;
    layOut();
    const int centre = (m_curveRect.left + m_curveRect.right) / 2;
    for (POINT& point : m_points)
        point.x = centre;
    rebuildCurve();
    return 1;
}

int CTouchPanelTgc::ModifyPanel(const PanelInfo& info)
{
    CTouchPanel::ModifyPanel(widened(info));
    return 1;
}

void CTouchPanelTgc::layOut()
{
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    m_curveRect = CRect((m_buttonWidth + m_buttonGap) * m_stripColumns + kTgcCurveMarginX, kTgcCurveMarginY,
                        width - kTgcCurveMarginX, height - kTgcCurveMarginY);
    const int band = m_curveRect.Height() / kTgcBands;
    for (int i = 0; i < kPointCount; ++i)
        m_points[i].y = i < kPointCount - 1 ? m_curveRect.top + i * band : m_curveRect.bottom;

    const float diameter = static_cast<float>(std::max(m_info.radius, 1));
    const float left = static_cast<float>(m_curveRect.left) - m_outlineWidth - static_cast<float>(m_frameMarginX);
    const float top = static_cast<float>(m_curveRect.top) - m_outlineWidth;
    const float right = static_cast<float>(m_curveRect.right) + m_outlineWidth + static_cast<float>(m_frameMarginX);
    const float bottom = static_cast<float>(m_curveRect.bottom) + m_outlineWidth;
    m_outlinePath.Reset();
    m_outlinePath.AddArc(left, top, diameter, diameter, 180.0f, 90.0f);
    m_outlinePath.AddArc(right - diameter, top, diameter, diameter, 270.0f, 90.0f);
    m_outlinePath.AddArc(right - diameter, bottom - diameter, diameter, diameter, 0.0f, 90.0f);
    m_outlinePath.AddArc(left, bottom - diameter, diameter, diameter, 90.0f, 90.0f);
    m_outlinePath.CloseFigure();

    const int stripWidth = m_curveRect.left + (width - m_curveRect.right);
    m_stripRect = CRect(m_stripMarginX, m_stripMarginY, m_stripMarginX + stripWidth, m_stripMarginY + height - 30);
    m_curveButtons.assign(m_storedCurves.size(), CTGCSelectButton());
    for (std::size_t i = 0; i < m_storedCurves.size(); ++i) {
        const int column = static_cast<int>(i) / kButtonsPerColumn;
        const int row = static_cast<int>(i) % kButtonsPerColumn;
        CTGCSelectButton& button = m_curveButtons[i];
        button.SetRect(m_stripMarginX + 1 + (m_buttonWidth + m_buttonGap) * column,
                       m_stripMarginY + 1 + (m_buttonHeight + m_buttonGap) * row, m_buttonWidth, m_buttonHeight);
        button.SetCurve(tgcButtonCurve(m_storedCurves[i]));
        button.SetIndex(static_cast<int>(i));
    }
}

void CTouchPanelTgc::rebuildCurve()
{
    std::array<Gdiplus::PointF, kPointCount> points;
    for (int i = 0; i < kPointCount; ++i)
        points[i] = Gdiplus::PointF(static_cast<float>(m_points[i].x), static_cast<float>(m_points[i].y));
    m_curvePath.Reset();
    m_curvePath.AddCurve(points.data(), kPointCount);
}

void CTouchPanelTgc::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    if (show)
        SetTimer(kHideTimerId, kHideDelay);
}

void CTouchPanelTgc::OnTimer(std::uintptr_t id)
{
    if (id != kHideTimerId) {
        CTouchPanel::OnTimer(id);
        return;
    }
    CTouchOverlay::RedrawHelper redraw(CTouchOverlay::peekInstance());
    KillTimer(kHideTimerId);
    Show(false, false, nullptr, true);
}

void CTouchPanelTgc::applyCurve(const UGainCurve& curve)
{
    const double width = m_curveRect.Width();
    for (int i = 0; i < kPointCount; ++i)
        m_points[i].x = sysutil::round(width * curve.points[i] / 255.0 + m_curveRect.left);
    rebuildCurve();
}

void CTouchPanelTgc::GetVariables()
{
    UGainCurve curve;
    GetGainVariable(kTgcUserGainCurve, curve);
    applyCurve(curve);
    Invalidate();
}

void CTouchPanelTgc::Draw(CDC* dc)
{
    if (!dc)
        return;
    Gdiplus::Graphics graphics(dc);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const Gdiplus::Pen outlinePen(Gdiplus::Color(m_info.alpha, 0xB4, 0xB4, 0xB4), m_outlineWidth);
    graphics.DrawPath(&outlinePen, &m_outlinePath);
    const Gdiplus::Pen curvePen(Gdiplus::Color(m_info.alpha, 0xDC, 0xDC, 0xDC), m_curveWidth);
    graphics.DrawPath(&curvePen, &m_curvePath);
    for (const CTGCSelectButton& button : m_curveButtons)
        button.Draw(&graphics);
}

void CTouchPanelTgc::dragPoint(int x, int y)
{
    const CRect& area = m_curveRect;
    if (x < area.left - kTgcReachX || x > area.right + kTgcReachX || y < area.top - kTgcReachY || y > area.bottom + kTgcReachY)
        return;
    // Below 7 pixels the bands have no height: no point can be told apart.
    const int band = area.Height() / kTgcBands;
    if (band <= 0)
        return;
    y = std::clamp(y, static_cast<int>(area.top), static_cast<int>(area.bottom));
    // The last band is up to 6 pixels taller than the others, so its points
    // would round to an eighth band without the clamp.
    const int index = std::clamp(sysutil::round(static_cast<double>(y - area.top) / band), 0, kPointCount - 1);
    m_points[index].x = std::clamp(x, static_cast<int>(area.left), static_cast<int>(area.right));
    rebuildCurve();
    Invalidate();
}

void CTouchPanelTgc::OnLButtonDown(UINT flags, CPoint point)
{
    PlayTouchSound(kConsolePressClick, 0);
    KillTimer(kHideTimerId);
    m_dragging = true;
    dragPoint(point.x, point.y);
    if (m_stripRect.PtInRect(point) && !m_curveButtons.empty()) {
        for (CTGCSelectButton& button : m_curveButtons) {
            if (!button.HitTest(point.x, point.y))
                continue;
            m_selectedButton = button.GetIndex();
            const UGainCurve& curve = m_storedCurves[static_cast<std::size_t>(m_selectedButton)];
            button.Shrink(tgcButtonCurve(curve));
            applyCurve(curve);
            Invalidate();
        }
    }
    CTouchPanel::OnLButtonDown(flags, point);
}

void CTouchPanelTgc::OnMouseMove(UINT flags, CPoint point)
{
    if (m_dragging)
        dragPoint(point.x, point.y);
    CTouchPanel::OnMouseMove(flags, point);
}

UGainCurve CTouchPanelTgc::currentCurve() const
{
    UGainCurve curve;
    const int width = m_curveRect.Width();
    for (int i = 0; i < kPointCount; ++i)
        curve.points[i] = width > 0 ? static_cast<int>((m_points[i].x - m_curveRect.left) * 255.0 / width) : 0;
    return curve;
}

void CTouchPanelTgc::OnLButtonUp(UINT flags, CPoint point)
{
    PlayTouchSound(kConsoleReleaseClick, 0);
    SetTimer(kHideTimerId, kHideDelay);
    m_dragging = false;
    if (m_selectedButton >= 0) {
        m_curveButtons[static_cast<std::size_t>(m_selectedButton)].Expand(
            tgcButtonCurve(m_storedCurves[static_cast<std::size_t>(m_selectedButton)]));
        m_selectedButton = -1;
    }
    Invalidate();
    if (m_params && m_params->zoneCollection)
        UpdateVariable(kTgcUserGainCurve, currentCurve(), nullptr);
    CTouchPanel::OnLButtonUp(flags, point);
}
