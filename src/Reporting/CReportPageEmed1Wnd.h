#pragma once

#include "Reporting/CReportPageWnd.h"

#include <set>
#include <string>

// The emergency-medicine worksheet: parameter rows with choice buttons.
// Each time it is shown it decides what the operator may change (by the
// report's type and the controls' second tags), binds the radio buttons of
// each parameter row to that parameter and hides repeated rows; the small
// button of a field opens the custom measurement dialog for it. GUI thread.
class CReportPageEmed1Wnd : public CReportPageWnd {
public:
    static constexpr int kPageType = 4;

    explicit CReportPageEmed1Wnd(const COLORREF colours[4]);
    ~CReportPageEmed1Wnd() override;

    // Acts only when the page is being shown.
    void OnShowWindow(BOOL show, UINT status);
    // wParam: the window of one of the page's controls. Returns 0.
    LRESULT OnMeasurementRequest(WPARAM wParam, LPARAM lParam);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowInUserTemplate();
    void ShowInReport();
    // A "parameter" control names its row: the row's radio buttons become
    // that parameter's choices; a name met before hides the row.
    void BindParameterRow(_controlData& parameter, std::set<std::wstring>& seen);
};
