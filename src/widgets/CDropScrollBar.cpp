#include "widgets/CDropScrollBar.h"

#include "widgets/CDropListBox.h"
#include "widgets/DropMessages.h"

#include <algorithm>

void CDropScrollBar::SetList(CDropListBox* list)
{
    m_pList = list;
    if (!list)
        return;
    SCROLLINFO info;
    info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = std::max(list->GetCount() - 1, 0);
    info.nPage = static_cast<UINT>(std::max(list->GetBottomIndex() - list->GetTopIndex(), 0));
    info.nPos = 0;
    SetScrollInfo(&info, true);
}

void CDropScrollBar::OnReflectedVScroll(UINT code, UINT position)
{
    if (!m_pList)
        return;
    SCROLLINFO info;
    GetScrollInfo(&info);
    const int page = static_cast<int>(info.nPage);
    int pos = info.nPos;
    switch (code) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = static_cast<int>(position); break;
    case SB_ENDSCROLL:
        if (GetCapture() == this)
            ReleaseCapture();
        if (CWnd* owner = GetParent())
            owner->PostMessage(WM_DROP_TAKECAPTURE);
        return;
    default: return;
    }
    pos = std::clamp(pos, info.nMin, std::max(info.nMin, info.nMax - std::max(page, 1) + 1));
    m_pList->SetTopIndex(pos, false);
    SetScrollPos(pos);
}

void CDropScrollBar::OnMouseMove(UINT flags, CPoint point)
{
    // Outside the drop-down window the window tracks the pointer again.
    if (CWnd* owner = GetParent(); owner && GetCapture() == this) {
        CPoint screen = point;
        ClientToScreen(&screen);
        CRect area;
        owner->GetWindowRect(&area);
        if (!area.PtInRect(screen)) {
            ReleaseCapture();
            owner->SendMessage(WM_DROP_TAKECAPTURE);
            return;
        }
    }
    CScrollBar::OnMouseMove(flags, point);
}

void CDropScrollBar::OnLButtonDown(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (m_pList && !client.PtInRect(point)) {
        CPoint onList = point;
        ClientToScreen(&onList);
        m_pList->ScreenToClient(&onList);
        CRect listArea;
        m_pList->GetClientRect(&listArea);
        if (listArea.PtInRect(onList)) {
            // A press over the list chooses there, as a release would.
            m_pList->releaseAt(onList);
            return;
        }
        if (GetCapture() == this)
            ReleaseCapture();
        if (CWnd* owner = GetParent())
            owner->SendMessage(WM_DROP_TAKECAPTURE);
        return;
    }
    CScrollBar::OnLButtonDown(flags, point);
}

LRESULT CDropScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (answerDropCapture(*this, message))
        return 0;
    return CScrollBar::WindowProc(message, wParam, lParam);
}
