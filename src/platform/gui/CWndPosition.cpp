#include "platform/gui/CWnd.h"

#include "platform/gui/GuiMessages.h"

#include <QWidget>

int CWnd::SetDlgCtrlID(int id)
{
    const int previous = static_cast<int>(m_id);
    m_id = static_cast<UINT>(id);
    // The maker and the object that took its window over answer as one.
    if (m_subclassOf)
        m_subclassOf->m_id = m_id;
    if (m_subclassedBy)
        m_subclassedBy->m_id = m_id;
    return previous;
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!m_widget)
        return false;
    QWidget* whole = windowWidget();
    if (!(flags & SWP_NOZORDER) && insertAfter && insertAfter != this && insertAfter->m_widget) {
        QWidget* above = insertAfter->windowWidget();
        if (whole->parentWidget() && above->parentWidget() == whole->parentWidget())
            whole->stackUnder(above);
    }
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        const CRect place = GetWindowPlacementRect();
        MoveWindow((flags & SWP_NOMOVE) ? place.left : x, (flags & SWP_NOMOVE) ? place.top : y,
                   (flags & SWP_NOSIZE) ? place.Width() : cx, (flags & SWP_NOSIZE) ? place.Height() : cy);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    return true;
}
