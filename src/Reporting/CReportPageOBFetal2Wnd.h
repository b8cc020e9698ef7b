#pragma once

#include "Reporting/CReportPageWnd.h"

// The second fetal findings page: the fetal brain and heart rows on the
// left, a description on the right. A "Fetal Heart" label heads the heart
// rows. Prints and writes only the rows that have a value. GUI thread.
class CReportPageOBFetal2Wnd : public CReportPageWnd {
public:
    static constexpr int kPageType = 3;

    explicit CReportPageOBFetal2Wnd(const COLORREF colours[4]);
    ~CReportPageOBFetal2Wnd() override;

    void GeneratePrintOutput(CQPrint& print) override;
    void GenerateXMLOutput(kvzXMLNode& node) override;
};
