/*
 * Hosts a search panel as a child window and keeps its keys from ending it: Enter moves the focus
 * on, whether caught as a key or received as OK, and cancel is handed to the parent.
 */
#include "Patient/IWorklistDlg.h"

#include "Patient/FocusChain.h"
#include "Patient/PatientModule.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "widgets/CManageDllResourceState.h"

#include <QWidget>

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
        MoveFocusOnInside(widget());
        return true;
    }
    return CCustomDialog::PreTranslateMessage(msg);
}

void IWorklistDlg::OnOK()
{
    MoveFocusOnInside(widget());
}

void IWorklistDlg::OnCancel()
{
    // Sends what a click on the host's own Cancel button would send; the panel itself is not
    // closed here.
    if (CWnd* host = GetParent())
        host->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
}
