#include "Patient/IWorklistDlg.h"

#include "Patient/PatientModule.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "widgets/CManageDllResourceState.h"

#include <QApplication>
#include <QWidget>

namespace {

// The focus moves on as Tab moves it: to the next control in the window's
// tab order that takes the focus.
void worklistPanelTabOn(QWidget* panel)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !panel || !panel->isAncestorOf(focus))
        return;
    for (QWidget* next = focus->nextInFocusChain(); next && next != focus; next = next->nextInFocusChain())
        if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
}

} // namespace

IWorklistDlg::IWorklistDlg(UINT templateId, CWnd* parent) : CCustomDialog(templateId, parent)
{
    // A panel inside another dialog shows no title of its own.
    m_showTitle = 0;
}

int IWorklistDlg::Create(CWnd* parent)
{
    CManageDllResourceState resources(PatientModule());
    return CDialog::Create(m_templateId, parent) ? 1 : 0;
}

BOOL IWorklistDlg::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        worklistPanelTabOn(widget());
        return true;
    }
    return CCustomDialog::PreTranslateMessage(msg);
}

void IWorklistDlg::OnOK()
{
    worklistPanelTabOn(widget());
}

void IWorklistDlg::OnCancel()
{
    if (CWnd* host = GetParent())
        host->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
}
