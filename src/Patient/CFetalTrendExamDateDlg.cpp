/*
 * Lets the operator pick one day on a month calendar and keeps it as a date at midnight. The
 * constructor registers the dialog template, which has to exist before DoModal builds the window,
 * and OnOK stores the day for the caller to read afterwards.
 */
#include "Patient/CFetalTrendExamDateDlg.h"

#include "Patient/PatientModule.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/DialogTemplate.h"
#include "widgets/CManageDllResourceState.h"

#include <mutex>

namespace {

void registerExamDateTemplate()
{
    // The flag is shared by all instances, so the template is registered once per process however
    // many dialogs are made.
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 143;
        dialog.cy = 157;
        dialog.fontName = L"Arial";
        dialog.pointSize = 9;
        dialog.items = {
            {L"SysMonthCal32", L"", CFetalTrendExamDateDlg::kCalendarId, 7, 24, 129, 104, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"OK", IDOK, 25, 136, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 81, 136, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(PatientModule(), CFetalTrendExamDateDlg::kTemplateId, std::move(dialog));
    });
}

} // namespace

CFetalTrendExamDateDlg::CFetalTrendExamDateDlg(CWnd* parent) : CCustomDialog(kTemplateId, parent)
{
    registerExamDateTemplate();
}

int CFetalTrendExamDateDlg::DoModal()
{
    // A local object, so the library's resources stay selected until the modal loop has returned.
    CManageDllResourceState resources(PatientModule());
    return CCustomDialog::DoModal();
}

void CFetalTrendExamDateDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kCalendarId, m_calendar);
}

BOOL CFetalTrendExamDateDlg::OnInitDialog()
{
    m_title = L"EXAM DATE";
    CCustomDialog::OnInitDialog();
    COleDateTime open;
    open.SetStatus(COleDateTime::null);
    // Both ends carry the null status, so neither passes a real date as a limit.
    m_calendar.SetRange(&open, &open);
    m_calendar.SetCurSel(COleDateTime::GetCurrentTime());
    return true;
}

void CFetalTrendExamDateDlg::OnOK()
{
    SYSTEMTIME day{};
    if (m_calendar.GetCurSel(&day)) {
        // The time of day is cleared so that only the day counts: 15:42 becomes 00:00. The result
        // must be stored before the base OnOK closes the dialog.
        day.wHour = 0;
        day.wMinute = 0;
        day.wSecond = 0;
        day.wMilliseconds = 0;
        m_date = COleDateTime(day);
    } else {
        m_date.SetStatus(COleDateTime::invalid);
    }
    CCustomDialog::OnOK();
}
