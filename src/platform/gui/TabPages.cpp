#include "platform/gui/TabPages.h"

CWnd* TabPages::pageAt(int index) const
{
    return reinterpret_cast<CWnd*>(m_tabs.GetItemData(index));
}

std::vector<CWnd*> TabPages::livePages() const
{
    std::vector<CWnd*> pages;
    for (int i = 0; i < m_tabs.GetItemCount(); ++i)
        if (CWnd* page = pageAt(i); page && page->GetSafeHwnd())
            pages.push_back(page);
    return pages;
}

void TabPages::showSelected() const
{
    CWnd* selected = pageAt(m_tabs.GetCurSel());
    for (CWnd* page : livePages())
        if (page != selected)
            page->ShowWindow(SW_HIDE);
    if (selected && selected->GetSafeHwnd())
        selected->ShowWindow(SW_SHOW);
}

void TabPages::placeAll(const CRect& rect, bool repaint) const
{
    for (CWnd* page : livePages())
        page->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

CRect TabPages::displayArea() const
{
    CRect area;
    m_tabs.GetWindowRect(&area);
    if (CWnd* parent = m_tabs.GetParent())
        parent->ScreenToClient(&area);
    m_tabs.AdjustRect(false, &area);
    return area;
}
