#pragma once

#include "Reporting/CReportOverlay.h"
#include "console/OrvenaParams.h"

// The host's 3-D view, as the test sets it.
class TestView3D : public IConsoleView3D {
public:
    bool active = false;
    int state = 0;
    bool IsActive() const override { return active; }
    int GetState() const override { return state; }
};

// A report overlay that counts the closes it is asked for.
class TestReportOverlay : public CReportOverlay {
public:
    TestReportOverlay() { CreateEx(0, nullptr, L"report", 0, CRect(0, 0, 32, 32), nullptr, 0); }
    ~TestReportOverlay() override { DestroyWindow(); }
    void CloseReport() override
    {
        ++closes;
        // An open emergency-medicine template would ask for its save dialog.
        if (m_closeBlocked) {
            ShowWindow(SW_HIDE);
            return;
        }
        CReportOverlay::CloseReport();
    }
    int closes = 0;
};
