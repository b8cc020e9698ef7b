#pragma once

// Shows the busy pointer over every window of the application for the
// guard's lifetime; guards nest. Nothing without a Qt application. GUI thread.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Whether a guard shows the busy pointer now.
    static bool IsShown();

private:
    bool m_shown = false;
};
