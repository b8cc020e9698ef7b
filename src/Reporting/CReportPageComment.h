#pragma once

#include "Reporting/CReportPageWnd.h"

// The comment page: free text that prints with its own line layout, a
// "Date:" line set well below the text. GUI thread.
class CReportPageComment : public CReportPageWnd {
public:
    static constexpr int kPageType = 6;

    explicit CReportPageComment(const COLORREF colours[4]);
    ~CReportPageComment() override;

    // Edits and static texts that print, line by line as they stand on
    // the page; a new page first.
    void GeneratePrintOutput(CQPrint& print) override;
};
