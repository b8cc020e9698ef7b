#include "Patient/CZentroaSearchDlg.h"

#include "Patient/Patient.h"
#include "Patient/PatientModule.h"
#include "Patient/WorklistSources.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "sysutil/sysutil.h"

#include <array>
#include <mutex>

namespace {

void registerZentroaSearchTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 220;
        dialog.cy = 20;
        dialog.style = WS_CHILD | WS_VISIBLE;
        dialog.items = {
            {L"Button", L"Show completed exams", CZentroaSearchDlg::kShowCompletedCheck, 4, 4, 140, 12,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {L"Button", L"Search", CZentroaSearchDlg::kSearchButton, 166, 3, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(PatientModule(), CZentroaSearchDlg::kTemplateId, std::move(dialog));
    });
}

constexpr std::array<CResizer::CBorderInfo, 2> kZentroaSearchLayout = {{
    {CZentroaSearchDlg::kShowCompletedCheck,
     {CResizer::eFixed, 0, CResizer::eLeft},
     {CResizer::eFixed, 0, CResizer::eTop},
     {CResizer::eWidth, 0, CResizer::eLeft},
     {CResizer::eHeight, 0, CResizer::eTop}},
    {CZentroaSearchDlg::kSearchButton,
     {CResizer::eFixed, 0, CResizer::eRight},
     {CResizer::eFixed, 0, CResizer::eTop},
     {CResizer::eWidth, 0, CResizer::eLeft},
     {CResizer::eHeight, 0, CResizer::eTop}},
}};

} // namespace

CZentroaSearchDlg::CZentroaSearchDlg(CWnd* parent) : IWorklistDlg(kTemplateId, parent)
{
    registerZentroaSearchTemplate();
    m_showCompleted = sysutil::GetProfileIntW(Patient::kSettingsSection, L"ShowScheduledOnly", 1);
}

void CZentroaSearchDlg::DoDataExchange(CDataExchange* exchange)
{
    IWorklistDlg::DoDataExchange(exchange);
    DDX_Check(exchange, kShowCompletedCheck, m_showCompleted);
}

BOOL CZentroaSearchDlg::OnInitDialog()
{
    IWorklistDlg::OnInitDialog();
    m_resizer.Init(GetSafeHwnd(), nullptr, kZentroaSearchLayout.data(), static_cast<int>(kZentroaSearchLayout.size()),
                   0);
    Apply();
    return true;
}

BOOL CZentroaSearchDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if ((id == kSearchButton || id == kShowCompletedCheck) && HIWORD(wParam) == BN_CLICKED) {
        Apply();
        return true;
    }
    return IWorklistDlg::OnCommand(wParam, lParam);
}

void CZentroaSearchDlg::Apply()
{
    UpdateData(true);
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"ShowScheduledOnly", m_showCompleted);
    RefreshWorklist();
}
