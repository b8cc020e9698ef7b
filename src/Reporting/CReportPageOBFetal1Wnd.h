#pragma once

#include "Reporting/CReportPageWnd.h"

// The first fetal findings page: the fetal abdomen rows on the left, the
// biophysical profile on the right with the total of its scores. Prints and
// writes only the rows that have a value. GUI thread.
class CReportPageOBFetal1Wnd : public CReportPageWnd {
public:
    static constexpr int kPageType = 2;

    explicit CReportPageOBFetal1Wnd(const COLORREF colours[4]);
    ~CReportPageOBFetal1Wnd() override;

    void GeneratePrintOutput(CQPrint& print) override;
    void GenerateXMLOutput(kvzXMLNode& node) override;
    // Sums the chosen scores into the total control: "sum / 2 x answered",
    // empty while nothing is answered.
    void UpdateProfileTotal();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
