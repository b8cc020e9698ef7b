/*
 * Merges the base and suite layout files, builds the common panels from the result and creates a
 * layout when it is first opened. m_common and m_layouts own the objects; m_currentLayout,
 * m_disablePanel, m_layoutStack and the two maps hold plain pointers into them and have to be
 * cleaned whenever an object goes. Opening a layout runs through switchTo, which stacks what was
 * shown so that OpenLastLayout can bring it back. Enabling or disabling touch changes what is
 * visible according to m_resolution, and a reload rebuilds everything in two posted steps.
 */
#include "console/TouchOverlay.h"

#include "Zones/CZoneCollection.h"
#include "actions/CProActionCollection.h"
#include "commonui/IStateChangeConsumer.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CClientDC.h"
#include "console/ConsoleLog.h"
#include "console/SignalPeers.h"
#include "console/TouchLayout.h"
#include "console/TouchPanel.h"
#include "foundation/kvzXMLNode.h"

#include <algorithm>
#include <string>

kvzXMLFile CTouchOverlay::m_diffSchema;

namespace {

constexpr const wchar_t* kLayoutsFile = L"layouts.xml";
constexpr const wchar_t* kDisablePanelName = L"DisablePanel";
constexpr int kParamsPanelType = 17;
constexpr int kPanelShow = 0;
constexpr int kPanelHide = 1;
constexpr int kPanelToggle = 2;

// The units of the merge: a panel of Panels or PanelPool and a layout of
// Layouts, each known by its name.
const kvzXMLFile& diffSchema(kvzXMLFile& schema)
{
    // The schema is built on the first merge and reused afterwards, since m_diffSchema is static.
    if (schema.getRootElement().isValid())
        return schema;
    schema.newDocument(L"Touchscreen", false);
    kvzXMLNode root = schema.getRootElement();
    for (const auto& [parent, unit] : {std::pair{L"Panels", L"Panel"}, std::pair{L"PanelPool", L"Panel"},
                                       std::pair{L"Layouts", L"Layout"}}) {
        kvzXMLNode child = root.createElement(parent, L"").createElement(unit, L"");
        child.setAttribute(L"name", L"");
    }
    return schema;
}

// The attribute is compared as text, so a type search for 7 finds "7" but not "07". An invalid
// node means that no layout matched.
kvzXMLNode firstLayoutWith(const kvzXMLNode& layouts, const wchar_t* attribute, const std::wstring& value)
{
    for (kvzXMLNode layout = layouts.getFirstChild(); layout.isValid(); ++layout)
        if (layout.getName() == L"Layout" && layout.getAttribute(attribute, L"") == value)
            return layout;
    return kvzXMLNode();
}

} // namespace

// Only the common panels are created here; layouts wait for OpenLayout or OpenLayoutByType. Touch
// is enabled whether or not the merge succeeded.
int CTouchOverlay::LoadLayoutsXML()
{
    int result = 1;
    if (MergeLayouts())
        result = LoadCommonPanels(m_layoutsDocument);
    EnableTouch();
    return result;
}

bool CTouchOverlay::MergeLayouts()
{
    m_layoutsDocument.close();
    // The suite file is opened here just to read its width; a missing width reads as 0. The merge
    // below takes the path, not this opened document.
    const CString suitePath = utilsOrvena::GetProtocolFile(kLayoutsFile);
    const CString basePath = utilsOrvena::GetBaseProtocolFile(kLayoutsFile);
    kvzXMLFile suite;
    // A suite made for another touch screen width is passed over.
    const bool keepSuite = suite.open(suitePath.str(), false) &&
                           suite.getRootElement().getAttributeInt(L"width", 0) ==
                               CConsole::GetScreenSize(m_resolution).cx;
    if (!m_layoutsDocument.open(basePath.str(), false))
        return false;
    // When both paths are the same, the base document already holds everything and is not merged
    // with itself.
    if (keepSuite && suitePath != basePath)
        m_layoutsDocument.merge(diffSchema(m_diffSchema), suitePath.str(), true);
    return true;
}

// Common panels that the document does not name stay in m_common, while one with a name already in
// use is replaced. All loaded layouts are dropped at the end, so they are built again from the new
// document when next opened.
int CTouchOverlay::LoadCommonPanels(kvzXMLFile& document)
{
    const kvzXMLNode root = document.getRootElement();
    if (!root.isValid())
        return 0;
    const kvzXMLNode panels = root.getChildByName(L"Panels", false);
    for (kvzXMLNode child = panels.getFirstChild(); panels.isValid() && child.isValid(); ++child) {
        const CString name(child.getAttribute(L"name", L""));
        if (CTouchPanel* old = m_common.FindByName(name)) {
            // m_disablePanel points into m_common, so it must be cleared before the panel behind
            // it is removed.
            if (old == m_disablePanel)
                m_disablePanel = nullptr;
            m_common.Remove(old);
        }
        // An entry without a type counts as type 1. If no panel can be created the entry is
        // skipped, but an older panel of that name is gone by then.
        CConsole::TouchPanelPtr<> panel = CConsole::CreateTouchPanel(child.getAttributeInt(L"type", 1));
        if (!panel)
            continue;
        CopySignalPeers(panel->GetActionSignal(), m_actionSignal);
        panel->serialize(this, child);
        if (m_resolution == eResolution1024x768 && panel->GetInfo().visible)
            panel->Show(1, false, nullptr, true);
        // The plain pointer has to be taken before the move below, which leaves the local pointer
        // empty.
        if (name == CString(kDisablePanelName))
            m_disablePanel = panel.get();
        m_common.Add(std::move(panel));
    }
    // Linking waits until the loop is done because each panel is handed the complete list of
    // common panels.
    LinkGUIControl();
    // The stack, the current layout and the maps point to objects owned by m_layouts, so they are
    // emptied before the owner is.
    m_layoutStack.clear();
    m_currentLayout = nullptr;
    m_layoutsByName.clear();
    m_layoutsByType.clear();
    m_layouts.clear();
    return 1;
}

// Returns 0 and changes nothing when the name is empty, the document has no root or the layout is
// not in it.
int CTouchOverlay::LoadLayout(kvzXMLFile& document, const CString& name)
{
    const kvzXMLNode root = document.getRootElement();
    if (name.GetLength() == 0 || !root.isValid())
        return 0;
    const kvzXMLNode layout = firstLayoutWith(root.getChildByName(L"Layouts", false), L"name", name.str());
    if (!layout.isValid())
        return 0;
    AddLayout(name, layout, root.getChildByName(L"PanelPool", false));
    return 1;
}

int CTouchOverlay::LoadLayout(kvzXMLFile& document, int type)
{
    const kvzXMLNode root = document.getRootElement();
    // -1 stands for no particular type, so there is nothing to look up.
    if (type == -1 || !root.isValid())
        return 0;
    const kvzXMLNode layout = firstLayoutWith(root.getChildByName(L"Layouts", false), L"type", std::to_wstring(type));
    if (!layout.isValid())
        return 0;
    AddLayout(CString(layout.getAttribute(L"name", L"")), layout, root.getChildByName(L"PanelPool", false));
    return 1;
}

// Builds a layout from its element and the panel pool, replacing a loaded one of the same name. It
// then drops loaded layouts that are neither recent nor in use. The new layout joins m_layouts
// only after that sweep, so it cannot be swept away itself.
CTouchLayout* CTouchOverlay::AddLayout(const CString& name, const kvzXMLNode& element, const kvzXMLNode& pool)
{
    DeleteLayout(name);
    std::unique_ptr<CTouchLayout, ConsoleDestroy> layout(new CTouchLayout);
    CopySignalPeers(layout->GetActionSignal(), m_actionSignal);
    layout->serialize(this, element, pool);
    // The layout's panels are linked against the common panels, which therefore have to be loaded
    // before it.
    layout->LinkGUIControl(m_common.GetPanels());

    m_recentLayouts.erase(std::remove(m_recentLayouts.begin(), m_recentLayouts.end(), name), m_recentLayouts.end());
    m_recentLayouts.push_back(name);
    // Names are collected first because DeleteLayout erases from m_layouts, which would invalidate
    // the iterators of the loop. They are copies, so they outlive the layouts they came from.
    std::vector<CString> stale;
    for (const auto& loaded : m_layouts) {
        const CString& loadedName = loaded->GetName();
        const bool recent = std::find(m_recentLayouts.begin(), m_recentLayouts.end(), loadedName) !=
                            m_recentLayouts.end();
        // The current layout and the stacked ones stay, however old.
        const bool inUse = loaded.get() == m_currentLayout ||
                           std::find(m_layoutStack.begin(), m_layoutStack.end(), loaded.get()) != m_layoutStack.end();
        if (!recent && !inUse)
            stale.push_back(loadedName);
    }
    std::sort(stale.begin(), stale.end());
    for (const CString& old : stale)
        DeleteLayout(old);

    CTouchLayout* added = layout.get();
    // With two loaded layouts of one type the one added last is found by type; both can still be
    // found by name.
    m_layoutsByType[added->GetType()] = added;
    m_layoutsByName[name] = added;
    m_layouts.push_back(std::move(layout));
    return added;
}

void CTouchOverlay::DeleteLayout(const CString& name)
{
    CTouchLayout* layout = FindLayout(name);
    if (!layout)
        return;
    // Entries are matched by pointer rather than by key, because the entry for this layout's type
    // may belong to another layout that was added later.
    for (auto it = m_layoutsByName.begin(); it != m_layoutsByName.end();)
        it = it->second == layout ? m_layoutsByName.erase(it) : std::next(it);
    for (auto it = m_layoutsByType.begin(); it != m_layoutsByType.end();)
        it = it->second == layout ? m_layoutsByType.erase(it) : std::next(it);
    // Nothing may keep pointing at a layout that goes.
    m_layoutStack.erase(std::remove(m_layoutStack.begin(), m_layoutStack.end(), layout), m_layoutStack.end());
    if (m_currentLayout == layout)
        m_currentLayout = nullptr;
    // The erase relies on find_if finding the layout: AddLayout fills m_layoutsByName and
    // m_layouts together and they are cleared together. Erasing the end iterator would be
    // undefined behaviour.
    m_layouts.erase(std::find_if(m_layouts.begin(), m_layouts.end(),
                                 [layout](const auto& owned) { return owned.get() == layout; }));
}

CTouchLayout* CTouchOverlay::FindLayout(const CString& name) const
{
    const auto found = m_layoutsByName.find(name);
    return found == m_layoutsByName.end() ? nullptr : found->second;
}

// Drops all common panels and layouts, with the plain pointers going first. The merged document
// and m_recentLayouts are kept.
void CTouchOverlay::DestroyLayouts()
{
    m_layoutStack.clear();
    m_currentLayout = nullptr;
    m_disablePanel = nullptr;
    m_common.Clear();
    m_layoutsByName.clear();
    m_layoutsByType.clear();
    m_layouts.clear();
}

// The merged document is searched first and its first match wins. The base file is opened only if
// that gives no name, and there layouts already loaded are passed over. fromBase tells the caller
// which of the two supplied the name; an empty result means neither did.
CString CTouchOverlay::GetNextLayoutToLoad(bool& fromBase, int type)
{
    fromBase = false;
    CString result;
    const auto matches = [type](const kvzXMLNode& layout) {
        // A layout without a type reads as -1 and so matches only a search for any type.
        return layout.getName() == L"Layout" && (type == -1 || layout.getAttributeInt(L"type", -1) == type);
    };
    const kvzXMLNode layouts = m_layoutsDocument.getRootElement().getChildByName(L"Layouts", false);
    for (kvzXMLNode layout = layouts.getFirstChild(); layouts.isValid() && layout.isValid(); ++layout) {
        if (matches(layout)) {
            result = CString(layout.getAttribute(L"name", L""));
            break;
        }
    }
    const CString basePath = utilsOrvena::GetBaseProtocolFile(kLayoutsFile);
    kvzXMLFile base;
    if (result.GetLength() == 0 && basePath.GetLength() != 0 && base.open(basePath.str(), false)) {
        const kvzXMLNode baseLayouts = base.getRootElement().getChildByName(L"Layouts", false);
        for (kvzXMLNode layout = baseLayouts.getFirstChild(); baseLayouts.isValid() && layout.isValid(); ++layout) {
            const CString name(layout.getAttribute(L"name", L""));
            if (matches(layout) && !FindLayout(name)) {
                result = name;
                fromBase = true;
                break;
            }
        }
    }
    CONSOLE_LOG(LOG_DEBUG)(L"GetNextLayoutToLoad %s", result.str().c_str());
    return result;
}

// With common panels p and q over layout A, opening B leaves p, q, A on the stack. If r is then
// visible over B, opening C makes it p, q, A, r, B. OpenLastLayout depends on this order, each
// layout lying directly above its own panels.
void CTouchOverlay::switchTo(CTouchLayout* layout)
{
    // Opening the current layout again must not stack it, or going back would lead to the same
    // layout.
    if (layout == m_currentLayout)
        return;
    // What is left is stacked: the visible common panels, then the layout.
    if (m_currentLayout) {
        for (const auto& panel : m_common.GetPanels())
            if (panel->IsPanelVisible())
                m_layoutStack.push_back(panel.get());
        m_currentLayout->Show(0);
        m_layoutStack.push_back(m_currentLayout);
    }
    // Hiding comes after the loop above, which records what is visible, and before
    // SetCurrentLayout, which may show the precision panel for the new layout.
    HideCommonPanels();
    SetCurrentLayout(layout);
}

int CTouchOverlay::OpenLayout(const CString& name)
{
    RedrawHelper redraw(this);
    CONSOLE_LOG(LOG_TRACE)(L"OpenLayout %s", name.str().c_str());
    CTouchLayout* layout = FindLayout(name);
    if (!layout) {
        // The document may not have been read yet, in which case it is merged on this first use.
        if (!m_layoutsDocument.getRootElement().isValid())
            MergeLayouts();
        // On failure the current layout and the stack are left as they were.
        if (!LoadLayout(m_layoutsDocument, name))
            return 0;
        layout = FindLayout(name);
        if (!layout)
            return 0;
    }
    switchTo(layout);
    return 1;
}

int CTouchOverlay::OpenLayoutByType(int type)
{
    RedrawHelper redraw(this);
    CONSOLE_LOG(LOG_TRACE)(L"OpenLayoutByType %i", type);
    const auto findByType = [this, type]() -> CTouchLayout* {
        const auto found = m_layoutsByType.find(type);
        return found == m_layoutsByType.end() ? nullptr : found->second;
    };
    CTouchLayout* layout = findByType();
    if (!layout) {
        if (!m_layoutsDocument.getRootElement().isValid())
            MergeLayouts();
        if (!LoadLayout(m_layoutsDocument, type))
            return 0;
        // AddLayout files the new layout under the type it reports itself, so the lookup is
        // repeated and may still find nothing.
        layout = findByType();
        if (!layout)
            return 0;
    }
    switchTo(layout);
    return 1;
}

// If the mode is called "B", the name is "B Mode", or "B Mode Freeze" when frozen. An active
// panoramic view takes " View" instead, even when frozen.
CString CTouchOverlay::GetLayoutName(imagingMode mode, bool freeze) const
{
    constexpr imagingMode kPanoramicMode = imagingMode(5);
    const wchar_t* modeName = CProActionCollection::GetModeName(mode);
    CString name = CString(modeName ? modeName : L"") + CString(L" Mode");
    const _orvenaParams& params = CConsole::GetParams();
    if (mode == kPanoramicMode && params.zoneCollection && params.zoneCollection->IsPanoViewModeActive())
        name += CString(L" View");
    else if (freeze)
        name += CString(L" Freeze");
    return name;
}

int CTouchOverlay::OpenLayoutByMode(imagingMode mode, bool freeze)
{
    RedrawHelper redraw(this);
    // A change of mode starts a new history. Since no layout is current after the reset, switchTo
    // stacks nothing and shows the layout even if it is the one that was just hidden.
    ResetLayouts();
    // Remembered for OpenLastLayout with an empty stack and for the reopening after a reload.
    m_lastMode = mode;
    m_lastFreeze = freeze;
    return OpenLayout(GetLayoutName(mode, freeze));
}

void CTouchOverlay::ResetLayouts()
{
    m_layoutStack.clear();
    if (m_currentLayout)
        m_currentLayout->Show(0);
    m_currentLayout = nullptr;
}

void CTouchOverlay::SetCurrentLayout(CTouchLayout* layout)
{
    m_currentLayout = layout;
    if (!layout)
        return;
    const CString name = layout->GetName();
    // Removing the name before adding it moves it to the recent end without a duplicate.
    m_recentLayouts.erase(std::remove(m_recentLayouts.begin(), m_recentLayouts.end(), name), m_recentLayouts.end());
    m_recentLayouts.push_back(name);
    constexpr int kPrecisionPanelType = 29;
    // At 1024x768 the layout is visible only while touch is enabled, and the precision panel
    // follows the layout's own wish. With touch off the layout becomes current but stays hidden,
    // and EnableTouch calls this method again to show it.
    if (m_resolution != eResolution1024x768) {
        layout->Show(1);
    } else if (m_touchEnabled) {
        layout->Show(1);
        OpenCommonPanel(kPrecisionPanelType, layout->ShowPrecisionPanel() ? kPanelShow : kPanelHide);
    } else {
        layout->Show(0);
        OpenCommonPanel(kPrecisionPanelType, kPanelHide);
    }
}

int CTouchOverlay::OpenLastLayout()
{
    RedrawHelper redraw(this);
    // With nothing to go back to, the layout of the last mode is opened afresh.
    if (m_layoutStack.empty()) {
        OpenLayoutByMode(m_lastMode, m_lastFreeze);
        return 1;
    }
    if (m_currentLayout) {
        m_currentLayout->Show(0);
        HideCommonPanels();
    }
    CWnd* top = m_layoutStack.back();
    m_layoutStack.pop_back();
    if (auto* layout = dynamic_cast<CTouchLayout*>(top))
        SetCurrentLayout(layout);
    // The panels that belong to the restored layout lie below it, down to the next layout, which
    // stays for the next step back. DisablePanel is not shown again here, as EnableTouch and
    // DisableTouch govern it.
    while (!m_layoutStack.empty() && !dynamic_cast<CTouchLayout*>(m_layoutStack.back())) {
        auto* panel = dynamic_cast<CTouchPanel*>(m_layoutStack.back());
        m_layoutStack.pop_back();
        if (panel && panel->GetName() != CString(kDisablePanelName))
            panel->Show(1, false, nullptr, true);
    }
    return 1;
}

// Panels of type kParamsPanelType stay as they are through a change of layout.
void CTouchOverlay::HideCommonPanels()
{
    RedrawHelper redraw(this);
    for (const auto& panel : m_common.GetPanels())
        if (panel->GetType() != kParamsPanelType && panel->GetInfo().visible)
            panel->Show(0, false, nullptr, true);
}

namespace {

void applyPanelAction(CTouchPanel* panel, int action)
{
    if (!panel)
        return;
    // An action other than toggle or hide shows the panel.
    const bool show = action == kPanelToggle ? !panel->IsPanelVisible() : action != kPanelHide;
    panel->Show(show ? 1 : 0, false, nullptr, true);
}

} // namespace

void CTouchOverlay::OpenCommonPanel(const CString& name, int action)
{
    RedrawHelper redraw(this);
    applyPanelAction(m_common.FindByName(name), action);
}

void CTouchOverlay::OpenCommonPanel(int type, int action)
{
    RedrawHelper redraw(this);
    applyPanelAction(m_common.FindByType(type), action);
}

// Looks in the common panels, then the current layout, then all loaded layouts, and the first hit
// wins. A window limits the search to the overlay or layout with that handle; null searches them
// all. Without a current layout only common panels can be found, even if other layouts are loaded.
CTouchPanel* CTouchOverlay::FindPanel(const CString& name, HWND window) const
{
    if (!window || window == GetSafeHwnd())
        if (CTouchPanel* common = m_common.FindByName(name))
            return common;
    if (!m_currentLayout)
        return nullptr;
    if (!window || window == m_currentLayout->GetSafeHwnd())
        if (CTouchPanel* current = m_currentLayout->FindPanel(name))
            return current;
    for (const auto& layout : m_layouts) {
        if (window && layout->GetSafeHwnd() != window)
            continue;
        if (CTouchPanel* found = layout->FindPanel(name))
            return found;
    }
    return nullptr;
}

// Follows the same order as the search by name. Several panels can share a type, so the result
// depends on that order.
CTouchPanel* CTouchOverlay::FindPanel(int type, HWND window) const
{
    if (!window || window == GetSafeHwnd())
        if (CTouchPanel* common = m_common.FindByType(type))
            return common;
    if (!m_currentLayout)
        return nullptr;
    if (!window || window == m_currentLayout->GetSafeHwnd())
        if (CTouchPanel* current = m_currentLayout->FindPanel(type))
            return current;
    for (const auto& layout : m_layouts) {
        if (window && layout->GetSafeHwnd() != window)
            continue;
        if (CTouchPanel* found = layout->FindPanel(type))
            return found;
    }
    return nullptr;
}

void CTouchOverlay::LinkGUIControl()
{
    for (const auto& panel : m_common.GetPanels())
        panel->AssignGUIControl(m_common.GetPanels());
}

// Hidden layouts are included, so their panels are already in place when they are next shown.
void CTouchOverlay::UpdatePanelPositions()
{
    RedrawHelper redraw(this);
    for (const auto& panel : m_common.GetPanels())
        panel->UpdateWindowPosition();
    for (const auto& layout : m_layouts)
        for (const auto& panel : layout->GetPanels())
            panel->UpdateWindowPosition();
}

void CTouchOverlay::UpdateAll()
{
    // One set travels through all the holders, so that each can see which panels the ones before
    // it have recorded.
    std::set<const CTouchPanel*> updated;
    m_common.UpdateAll(updated);
    for (const auto& layout : m_layouts)
        layout->GetPanelHolder().UpdateAll(updated);
}

void CTouchOverlay::UpdateAssigned(const CVariableBase* variable, std::set<const CTouchPanel*>& updated)
{
    m_common.UpdateAssigned(variable, updated);
    for (const auto& layout : m_layouts)
        layout->GetPanelHolder().UpdateAssigned(variable, updated);
}

// Knobs act on the current layout alone; without one the event is dropped.
void CTouchOverlay::KnobChangeEvent(int knob, int up)
{
    if (m_currentLayout)
        m_currentLayout->KnobChangeEvent(knob, up);
}

void CTouchOverlay::KnobPushEvent(int knob)
{
    if (m_currentLayout)
        m_currentLayout->KnobPushEvent(knob);
}

void CTouchOverlay::EnableTouch()
{
    if (m_touchEnabled)
        return;
    RedrawHelper redraw(this);
    // Set before SetCurrentLayout below, which reads the flag to decide whether the layout is
    // shown.
    m_touchEnabled = true;
    if (m_currentLayout && m_currentLayout->GetSafeHwnd())
        m_currentLayout->EnableWindow(true);
    if (m_resolution != eResolution1024x768)
        OpenCommonPanel(CString(kDisablePanelName), kPanelHide);
    else if (m_currentLayout)
        SetCurrentLayout(m_currentLayout);
}

void CTouchOverlay::DisableTouch()
{
    if (!m_touchEnabled)
        return;
    RedrawHelper redraw(this);
    m_touchEnabled = false;
    constexpr int kTgcPanelType = 4;
    constexpr int kPrecisionPanelType = 29;
    // At 1024x768 the layout and two panels are hidden and DisablePanel is not used. At the other
    // resolutions DisablePanel is shown instead.
    if (m_resolution == eResolution1024x768) {
        if (m_currentLayout)
            m_currentLayout->Show(0);
        OpenCommonPanel(kTgcPanelType, kPanelHide);
        OpenCommonPanel(kPrecisionPanelType, kPanelHide);
        return;
    }
    // This has to come before DisablePanel is opened, because it would hide that panel too.
    if (m_resolution == eResolution640x480)
        HideCommonPanels();
    OpenCommonPanel(CString(kDisablePanelName), kPanelShow);
}

// Sets the text but does not make the panel visible; that is left to the caller. Ending a message
// clears the text and hides the panel. An empty panel name means "MessagePanel".
void CTouchOverlay::ShowMessage(bool show, const CString& text, const CString& panelName)
{
    CTouchPanel* panel = FindPanel(panelName.GetLength() == 0 ? CString(L"MessagePanel") : panelName, nullptr);
    if (!panel)
        return;
    panel->SetMessage(show ? text : CString());
    if (panel->GetSafeHwnd()) {
        // The panel is drawn at once instead of waiting for a paint message, so the text appears
        // even if long work follows.
        CClientDC dc(panel);
        panel->Draw(&dc);
    }
    if (!show)
        panel->Show(0, false, nullptr, true);
}

LRESULT CTouchOverlay::OnReloadLayouts(WPARAM step)
{
    // The state change that follows a reload of the layouts.
    constexpr ESystemStateChange kLayoutsReloaded = ESystemStateChange(14);
    if (step == 0) {
        ShowMessage(true, GetStr("touchscreen.message.loadlayouts"), CString(kDisablePanelName));
        DisableTouch();
        // The rebuild is posted as a second step, so control returns to the message loop before
        // the slow part begins.
        PostMessage(kReloadLayoutsMessage, 1, 0);
        return 0;
    }
    DestroyLayouts();
    // LoadLayoutsXML ends in EnableTouch, which does nothing unless touch is off at that point.
    DisableTouch();
    LoadLayoutsXML();
    ShowMessage(false, CString(), CString(kDisablePanelName));
    // Loading leaves no current layout, so the last mode is opened again before the state change
    // is announced to others.
    OpenLayoutByMode(m_lastMode, m_lastFreeze);
    ISystemStateConsumer::m_onStateChangeSignal(kLayoutsReloaded, false);
    return 0;
}
