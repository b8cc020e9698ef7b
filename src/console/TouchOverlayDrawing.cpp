#include "console/TouchOverlay.h"

#include "console/TouchLayout.h"
#include "console/TouchPanel.h"
#include "platform/gui/CPaintDC.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

constexpr COLORREF kTransparentColour = RGB(0, 0, 0);

} // namespace

void CTouchOverlay::OnSize(UINT type, int cx, int cy)
{
    ITouchWnd::OnSize(type, cx, cy);
    m_backBuffer = std::make_unique<QImage>(std::max(cx, 0), std::max(cy, 0), QImage::Format_RGB32);
    m_backBuffer->fill(Qt::black);
}

void CTouchOverlay::OnPaint()
{
    CPaintDC dc(this);
    QImage* target = dc.image();
    if (!target)
        return;
    QPainter painter(target);
    if (m_backBuffer)
        painter.drawImage(0, 0, *m_backBuffer);
    else
        painter.fillRect(target->rect(), Qt::black);
}

void CTouchOverlay::StopDrawing()
{
    if (!m_backBuffer || !windowWidget())
        return;
    // The screen as it is now, the panels over the layout included.
    const QImage shown = windowWidget()->grab().toImage();
    QPainter painter(m_backBuffer.get());
    painter.drawImage(0, 0, shown);
}

void CTouchOverlay::StartDrawing()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    QImage composed(std::max(client.Width(), 0), std::max(client.Height(), 0), QImage::Format_RGB32);
    composed.fill(Qt::black);
    if (m_touchEnabled && m_currentLayout && m_currentLayout->GetSafeHwnd() && m_currentLayout->IsWindowVisible()) {
        const CRect place = m_currentLayout->GetWindowPlacementRect();
        QPainter painter(&composed);
        m_currentLayout->windowWidget()->render(&painter, QPoint(place.left, place.top));
    }
    // The visible common panels lie over the layout as windows of their
    // own and paint themselves over the composed picture.
    for (const auto& panel : m_common.GetPanels())
        if (panel->GetSafeHwnd() && panel->IsWindowVisible())
            panel->Invalidate();
    m_backBuffer = std::make_unique<QImage>(composed);
    Invalidate();
}

void CTouchOverlay::Login()
{
    if (!GetSafeHwnd())
        return;
    // On the main screen the touch screen lies over the host's windows:
    // where it is black they show through.
    if (GetExStyle() & WS_EX_LAYERED)
        SetLayeredWindowAttributes(kTransparentColour, 0, LWA_COLORKEY);
    if (IsWindowVisible())
        return;
    ShowWindow(SW_SHOWNA);
    StopDrawing();
    StartDrawing();
}
