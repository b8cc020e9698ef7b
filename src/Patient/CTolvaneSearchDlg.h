#pragma once

#include "Patient/IWorklistDlg.h"

// The search panel of the exam-sharing schedule: one Search button that
// reads the schedule's worklist again.
class CTolvaneSearchDlg : public IWorklistDlg {
public:
    static constexpr UINT kTemplateId = 21;
    static constexpr int kSearchButton = 1165;

    explicit CTolvaneSearchDlg(CWnd* parent = nullptr);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
