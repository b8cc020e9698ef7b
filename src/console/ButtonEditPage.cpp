/*
 * Carries values between a page's controls, its members and the editor's working style. Opening a
 * page goes from style to members to controls; an operator's change goes from controls to members,
 * then through WriteValue into the style and on to the preview. m_showing separates the two
 * directions.
 */
#include "console/ButtonEditPage.h"

#include "console/ButtonStyleEditor.h"
#include "platform/gui/CEdit.h"

BOOL CButtonEditPage::OnInitDialog()
{
    CWnd* sheet = GetParent();
    m_editor = dynamic_cast<CButtonStyleEditor*>(sheet ? sheet->GetParent() : nullptr);
    // Filling the controls raises change notices too; without the flag OnCommand would write the
    // members' defaults into the style before ReadStyle has run.
    m_showing = true;
    CCustomPropertyPage::OnInitDialog();
    m_showing = false;
    if (m_editor) {
        ReadStyle(*m_editor->GetWorkingStyle());
        ShowValues();
    }
    return true;
}

void CButtonEditPage::ShowValues()
{
    if (!GetSafeHwnd())
        return;
    m_showing = true;
    UpdateData(false);
    m_showing = false;
}

BOOL CButtonEditPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(static_cast<LPARAM>(wParam));
    const UINT code = HIWORD(static_cast<LPARAM>(wParam));
    if (!IsValueControl(id) || (code != EN_CHANGE && code != BN_CLICKED))
        return CCustomPropertyPage::OnCommand(wParam, lParam);
    if (m_showing)
        return true;
    // A refused entry is told to the operator; what could be taken is
    // written all the same.
    UpdateData(true);
    if (m_editor && WriteValue(id, *m_editor->GetWorkingStyle()))
        RedrawPreview();
    return true;
}

void CButtonEditPage::RedrawPreview()
{
    if (m_editor && m_editor->GetPreview().GetSafeHwnd())
        m_editor->GetPreview().Invalidate();
}
