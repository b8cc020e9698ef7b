/*
 * Builds a touch panel from its XML element and keeps its window, outline and buttons in step with
 * the loaded settings. serialize loads m_info first, which creates the window or adjusts the
 * existing one, and then reads the assignments, buttons and texts; the buttons need that window as
 * their parent. Creating and adjusting both end in ModifyPanel, which moves the window and derives
 * the outline and close button from the resulting size. m_info and m_props are the shared state
 * from which position, grouping and button cells are worked out.
 */
#include "console/TouchPanel.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/ConsoleLog.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/WindowClass.h"
#include "sysutil/VisiCo.h"
#include "sysutil/kvzPath.h"
#include "variables/CAssignedVariableCollection.h"

std::map<CString, bool> CTouchPanel::m_buttonStates;

namespace {

constexpr const wchar_t* kPanelClassName = L"KvzTouchPanel";
// The close button: a 30-pixel square one pixel inside the top right corner.
constexpr int kCloseButtonSize = 30;
constexpr const wchar_t* kCloseButtonIcon = L"res/close_button.png";
constexpr const wchar_t* kMiniPanelName = L"panelCommonMini";
constexpr int kKeyboardPanelType = 3;
// Panel types whose buttons their page classes make themselves.
constexpr int kOwnButtonsPanelTypes[] = {17, 30, 31};
// The page whose buttons sit a strip lower.
constexpr int kLoweredButtonsPanelType = 26;
constexpr int kLoweredButtonsOffset = 100;

CTouchPanel* makeTouchPanel()
{
    return new CTouchPanel;
}

const TouchPanelRegistration g_touchPanelRegistration(1, &makeTouchPanel);

} // namespace

CTouchPanel::CTouchPanel() : m_params(&CConsole::GetParams())
{
    m_guiControlSlot.bind(this, &CTouchPanel::OnGUIControl);
    m_updateSlot.bind(this, &CTouchPanel::OnUpdatePanel);
}

CTouchPanel::~CTouchPanel()
{
    // This raw pointer refers to the collection m_assignments owns, so it is cleared before the
    // collection goes.
    m_assignedVariables = nullptr;
    m_assignments.reset();
    m_pages.clear();
    // The buttons go while the panel is still whole.
    m_closeButton.reset();
    m_nextButton.reset();
    m_previousButton.reset();
    m_buttons.clear();
}

COLORREF CTouchPanel::GetBkColor() const
{
    return m_info.bkColor;
}

// The base panel has no edit mode: it answers false for every mode and ignores the setter. This
// and the empty methods below are virtual, so a page overrides just what it needs.
bool CTouchPanel::GetEditMode(int) const
{
    return false;
}

void CTouchPanel::SetEditMode(int, bool) {}

void CTouchPanel::OnSetEditMode(int, bool) {}

void CTouchPanel::Draw(CDC*) {}

void CTouchPanel::AppSelectionChanged(int, const void*) {}

void CTouchPanel::ProbeSelectionChanged(int, int, const void*) {}

void CTouchPanel::OnPageChanging() {}

void CTouchPanel::GetVariables() {}

VisiContext CTouchPanel::GetContext() const
{
    return VISI_CONTEXT_TOUCHSCREEN;
}

bool CTouchPanel::GetShow() const
{
    return m_shown;
}

URect CTouchPanel::GetDim() const
{
    CRect screen;
    GetWindowRect(&screen);
    // A hidden panel keeps its place but reports no height: 0, 500, 800, 768 becomes 0, 768, 800,
    // 768.
    if (!m_shown)
        screen.top = screen.bottom;
    CONSOLE_LOG(LOG_DEBUG)(L"rScreen[%d %d %d %d]", screen.left, screen.top, screen.right, screen.bottom);
    return URect(screen.left, screen.top, screen.right, screen.bottom);
}

bool CTouchPanel::IsPanelVisible() const
{
    // Tests the window's own style bit, so a panel inside a hidden parent still counts as visible
    // here, which IsWindowVisible would deny.
    return GetSafeHwnd() && (GetStyle() & WS_VISIBLE) != 0;
}

int CTouchPanel::PollTop() const
{
    // The overlay is asked only for a panel with both flags set; otherwise, and when no overlay
    // exists, the answer is 1.
    if (!m_info.needPollTop || !m_info.topMost)
        return 1;
    const CTouchOverlay* overlay = CTouchOverlay::peekInstance();
    return overlay ? overlay->PollTop(GetSafeHwnd()) : 1;
}

int CTouchPanel::CreatePanel(const PanelInfo& info, CWnd* parent)
{
    // Registered once; later panels reuse it.
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpszClassName = kPanelClassName;
    if (!GetClassInfoW(nullptr, kPanelClassName, &windowClass))
        RegisterClassW(windowClass);
    // Returns 0 when there is no parent, no name or no window; success returns what ModifyPanel
    // returns.
    if (!parent || info.name.GetLength() == 0)
        return 0;
    const CRect rect(info.left, info.top, info.right, info.bottom);
    if (!CreateEx(0, kPanelClassName, info.name.str().c_str(), WS_CHILD | WS_CLIPSIBLINGS, rect, parent, 0))
        return 0;
    // Hidden until shown, also when its parent is shown.
    ShowWindow(SW_HIDE);
    m_texts.SetParent(this);
    return ModifyPanel(info);
}

int CTouchPanel::ModifyPanel(const PanelInfo& info)
{
    // serializeSimpleProps passes m_info itself, directly or through CreatePanel, so the copy onto
    // itself is skipped.
    if (&info != &m_info)
        m_info = info;
    // The order matters: the window moves first, then m_windowRect is read back from it, and the
    // outline and close button take their size from that rectangle.
    UpdateWindowPosition();
    if (GetSafeHwnd())
        SetWindowText(info.name.str());
    m_windowRect = CTouchOverlay::ToOverlayClient(*this);
    rebuildOutline(m_windowRect.Width(), m_windowRect.Height());
    placeCloseButton(m_windowRect.Width());
    return 1;
}

void CTouchPanel::rebuildOutline(int width, int height)
{
    m_outline.Reset();
    m_outline.SetFillMode(Gdiplus::FillModeAlternate);
    const int r = m_info.radius;
    // A radius below 1 gives a plain rectangle, as arcs need a box with some extent.
    if (r < 1) {
        m_outline.AddRectangle(0, 0, static_cast<float>(width), static_cast<float>(height));
        return;
    }
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // The setting is used as the side of each arc's box, so the corner curves with half of it: 20
    // gives a curve of radius 10. The arcs run clockwise from the top left; the path joins them
    // with straight edges, and CloseFigure adds the left one.
    const auto d = static_cast<float>(r);
    m_outline.AddArc(0, 0, d, d, 180, 90);
    m_outline.AddArc(w - d, 0, d, d, 270, 90);
    m_outline.AddArc(w - d, h - d, d, d, 0, 90);
    m_outline.AddArc(0, h - d, d, d, 90, 90);
    m_outline.CloseFigure();
}

void CTouchPanel::placeCloseButton(int width)
{
    if (!GetSafeHwnd())
        return;
    // For a panel 800 wide this gives left 769, top 1, right 799 and bottom 31.
    const CRect place(width - kCloseButtonSize - 1, 1, width - 1, kCloseButtonSize + 1);
    // ModifyPanel can run many times, so an existing button is only moved; it is created once and
    // again only if its window is gone.
    if (m_closeButton && m_closeButton->GetSafeHwnd()) {
        m_closeButton->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                                    SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        m_closeButton.reset(new CTouchButton);
        m_closeButton->Create(L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, place, this, 0);
        // Hidden until asked for, also when the panel is shown.
        m_closeButton->ShowWindow(SW_HIDE);
        m_closeButton->SetType(CRoundButton2::Push);
    }
    // With a negative hideButtonStyle the work ends here, and a newly made button stays hidden.
    if (!ShowHideBtn())
        return;
    m_closeButton->SetStyle(m_info.hideButtonStyle);
    m_closeButton->ShowWindow(SW_SHOWNA);
    m_closeButton->SetIcon(CString(kvzPath::getPath(kvzPath::BaseProtocol, kCloseButtonIcon)),
                           static_cast<CRoundButton2::IconLocation>(m_closeButton->GetButtonStyle()->iconLocation),
                           CTouchButton::kIconColorKey);
}

void CTouchPanel::serialize(CWnd* parent, const kvzXMLNode& element)
{
    // Must come first: readButtons uses the window, the panel type, the grouping flags and the
    // grid that are loaded here.
    serializeSimpleProps(parent, element);
    LoadGUIControls(element, m_guiControls);
    readAssignments(element);
    readButtons(element);
    const kvzXMLNode texts = element.getChildByName(L"Texts", false);
    if (texts.isValid())
        m_texts.Load(texts);
}

void CTouchPanel::serializeSimpleProps(CWnd* parent, const kvzXMLNode& element)
{
    m_info.Load(element);
    // Loading again adjusts the existing window. Without a window or a parent only the settings
    // are read, and no window is made.
    if (GetSafeHwnd())
        ModifyPanel(m_info);
    else if (parent)
        CreatePanel(m_info, parent);
    m_props.Load(element, m_info);
}

void CTouchPanel::readAssignments(const kvzXMLNode& element)
{
    const kvzXMLNode assignments = element.getChildByName(L"Assignments", false);
    // An element without assignments leaves an earlier collection in use.
    if (!assignments.isValid())
        return;
    CAssignedVariableCollection::SourceMap sources;
    if (m_params->modeVariables) {
        // One mode collection answers for three sources. A collection that the parameters lack
        // leaves its sources out of the map.
        const CVariableCollection* modes = m_params->modeVariables;
        sources[SOURCE_IMAGING] = modes;
        sources[SOURCE_MAP] = modes;
        sources[SOURCE_GUI] = modes;
    }
    if (m_params->systemVariables)
        sources[SOURCE_SYSTEM] = m_params->systemVariables;
    auto collection = std::make_unique<CAssignedVariableCollection>();
    collection->Initialize(assignments, sources);
    // The new collection is fully initialized before it replaces the old one. The raw pointer must
    // follow at once, since the move destroys the collection it pointed to, and GetVariables runs
    // last so that an override finds the new one.
    m_assignments = std::move(collection);
    m_assignedVariables = m_assignments.get();
    GetVariables();
}

void CTouchPanel::readButtons(const kvzXMLNode& element)
{
    // Type 31, for example, is filled by CTouchPanelAutoSize::serialize, which runs this method
    // first through the base class.
    for (const int type : kOwnButtonsPanelTypes)
        if (m_info.type == type)
            return;
    const kvzXMLNode buttons = element.getChildByName(L"Buttons", false);
    if (!buttons.isValid())
        return;
    // Type and style stand on the Buttons element and are handed to each child's serialize; a
    // missing attribute counts as 0, which for the type is the radio button.
    const auto type = static_cast<CRoundButton2::ButtonType>(buttons.getAttributeInt(L"type", 0));
    const int style = buttons.getAttributeInt(L"style", 0);
    m_buttons.clear();
    for (kvzXMLNode child = buttons.getFirstChild(); child.isValid(); ++child) {
        ButtonPtr button(new CTouchButton);
        // The cell and type are known only after this call, so the position and the radio group
        // come later.
        button->serialize(child, type, style);
        const GridInfo& cell = button->GetInfo().cell;
        button->CreateButton(m_props.grid.GetPosition(cell), this);
        groupByRowOrColumn(*button);
        m_buttons.push_back(std::move(button));
    }
}

void CTouchPanel::groupByRowOrColumn(CTouchButton& button) const
{
    // With an offset of 20, a radio button in row 2 gets group 22. Grouping by row wins when both
    // flags are set; with neither, the button keeps the group it has.
    const int kind = button.GetType();
    if (kind != kRadioButton && kind != kRadioPushButton)
        return;
    const GridInfo& cell = button.GetInfo().cell;
    if (m_info.groupByRow)
        button.SetRadioGroup(m_info.groupOffset + cell.row);
    else if (m_info.groupByColumn)
        button.SetRadioGroup(m_info.groupOffset + cell.column);
}

void CTouchPanel::UpdateWindowPosition()
{
    if (!GetSafeHwnd())
        return;
    CRect rect(m_info.left, m_info.top, m_info.right, m_info.bottom);
    // Without an overlay the width is taken from the 1024x768 resolution.
    const CTouchOverlay* overlay = CTouchOverlay::peekInstance();
    const int screenWidth =
        CConsole::GetScreenSize(overlay ? overlay->GetResolution() : eResolution1024x768).cx;
    const bool left = utilsOrvena::IsLayoutLeft();
    // Anchor 0 is mirrored in the left layout: on a screen 1280 wide, left 0 and right 800 become
    // 480 and 1280. Anchor 1 is shifted in the other layout by the width beyond 800, here 480. In
    // the remaining cases the loaded rectangle is used as it is.
    if (m_info.anchor == 0 && left) {
        rect = CRect(screenWidth - m_info.right, rect.top, screenWidth - m_info.left, rect.bottom);
    } else if (m_info.anchor == 1 && !left) {
        rect.OffsetRect(screenWidth - 800, 0);
    }
    if (m_props.grid.FlipButtons()) {
        // Buttons without a window or a valid cell stay where they are.
        for (const auto& button : m_buttons) {
            if (!button->GetSafeHwnd() || !button->GetInfo().cell.IsValid())
                continue;
            CRect place = m_props.grid.GetPosition(button->GetInfo().cell);
            // A cell whose top is at 40 puts its button at 140 on this page.
            if (m_info.type == kLoweredButtonsPanelType)
                place.OffsetRect(0, kLoweredButtonsOffset);
            button->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                                 SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    CRect screen;
    // Read after the move, so the positions published below are the panel's new screen
    // coordinates. The name is tested first and so takes precedence over the type.
    GetWindowRect(&screen);
    if (m_info.name == CString(kMiniPanelName))
        utilsOrvena::SetMiniPanelPos(screen);
    else if (m_info.type == kKeyboardPanelType)
        utilsOrvena::SetKeyboardPanelPos(screen);
}

void CTouchPanel::UpdateVisibility()
{
    // The blocker rectangle matters only with the console on the main screen in full-screen mode;
    // otherwise nothing is reported.
    if (!utilsOrvena::IsConsoleOnMainScreen() || !utilsOrvena::IsFullscreen())
        return;
    VisiCo::VisibilityChanged(this);
    // For a hidden panel GetDim has no height, so the blocker shrinks to an empty area instead of
    // keeping the old one.
    const URect dim = GetDim();
    utilsOrvena::SetBlockerPanelPos(CRect(dim.left, dim.top, dim.right, dim.bottom));
}

void CTouchPanel::SetMessage(const CString& text)
{
    m_texts.SetText(CString(L"message"), text);
}

LRESULT CTouchPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Goes straight to the virtual OnCommand, so a page's override sees the presses of its child
    // buttons.
    case WM_COMMAND: return OnCommand(wParam, lParam);
    // Claims the background as erased, so Windows does not fill it before OnPaint draws, which
    // would flicker.
    case WM_ERASEBKGND: return 1;
    default: return ITouchWnd::WindowProc(message, wParam, lParam);
    }
}
