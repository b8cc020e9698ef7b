/*
 * Turns the end of a choice in the combo box into a message to the owner, sent synchronously and
 * only while the owner has a window.
 */
#include "widgets/CXCombo.h"

#include "widgets/CDropListBox.h"
#include "widgets/CDropWnd.h"
#include "widgets/WidgetsMessages.h"

#include <QCursor>
#include <QWidget>

CXCombo::CXCombo(CWnd* owner) : CAdvComboBox(false, nullptr), m_pOwner(owner)
{
}

void CXCombo::notifyOwner(UINT message)
{
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->SendMessage(message);
}

void CXCombo::OnSelectionCancel()
{
    notifyOwner(WM_XCOMBOLIST_VK_ESCAPE);
}

void CXCombo::OnSelectionComplete()
{
    notifyOwner(WM_XCOMBOLIST_COMPLETE);
}

void CXCombo::OnKillFocus(CWnd* newWindow)
{
    CDropWnd* drop = GetDropWnd();
    if (drop && drop->widget()) {
        // Focus lost to a press on the drop-down window: the choice is still
        // to come.
        const QWidget* w = drop->widget();
        if (w->rect().contains(w->mapFromGlobal(QCursor::pos())))
            return;
    }
    CAdvComboBox::OnKillFocus(newWindow);
    // Focus that moves into the drop-down window or its list is still part of the choice, so the
    // owner hears nothing yet.
    if (drop && (newWindow == drop || newWindow == drop->GetList()))
        return;
    notifyOwner(WM_XCOMBOLIST_COMPLETE);
}
