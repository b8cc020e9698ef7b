#include "console/TouchOverlay.h"

#include "console/TouchLayout.h"
#include "console/TouchPanel.h"

#include <QImage>

std::unique_ptr<CTouchOverlay, ConsoleDestroy> CTouchOverlay::m_overlay;
CWnd* CTouchOverlay::m_dragee = nullptr;
CTouchPanel* CTouchOverlay::m_disablePanel = nullptr;
int CTouchOverlay::RedrawHelper::m_count = 0;

CTouchOverlay::CTouchOverlay() = default;

CTouchOverlay::~CTouchOverlay()
{
    m_layoutStack.clear();
    m_currentLayout = nullptr;
    m_layoutsByName.clear();
    m_layoutsByType.clear();
    m_layouts.clear();
    m_disablePanel = nullptr;
    m_common.Clear();
    m_actionSignal.disconnectAll();
}

CTouchOverlay* CTouchOverlay::getInstance()
{
    if (!m_overlay)
        m_overlay.reset(new CTouchOverlay);
    return m_overlay.get();
}

void CTouchOverlay::destroyInstance()
{
    // Out of the singleton first: panels destroyed with it find no overlay.
    std::unique_ptr<CTouchOverlay, ConsoleDestroy> overlay = std::move(m_overlay);
}

const CTouchOverlay::PanelList* CTouchOverlay::GetCurLayoutPanels() const
{
    if (!m_currentLayout || !m_currentLayout->GetSafeHwnd() || !m_currentLayout->IsWindowVisible())
        return nullptr;
    return &m_currentLayout->GetPanels();
}

CTouchPanel* CTouchOverlay::FindCommonPanel(const CString& name) const
{
    return m_common.FindByName(name);
}

int CTouchOverlay::PollTop(HWND window) const
{
    for (const auto& panel : m_common.GetPanels()) {
        if (!panel || panel->GetSafeHwnd() == window || !panel->GetInfo().topMost || !panel->IsPanelVisible())
            continue;
        if (!panel->GetInfo().yieldNewTop)
            return 0;
    }
    std::vector<CTouchPanel*> yielding;
    return m_currentLayout ? m_currentLayout->PollTop(window, yielding) : 1;
}

CRect CTouchOverlay::ToOverlayClient(const CWnd& window)
{
    const CTouchOverlay* overlay = peekInstance();
    if (overlay && overlay->GetSafeHwnd()) {
        CRect rect;
        window.GetWindowRect(&rect);
        overlay->ScreenToClient(&rect);
        return rect;
    }
    return window.GetWindowPlacementRect();
}

CSize CTouchOverlay::OverlayClientSize(const CWnd& window)
{
    const CTouchOverlay* overlay = peekInstance();
    const CWnd* area = overlay && overlay->GetSafeHwnd() ? overlay : window.GetParent();
    if (!area)
        return CSize(0, 0);
    CRect client;
    area->GetClientRect(&client);
    return client.Size();
}

CTouchOverlay::RedrawHelper::RedrawHelper(CTouchOverlay* overlay)
{
    if (!overlay || !overlay->GetSafeHwnd() || overlay->InEditor())
        return;
    m_overlay = overlay;
    if (m_count <= 0)
        overlay->StopDrawing();
    ++m_count;
}

CTouchOverlay::RedrawHelper::~RedrawHelper()
{
    if (!m_overlay || !m_overlay->GetSafeHwnd() || m_overlay->InEditor())
        return;
    if (m_count-- <= 1)
        m_overlay->StartDrawing();
}
