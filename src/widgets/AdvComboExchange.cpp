/*
 * Moves a combo box's selection or text between a dialog's controls and its variables, in the
 * direction given by m_bSaveAndValidate.
 */
#include "widgets/AdvComboExchange.h"

#include "platform/gui/CDataExchange.h"
#include "platform/gui/CDialog.h"
#include "widgets/CAdvComboBox.h"

void DDX_AdvCBIndex(CDataExchange* exchange, int id, int& index)
{
    CWnd* control = exchange->m_pDlgWnd->GetDlgItem(id);
    if (!control)
        return;
    // With nothing selected, CB_GETCURSEL gives -1, which is stored as it is; loading -1 clears
    // the selection again.
    if (exchange->m_bSaveAndValidate)
        index = static_cast<int>(control->SendMessage(CB_GETCURSEL));
    else
        control->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
}

void DDX_AdvCBString(CDataExchange* exchange, int id, CString& text)
{
    CWnd* control = exchange->m_pDlgWnd->GetDlgItem(id);
    if (!control)
        return;
    // The box keeps its own text apart from its window's title.
    auto* box = dynamic_cast<CAdvComboBox*>(control);
    if (exchange->m_bSaveAndValidate)
        text = CString(box ? box->GetWindowText() : control->GetWindowText());
    else if (box)
        box->SetWindowText(text.str().c_str());
    else
        control->SetWindowText(text.str());
}
