/*
 * Shows a modal dialog whose template is built in code and whose tab holds the e-health page. The
 * constructor registers the template, DoModal opens the dialog, InitTabs creates the page and
 * hands it to the base class, and DestroyWindow drops the pointer again.
 */
#include "Patient/CArchiveSystemsDlg.h"

#include "Patient/CEHealthPage.h"
#include "Patient/PatientModule.h"

#include "commonui/LocalizedText.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/DialogResults.h"
#include "widgets/CManageDllResourceState.h"

#include <mutex>
#include <utility>

namespace {

void registerArchiveSystemsTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 218;
        dialog.cy = 280;
        // The tab control ends at 20 + 230 = 250, which leaves the buttons at 258 to 272 inside
        // the height of 280.
        dialog.items = {
            {L"SysTabControl32", L"", CArchiveSystemsDlg::kTabsId, 5, 20, 208, 230, WS_VISIBLE},
            {L"Button", L"OK", IDOK, 104, 258, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 160, 258, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(PatientModule(), CArchiveSystemsDlg::kTemplateId, std::move(dialog));
    });
}

} // namespace

CArchiveSystemsDlg::CArchiveSystemsDlg(CWnd* parent)
    : CTabbedCustomDialog(kTemplateId, kTabsId, parent)
{
    // The base class has been given only the id, so registering here still comes before DoModal
    // needs the template.
    registerArchiveSystemsTemplate();
    m_title = GetStr("patient.archivesysdlg.title");
}

int CArchiveSystemsDlg::DoModal()
{
    CManageDllResourceState resources(PatientModule());
    return CTabbedCustomDialog::DoModal();
}

void CArchiveSystemsDlg::InitTabs()
{
    m_eHealthPage = new CEHealthPage(nullptr);
    AddTab("archivesystemsdlg.column.ehealth", m_eHealthPage);
}

BOOL CArchiveSystemsDlg::DestroyWindow()
{
    // The tabbed dialog deletes its pages with its window.
    m_eHealthPage = nullptr;
    return CTabbedCustomDialog::DestroyWindow();
}
