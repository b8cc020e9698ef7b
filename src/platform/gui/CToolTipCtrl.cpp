/*
 * Shows a tool's text in a small pop-up after a delay and takes it away again. Pointer messages
 * enter through RelayEvent, which looks up the tool under the point, remembers it in m_pending and
 * starts the show timer; OnTimer then opens the tip, and show() starts the hide timer. m_pending
 * points into m_tools, so it must be dropped before that list grows. A non-empty m_shown marks a
 * tip as up, and hide() clears both together with the timers.
 */
#include "platform/gui/CToolTipCtrl.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"

#include <algorithm>

namespace {

constexpr int kTipMargin = 3;
// Below the pointer, clear of its arrow.
constexpr int kTipPointerOffset = 20;

} // namespace

// The style is ignored. The 1 by 1 rectangle only gets the window made; show() sets size and place
// for each showing.
BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    (void)style;
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"tooltips_class32", nullptr,
                    WS_POPUP | WS_BORDER, CRect(0, 0, 1, 1), parent, 0);
}

// Window and id together are the key. The pointer holds until m_tools next grows.
CToolTipCtrl::Tool* CToolTipCtrl::find(HWND window, UINT toolId)
{
    const auto it = std::find_if(m_tools.begin(), m_tools.end(),
                                 [&](const Tool& tool) { return tool.window == window && tool.id == toolId; });
    return it == m_tools.end() ? nullptr : &*it;
}

BOOL CToolTipCtrl::AddTool(CWnd* window, const wchar_t* text, const RECT* rect, UINT toolId)
{
    if (!GetSafeHwnd() || !window || !window->GetSafeHwnd() || find(window->GetSafeHwnd(), toolId))
        return false;
    Tool tool;
    tool.window = window->GetSafeHwnd();
    tool.id = toolId;
    tool.wholeClient = rect == nullptr;
    if (rect)
        tool.rect = *rect;
    tool.text = text ? text : L"";
    // push_back may move the tools in memory and leave m_pending dangling. A show timer still
    // running then finds no pending tool and opens nothing.
    m_pending = nullptr;
    m_tools.push_back(tool);
    return true;
}

void CToolTipCtrl::UpdateTipText(const wchar_t* text, CWnd* window, UINT toolId)
{
    Tool* tool = window ? find(window->GetSafeHwnd(), toolId) : nullptr;
    if (!tool)
        return;
    tool->text = text ? text : L"";
    if (!m_shown.empty()) {
        m_shown = tool->text;
        Invalidate();
    }
}

std::wstring CToolTipCtrl::GetToolText(CWnd* window, UINT toolId) const
{
    const auto it = std::find_if(m_tools.begin(), m_tools.end(), [&](const Tool& tool) {
        return window && tool.window == window->GetSafeHwnd() && tool.id == toolId;
    });
    return it == m_tools.end() ? std::wstring() : it->text;
}

void CToolTipCtrl::Activate(BOOL active)
{
    m_active = active != 0;
    if (!m_active)
        hide();
}

void CToolTipCtrl::SetTipBkColor(COLORREF colour)
{
    m_background = colour;
    Invalidate();
}

void CToolTipCtrl::SetDelayTime(DWORD which, int milliseconds)
{
    switch (which) {
    // One value sets both: 500 gives an initial delay of 500 and a visible time of 5000.
    case TTDT_AUTOMATIC:
        m_initial = milliseconds;
        m_autoPop = milliseconds * 10;
        break;
    case TTDT_INITIAL: m_initial = milliseconds; break;
    case TTDT_AUTOPOP: m_autoPop = milliseconds; break;
    default: break;
    }
}

int CToolTipCtrl::GetDelayTime(DWORD which) const
{
    return which == TTDT_AUTOPOP ? m_autoPop : m_initial;
}

const CToolTipCtrl::Tool* CToolTipCtrl::toolAt(HWND window, CPoint point) const
{
    // Where tools overlap, the one added first wins. A whole-client tool reads its area on each
    // call, so it follows the window's size.
    for (const Tool& tool : m_tools) {
        if (tool.window != window)
            continue;
        CRect area = tool.rect;
        if (tool.wholeClient)
            if (const CWnd* owner = FromHandle(window))
                owner->GetClientRect(&area);
        if (area.PtInRect(point))
            return &tool;
    }
    return nullptr;
}

void CToolTipCtrl::RelayEvent(const MSG* msg)
{
    if (!msg || !GetSafeHwnd())
        return;
    if (msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN) {
        hide();
        return;
    }
    if (msg->message != WM_MOUSEMOVE)
        return;
    const CPoint point(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
    const Tool* tool = m_active ? toolAt(msg->hwnd, point) : nullptr;
    if (!tool || tool->text.empty()) {
        hide();
        return;
    }
    m_pointer = point;
    if (CWnd* owner = FromHandle(msg->hwnd))
        owner->ClientToScreen(&m_pointer);
    // Further moves over the pending tool do not restart its timer. m_pointer is already updated
    // by then, so the tip opens at the latest position.
    if (tool == m_pending || !m_shown.empty())
        return;
    m_pending = tool;
    SetTimer(kShowTimer, static_cast<unsigned>(std::max(m_initial, 1)));
}

void CToolTipCtrl::OnTimer(std::uintptr_t id)
{
    if (id == kShowTimer) {
        // A timer repeats until killed, and one showing needs a single tick.
        KillTimer(kShowTimer);
        if (m_pending && m_active)
            show(*m_pending);
        return;
    }
    if (id == kHideTimer)
        hide();
}

void CToolTipCtrl::show(const Tool& tool)
{
    m_shown = tool.text;
    const CFont& font = CFont::defaultFont();
    CSize size = font.textExtent(m_shown);
    if (m_maxWidth > 0)
        size.cx = std::min<int>(size.cx, m_maxWidth);
    // The margin counts on both sides: text of 80 by 16 makes a window of 86 by 22. OnPaint takes
    // the same margin off again.
    MoveWindow(m_pointer.x, m_pointer.y + kTipPointerOffset, size.cx + 2 * kTipMargin, size.cy + 2 * kTipMargin);
    // Shown without activation, so the keyboard focus stays where it was.
    ShowWindow(SW_SHOWNA);
    Invalidate();
    SetTimer(kHideTimer, static_cast<unsigned>(std::max(m_autoPop, 1)));
}

void CToolTipCtrl::hide()
{
    m_pending = nullptr;
    if (!GetSafeHwnd())
        return;
    KillTimer(kShowTimer);
    KillTimer(kHideTimer);
    m_shown.clear();
    ShowWindow(SW_HIDE);
}

std::wstring CToolTipCtrl::GetShownText() const
{
    return IsWindowVisible() ? m_shown : std::wstring();
}

void CToolTipCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, m_background);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    CRect text(client);
    text.DeflateRect(kTipMargin, kTipMargin);
    dc.DrawText(m_shown, text, DT_LEFT | DT_WORDBREAK);
}
