#pragma once

#include "platform/gui/CWnd.h"

// The report overlay, as far as the console asks after it: whether the
// report is shown, closing it, and the word that keeps it from being closed
// from outside while it is nonzero.
class CReportOverlay : public CWnd {
public:
    // 1 while the report is shown.
    int IsOpen() const;
    // Hides the overlay.
    virtual void CloseReport();

    // While the report is being closed.
    bool IsReportClosing() const { return m_closing != 0; }

    int m_closeBlocked = 0;
    int m_closing = 0;
};
