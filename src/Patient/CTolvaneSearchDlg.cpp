#include "Patient/CTolvaneSearchDlg.h"

#include "Patient/PatientModule.h"
#include "Patient/WorklistSources.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"

#include <mutex>

namespace {

void registerTolvaneSearchTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 187;
        dialog.cy = 12;
        dialog.fontName = L"MS Sans Serif";
        dialog.pointSize = 8;
        dialog.style = WS_CHILD | WS_VISIBLE;
        dialog.items = {
            {L"Button", L"Search", CTolvaneSearchDlg::kSearchButton, 153, 1, 34, 11, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(PatientModule(), CTolvaneSearchDlg::kTemplateId, std::move(dialog));
    });
}

} // namespace

CTolvaneSearchDlg::CTolvaneSearchDlg(CWnd* parent) : IWorklistDlg(kTemplateId, parent)
{
    registerTolvaneSearchTemplate();
}

BOOL CTolvaneSearchDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kSearchButton && HIWORD(wParam) == BN_CLICKED) {
        RefreshWorklist();
        return true;
    }
    return IWorklistDlg::OnCommand(wParam, lParam);
}
