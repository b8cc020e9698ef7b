#include "console/DragButton.h"

#include "console/ButtonItem.h"
#include "console/DragHighlight.h"
#include "console/IDragParent.h"
#include "console/TouchButton.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"

namespace {

constexpr DWORD kDragExStyle = WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW;

} // namespace

DragButton::DragButton(IDragParent* parent) : m_parent(parent) {}

DragButton::~DragButton()
{
    if (GetSafeHwnd())
        DestroyWindow();
    if (m_highlight && m_highlight->GetSafeHwnd())
        m_highlight->DestroyWindow();
    m_highlight.reset();
    if (m_copy && m_copy->GetSafeHwnd())
        m_copy->DestroyWindow();
    m_copy.reset();
}

void DragButton::StartDrag(CTouchButton* source, ButtonItem* item)
{
    if (!source || !source->GetSafeHwnd())
        return;
    CRect rect;
    source->GetWindowRect(&rect);
    const int width = rect.Width();
    const int height = rect.Height();
    rect.InflateRect(width, height);
    if (GetSafeHwnd()) {
        MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), true);
    } else if (!CreateEx(kDragExStyle, nullptr, L"", WS_POPUP, rect, nullptr, 0)) {
        return;
    }

    if (m_highlight && m_highlight->GetSafeHwnd())
        m_highlight->DestroyWindow();
    m_highlight = std::make_unique<DragHighlight>();
    m_highlight->CreateEx(0, nullptr, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), this,
                          static_cast<UINT>(-1));
    // Hidden until the page places it, even once the drag window shows.
    m_highlight->ShowWindow(SW_HIDE);

    if (m_copy && m_copy->GetSafeHwnd())
        m_copy->DestroyWindow();
    m_copy = std::make_unique<CTouchButton>();
    const CRect place(width, height, 2 * width, 2 * height);
    copySource(*source, item, place);

    m_grab = CPoint((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    SetCapture();
    // Black is the colour key: what is left of the window's own area shows
    // what lies beneath, as its back buffer is never painted opaque.
    ShowWindow(SW_SHOWNA);
}

void DragButton::copySource(CTouchButton& source, ButtonItem* item, const CRect& place)
{
    m_copy->CreateButton(place, this);
    m_copy->LoadStyle(source.GetButtonStyle(), 1.0);
    m_copy->EnableWindow(true);
    m_copy->SetType(source.GetType());
    m_copy->SetVisible(1);
    m_copy->SetWindowText(source.GetWindowText());
    if (!item)
        return;
    m_copy->GetInfoP()->cell = item->cell;
    m_copy->SetName(CString(item->action.name));
    m_copy->SetIcon(item->bitmap, CRoundButton2::IconCenter, CTouchButton::kIconColorKey);
    m_copy->SetGray(item->gray);
    m_copy->SetCheck(item->check);
}

BOOL DragButton::ShowHighlight(const CRect& screen)
{
    if (!m_highlight || !m_highlight->GetSafeHwnd())
        return false;
    if (screen.IsRectEmpty())
        return m_highlight->ShowWindow(SW_HIDE);
    CRect client = screen;
    ScreenToClient(&client);
    m_highlight->SetWindowPos(m_copy.get(), client.left, client.top, client.Width(), client.Height(),
                              SWP_NOACTIVATE);
    const BOOL shown = m_highlight->ShowWindow(SW_SHOWNA);
    Invalidate();
    return shown;
}

ButtonInfo* DragButton::GetDraggedItem()
{
    return m_copy ? m_copy->GetInfoP() : nullptr;
}

LRESULT DragButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return true;
    return INonActivatableWnd<CWnd>::WindowProc(message, wParam, lParam);
}

void DragButton::OnLButtonUp(UINT, CPoint)
{
    ReleaseCapture();
    if (m_parent)
        m_parent->OnDrop(this);
}

void DragButton::OnLButtonDown(UINT, CPoint point)
{
    m_grab = point;
    SetCapture();
}

void DragButton::OnMouseMove(UINT flags, CPoint point)
{
    if (!(flags & MK_LBUTTON))
        return;
    const int dx = point.x - m_grab.x;
    const int dy = point.y - m_grab.y;
    if (dx == 0 && dy == 0)
        return;
    CRect rect;
    GetWindowRect(&rect);
    SetWindowPos(nullptr, rect.left + dx, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_parent)
        m_parent->OnDragMove();
}

void DragButton::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRect mark;
    if (m_highlight && m_highlight->GetSafeHwnd() && m_highlight->IsWindowVisible()) {
        m_highlight->GetWindowRect(&mark);
        ScreenToClient(&mark);
    }
    if (mark.IsRectEmpty()) {
        dc.FillSolidRect(client, 0);
        return;
    }
    // Black around the mark: above, below, left and right of it.
    dc.FillSolidRect(CRect(client.left, client.top, client.right, mark.top), 0);
    dc.FillSolidRect(CRect(client.left, mark.bottom, client.right, client.bottom), 0);
    dc.FillSolidRect(CRect(client.left, mark.top, mark.left, mark.bottom), 0);
    dc.FillSolidRect(CRect(mark.right, mark.top, client.right, mark.bottom), 0);
}
