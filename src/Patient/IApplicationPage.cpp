/*
 * Makes an application page a child window and turns Enter into a move to the next field. The key
 * is caught in PreTranslateMessage; an Enter that arrives as OK instead ends in OnOK with the same
 * move.
 */
#include "Patient/IApplicationPage.h"

#include "Patient/FocusChain.h"
#include "Patient/PatientModule.h"
#include "platform/gui/InputMessages.h"
#include "widgets/CManageDllResourceState.h"

IApplicationPage::IApplicationPage(UINT templateId, CWnd* parent) : CCustomDialog(templateId, parent)
{
    // A page inside another dialog shows no title of its own.
    m_showTitle = 0;
}

IApplicationPage::~IApplicationPage()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

bool IApplicationPage::CreatePage(CWnd* parent)
{
    CManageDllResourceState resources(PatientModule());
    return CDialog::Create(static_cast<UINT>(GetTemplateID()), parent) != 0;
}

BOOL IApplicationPage::PreTranslateMessage(MSG* msg)
{
    // Returning true consumes the key even if the focus found nowhere to go; windows named by
    // KeepsEnter get it unchanged.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && !KeepsEnter(msg->hwnd)) {
        MoveFocusOnInside(widget());
        return true;
    }
    return CCustomDialog::PreTranslateMessage(msg);
}

void IApplicationPage::ShowWarning(const std::wstring& message, const std::wstring& title, CWnd* at)
{
    SetToolTip(message.c_str(), title.c_str(), at, eIconWarning, kWarningMilliseconds);
}

void IApplicationPage::OnOK()
{
    MoveFocusOnInside(widget());
}
