#pragma once

#include "platform/DateTime.h"
#include "platform/gui/CMonthCalCtrl.h"
#include "widgets/CCustomDialog.h"

// The day of an exam done elsewhere, picked on a month calendar before the
// fetal trend dialog makes that exam.
class CFetalTrendExamDateDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 19;
    static constexpr UINT kCalendarId = 1223;

    explicit CFetalTrendExamDateDlg(CWnd* parent = nullptr);

    // Runs with the patient library's dialog templates.
    int DoModal() override;
    // The day picked at 00:00; the zero date until OK.
    COleDateTime GetDate() const { return m_date; }

    CMonthCalCtrl m_calendar;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    COleDateTime m_date;
};
