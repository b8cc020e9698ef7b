/*
 * Builds a page's child window from its dialog template and applies its values through the
 * dialog's data exchange.
 */
#include "platform/gui/CPropertyPage.h"

BOOL CPropertyPage::CreatePage(CWnd* sheet)
{
    const DialogTemplate* found =
        platform::gui::findDialogTemplate(platform::resources::currentModule(), m_templateId);
    if (!found)
        return false;
    // Styles are changed on a copy, leaving the found template as it was for later use.
    DialogTemplate page = *found;
    page.style = (page.style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE)) | WS_CHILD;
    m_caption = page.caption;
    return CreateIndirect(page, sheet);
}

BOOL CPropertyPage::OnApply()
{
    return UpdateData(true);
}
