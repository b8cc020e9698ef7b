#include "Patient/CTolvaneSearchDlg.h"

#include "Patient/PatientModule.h"
#include "Patient/TolvaneSchedule.h"
#include "Patient/WorklistSources.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/MessageBox.h"

#include <array>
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

constexpr std::array<CResizer::CBorderInfo, 1> kTolvaneSearchLayout = {{
    {CTolvaneSearchDlg::kSearchButton,
     {CResizer::eFixed, 0, CResizer::eRight},
     {CResizer::eFixed, 0, CResizer::eBottom},
     {CResizer::eWidth, 0, CResizer::eLeft},
     {CResizer::eHeight, 0, CResizer::eTop}},
}};

constexpr const wchar_t* kTolvaneQuestion =
    L"Check for new worklist? This will replace all old worklist items.\nDo you want to continue?";

} // namespace

CTolvaneSearchDlg::CTolvaneSearchDlg(CWnd* parent) : IWorklistDlg(kTemplateId, parent)
{
    registerTolvaneSearchTemplate();
}

BOOL CTolvaneSearchDlg::OnInitDialog()
{
    IWorklistDlg::OnInitDialog();
    m_resizer.Init(GetSafeHwnd(), nullptr, kTolvaneSearchLayout.data(), static_cast<int>(kTolvaneSearchLayout.size()),
                   0);
    OnSearch();
    return true;
}

void CTolvaneSearchDlg::OnSearch()
{
    UpdateData(true);
    if (platform::gui::MessageBox(GetSafeHwnd(), kTolvaneQuestion, utilsOrvena::GetProductName().str(),
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ImportTolvaneSchedule();
    RefreshWorklist();
}

BOOL CTolvaneSearchDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kSearchButton && HIWORD(wParam) == BN_CLICKED) {
        OnSearch();
        return true;
    }
    return IWorklistDlg::OnCommand(wParam, lParam);
}
