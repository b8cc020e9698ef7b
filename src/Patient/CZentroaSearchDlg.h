#pragma once

#include "Patient/IWorklistDlg.h"

// The search panel of the external PACS database: whether performed
// examinations are listed ("Show completed exams", the ShowScheduledOnly
// value) and a button that reads the worklist again. Changing the choice
// reads it at once.
class CZentroaSearchDlg : public IWorklistDlg {
public:
    static constexpr UINT kTemplateId = 9;
    static constexpr int kShowCompletedCheck = 1090;
    static constexpr int kSearchButton = 1023;

    explicit CZentroaSearchDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Stores the choice and re-reads the worklist of the active source.
    void Apply();

    int m_showCompleted = 1;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
