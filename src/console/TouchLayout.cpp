#include "console/TouchLayout.h"

#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CMeasurementActionControl.h"
#include "Presets/CSystemVariableCollection.h"
#include "actions/ActionState.h"
#include "commonui/ButtonOrder.h"
#include "console/CConsole.h"
#include "console/SignalPeers.h"
#include "console/TouchPanel.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/WindowClass.h"

#include <QColor>
#include <QPainter>

#include <string>

namespace {

constexpr const wchar_t* kLayoutClassName = L"KvzTouchLayout";
constexpr const wchar_t* kEditModeAction = L"Edit Mode";
constexpr int kMeasurementsLayoutType = 8;
constexpr int kActionsLayoutType = 4;
constexpr int kMmtControlsPanelType = 16;
constexpr const wchar_t* kCommonActionsPanel = L"panelCommonActions";

ActionStateInfo editModeKey(int kind)
{
    if (kind < 0)
        return ActionStateInfo(kEditModeAction, ActionStateType(1));
    return ActionStateInfo(kEditModeAction, ActionStateType(1), std::to_wstring(kind));
}

} // namespace

CTouchLayout::CTouchLayout() : m_params(&CConsole::GetParams()) {}

CTouchLayout::~CTouchLayout()
{
    m_panels.Clear();
    m_actionSignal.disconnectAll();
}

int CTouchLayout::CreateLayout(const LayoutInfo& info, CWnd* parent)
{
    if (!parent || info.name.GetLength() == 0)
        return GetSafeHwnd() != nullptr;
    m_info = info;
    if (!GetSafeHwnd()) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpszClassName = kLayoutClassName;
        if (!GetClassInfoW(nullptr, kLayoutClassName, &windowClass))
            RegisterClassW(windowClass);
        CRect client;
        parent->GetClientRect(&client);
        if (CreateEx(0, kLayoutClassName, m_info.name.str().c_str(), WS_CHILD | WS_CLIPSIBLINGS, client, parent, 0))
            ShowWindow(SW_HIDE); // hidden until shown, whatever its parent does
    }
    m_texts.SetParent(this);
    return GetSafeHwnd() != nullptr;
}

void CTouchLayout::serializeSimpleProps(const kvzXMLNode& element)
{
    m_info.Load(element);
}

void CTouchLayout::serialize(CWnd* parent, const kvzXMLNode& element, const kvzXMLNode& pool)
{
    serializeSimpleProps(element);
    CreateLayout(m_info, parent);
    const kvzXMLNode panels = element.getChildByName(L"Panels", false);
    if (panels.isValid())
        readPanels(panels, pool);
    const kvzXMLNode texts = element.getChildByName(L"Texts", false);
    if (texts.isValid())
        m_texts.Load(texts);
    LinkGUIControl();
}

void CTouchLayout::readPanels(const kvzXMLNode& panels, const kvzXMLNode& pool)
{
    m_panels.Clear();
    for (kvzXMLNode child = panels.getFirstChild(); child.isValid(); ++child) {
        kvzXMLNode definition;
        if (child.getName() == L"Panel") {
            definition = child;
            ButtonOrder::SetCurrentLayout(m_info.name.str().c_str());
        } else if (pool.isValid()) {
            const std::wstring name = child.getAttribute(L"name", L"");
            for (kvzXMLNode candidate = pool.getFirstChild(); candidate.isValid(); ++candidate) {
                if (candidate.getName() == L"Panel" && candidate.getAttribute(L"name", L"") == name) {
                    definition = candidate;
                    break;
                }
            }
            if (definition.isValid())
                ButtonOrder::SetLayoutCommon();
        }
        if (!definition.isValid())
            continue;
        CConsole::TouchPanelPtr<> panel = CConsole::CreateTouchPanel(definition.getAttributeInt(L"type", 1));
        if (!panel)
            continue;
        CopySignalPeers(panel->GetActionSignal(), m_actionSignal);
        panel->serialize(this, definition);
        m_panels.Add(std::move(panel));
    }
}

void CTouchLayout::Show(int show)
{
    if (show) {
        CBitmap background;
        for (const auto& panel : m_panels.GetPanels())
            if (panel->GetInfo().visible)
                panel->Show(1, false, &background, true);
        if (m_info.type == kMeasurementsLayoutType && m_params->systemVariables &&
            !m_params->systemVariables->IsUserModeMeasurements()) {
            if (CWnd* host = AfxGetMainWnd())
                host->SendMessage(WM_APP + 2, kMeasurementsOutsideUserMode, 0);
        }
    } else {
        ActionState::Signal(editModeKey(-1), 0);
    }
    if (GetSafeHwnd())
        ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

void CTouchLayout::KnobChangeEvent(int knob, int up)
{
    for (const auto& panel : m_panels.GetPanels())
        panel->KnobChangeEvent(knob, up);
}

void CTouchLayout::KnobPushEvent(int knob)
{
    for (const auto& panel : m_panels.GetPanels())
        panel->KnobPushEvent(knob);
}

void CTouchLayout::LinkGUIControl(const PanelList& panels)
{
    for (const auto& panel : m_panels.GetPanels())
        panel->AssignGUIControl(panels);
}

int CTouchLayout::PollTop(HWND window, std::vector<CTouchPanel*>& yielding) const
{
    for (const auto& panel : m_panels.GetPanels()) {
        if (panel->GetSafeHwnd() == window || !panel->GetInfo().topMost || !panel->IsPanelVisible())
            continue;
        if (!panel->GetInfo().yieldNewTop)
            return 0;
        yielding.push_back(panel.get());
    }
    return 1;
}

bool CTouchLayout::ShowPrecisionPanel() const
{
    if (const CAutoTraceMeasurementActionControl* autoTrace = CMeasurementActionControlFactory::getAutoTraceCtrl();
        autoTrace && autoTrace->ifAutoTraceModeActive())
        return false;
    switch (m_info.type) {
    case kActionsLayoutType: {
        const CTouchPanel* actions = FindPanel(CString(kCommonActionsPanel));
        return actions && actions->GetShow();
    }
    case kMeasurementsLayoutType: {
        const CTouchPanel* controls = FindPanel(kMmtControlsPanelType);
        return controls && controls->GetShow();
    }
    case 9:
    case 11: return true;
    default: return false;
    }
}

void CTouchLayout::ToggleEditMode(int kind) const
{
    bool before = false;
    for (const auto& panel : m_panels.GetPanels())
        before = before || panel->GetEditMode(kind);
    bool after = false;
    for (const auto& panel : m_panels.GetPanels()) {
        if (panel->GetEditMode(kind) != before)
            continue;
        panel->SetEditMode(kind, !before);
        after = after || panel->GetEditMode(kind);
    }
    for (const auto& panel : m_panels.GetPanels())
        panel->OnSetEditMode(kind, after);
    ActionState::Signal(editModeKey(kind), after ? 1 : 0);
}

void CTouchLayout::EndEditMode() const
{
    for (const auto& panel : m_panels.GetPanels()) {
        panel->SetEditMode(-1, false);
        panel->OnSetEditMode(-1, false);
    }
}

void CTouchLayout::CombineActiveRegion(CRgn& region) const
{
    for (const auto& panel : m_panels.GetPanels())
        panel->CombineActiveRegion(region);
}

void CTouchLayout::Snap(CDC* dc)
{
    Draw(dc);
    for (const auto& panel : m_panels.GetPanels())
        if (panel->GetInfo().visible)
            panel->Snap(dc);
}

void CTouchLayout::Draw(CDC* dc)
{
    QImage* image = dc ? dc->image() : nullptr;
    if (!image)
        return;
    CRect client;
    GetClientRect(&client);
    QPainter painter(image);
    painter.fillRect(QRect(client.left, client.top, client.Width(), client.Height()),
                     QColor(GetRValue(m_info.bkColor), GetGValue(m_info.bkColor), GetBValue(m_info.bkColor),
                            m_info.alpha));
}

void CTouchLayout::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CBitmap bitmap;
    bitmap.CreateBitmap(client.Width(), client.Height(), 1, 32, nullptr);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* previous = memory.SelectObject(&bitmap);
    Draw(&memory);
    paint.TransparentBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, client.Width(), client.Height(),
                         m_info.bkColor);
    memory.SelectObject(previous);
}

LRESULT CTouchLayout::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SHOWWINDOW:
        for (const auto& panel : m_panels.GetPanels())
            panel->LayoutShown(wParam != 0 ? 1 : 0);
        return ITouchWnd::WindowProc(message, wParam, lParam);
    case WM_ERASEBKGND: return 0;
    default: return ITouchWnd::WindowProc(message, wParam, lParam);
    }
}
