#include "console/TouchButton.h"

#include "commonui/ActionRepository.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleSounds.h"
#include "console/TouchOverlay.h"
#include "console/TouchPanel.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/InputMessages.h"
#include "widgets/StyleRepository.h"

namespace {

// The style of a console model's own look is this far above the common one.
constexpr int kConsoleStyleOffset = 800;

// The kinds of action feedback a button shows.
constexpr int kCheckState = 1;
constexpr int kVisibleState = 2;
constexpr int kEnableState = 3;

} // namespace

CTouchButton::CTouchButton() = default;

CTouchButton::~CTouchButton()
{
    m_guiControlSignal.disconnectAll();
    DisconnectTextSignals();
    DisconnectStateSignals();
}

void CTouchButton::serialize(const kvzXMLNode& node, ButtonType defaultType, int defaultStyle)
{
    if (node.isValid()) {
        m_info.Load(node, defaultType, defaultStyle);
        SetType(m_info.type);
        SetCheck(m_info.check == 1);
        SetRadioGroup(m_info.radioGroup);
        SetStyle(m_info.style);
    }
    loadIcon(m_info.bitmap, false);
    loadIcon(m_info.bitmapCheck, true);
    if (const ButtonAction* action = ActionRepository::GetInstance()->GetAction(m_info.name.str().c_str()))
        SetAction(*action);
}

void CTouchButton::loadIcon(CString& name, bool checked)
{
    if (name.GetLength() != 0)
        name = utilsOrvena::GetProtocolFile(name.str().c_str());
    const auto location = static_cast<IconLocation>(GetButtonStyle()->iconLocation);
    if (checked)
        SetCheckIcon(name, location, kIconColorKey);
    else
        SetIcon(name, location, kIconColorKey);
}

BOOL CTouchButton::CreateButton(const CRect& rect, CWnd* parent)
{
    const std::wstring caption = TranslateStr(m_info.caption).str();
    BOOL placed = false;
    if (GetSafeHwnd()) {
        placed = SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                              SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowText(caption);
    } else {
        if (!Create(caption.c_str(), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent,
                    static_cast<UINT>(-1)))
            return false;
        placed = true;
        // Texts published before the window existed could not be shown;
        // registering again replays the last one.
        registerTexts();
    }
    if (!placed)
        return 0;
    ShowWindow(m_info.visible != 0 ? SW_SHOWNA : SW_HIDE);
    EnableWindow(m_info.enabled != 0);
    return 1;
}

void CTouchButton::registerTexts()
{
    DisconnectTextSignals();
    for (const ActionStateInfo& key : m_action.States)
        if (key.type == ActionStateText)
            RegisterActionSignal(key);
}

void CTouchButton::SetAction(const ButtonAction& action)
{
    DisconnectTextSignals();
    DisconnectStateSignals();
    m_action = action;
    for (const ActionStateInfo& key : m_action.States)
        RegisterActionSignal(key);
}

void CTouchButton::AssignGUIControl(const std::vector<CConsole::TouchPanelPtr<>>& panels)
{
    for (const auto& panel : panels) {
        if (!panel)
            continue;
        bool gui = false;
        bool update = false;
        panel->RegisterUpdates(m_info.name, gui, update);
        if (!gui)
            continue;
        m_guiControlSignal.connect(&panel->GetGUIControlSlot());
        // The panel starts in the state that matches the button.
        if (GetType() == RadioPush)
            panel->GetGUIControlSlot()(m_info.name, GetCheck() ? 1 : 0, true);
    }
}

void CTouchButton::SetStyle(int style)
{
    const StyleRepository& repository = StyleRepository::GetInstance();
    const EConsoleType console = utilsOrvena::GetConsoleType();
    const tButtonStyle* found = nullptr;
    if (console == eConsoleVelmora || console == eConsoleWQZ)
        found = repository.GetStyle(style + kConsoleStyleOffset);
    if (!found)
        found = repository.GetStyle(style);
    LoadStyle(found, m_info.cell.span);
}

void CTouchButton::applyVisibility()
{
    if (GetSafeHwnd())
        ShowWindow(m_info.visible != 0 || m_editMode ? SW_SHOWNA : SW_HIDE);
}

void CTouchButton::applyEnabled()
{
    if (GetSafeHwnd())
        EnableWindow(m_info.enabled != 0 || m_editMode);
}

void CTouchButton::SetVisible(int visible)
{
    m_info.visible = visible;
    applyVisibility();
    if (GetParent() && GetParent()->GetSafeHwnd())
        GetParent()->SendMessage(kVisibilityChangedMessage, 0, 0);
}

void CTouchButton::SetEnabled(int enabled)
{
    m_info.enabled = enabled;
    applyEnabled();
}

void CTouchButton::EnableEditMode(bool on)
{
    m_editMode = on;
    applyVisibility();
    applyEnabled();
}

bool CTouchButton::IsButtonVisible() const
{
    return GetSafeHwnd() && (GetStyle() & WS_VISIBLE) != 0;
}

ActionInfo CTouchButton::enabledOrNone(const ActionInfo& info) const
{
    return GetSafeHwnd() && IsWindowEnabled() ? info : ActionInfo();
}

void CTouchButton::publishCheck()
{
    CTouchOverlay::RedrawHelper redraw(CTouchOverlay::peekInstance());
    m_guiControlSignal(m_info.name, GetCheck() ? 1 : 0, true);
}

void CTouchButton::OnActionState(const ActionStateInfo& key, int state)
{
    if (m_action.States.count(key) == 0)
        return;
    switch (static_cast<int>(key.type)) {
    case kCheckState:
        if (GetType() != Check && GetType() != RadioPush && GetType() != CheckState)
            return;
        SetCheck(state != 0);
        if (!m_guiControlSignal.peers().empty())
            publishCheck();
        return;
    case kVisibleState: SetVisible(state != 0); return;
    case kEnableState: SetEnabled(state != 0); return;
    default: return;
    }
}

void CTouchButton::OnActionText(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value)
{
    if (!GetSafeHwnd() || key.type != ActionStateText || m_action.States.count(key) == 0)
        return;
    CString text(label);
    text.Replace(L"\n ", L"\n");
    text.Replace(L" \n", L"\n");
    if (!value.empty())
        text += CString(L"\n") + CString(value);
    if (!SetButtonCaption(text, false)) {
        CString joined = text;
        joined.Replace(L"\n", L" ");
        SetButtonCaption(joined, true);
    }
    Invalidate();
}

void CTouchButton::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_editMode) {
        NotifyParent(Click);
        return;
    }
    PlayTouchSound(kConsolePressClick, 0);
    CRoundButton2::OnLButtonDown(flags, point);
}

void CTouchButton::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_editMode)
        return;
    PlayTouchSound(kConsoleReleaseClick, 0);
    if (m_guiControlSignal.peers().empty()) {
        CRoundButton2::OnLButtonUp(flags, point);
        return;
    }
    CTouchOverlay::RedrawHelper redraw(CTouchOverlay::peekInstance());
    CRoundButton2::OnLButtonUp(flags, point);
    m_guiControlSignal(m_info.name, GetCheck() ? 1 : 0, true);
}

void CTouchButton::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_editMode)
        CRoundButton2::OnMouseMove(flags, point);
}

BOOL CTouchButton::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (!GetParent())
        return false;
    const WPARAM wParam = flags | (static_cast<WPARAM>(static_cast<unsigned short>(delta)) << 16);
    return static_cast<BOOL>(GetParent()->SendMessage(WM_MOUSEWHEEL, wParam, MAKELPARAM(point.x, point.y)));
}

void CTouchButton::RenderTo(CDC* dc)
{
    if (!dc || !GetSafeHwnd())
        return;
    GetClientRect(&m_rect);
    m_drawState = !IsWindowEnabled() ? 1 : GetState() & BST_PUSHED ? 3 : GetCheck() ? 2 : 0;
    Draw(dc);
}
