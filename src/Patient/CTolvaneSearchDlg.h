#pragma once

#include "Patient/IWorklistDlg.h"

// The search panel of the exam-sharing schedule: one Search button that,
// once the operator agrees, replaces the worklist by the schedule's exams.
// It asks at once when it opens.
class CTolvaneSearchDlg : public IWorklistDlg {
public:
    static constexpr UINT kTemplateId = 21;
    static constexpr int kSearchButton = 1165;

    explicit CTolvaneSearchDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Asks, then imports the schedule and reads the worklist again.
    void OnSearch();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
