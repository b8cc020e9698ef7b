#pragma once

#include "platform/gui/GdiTypes.h"

// The application object of the host program or of a library. A library's
// LibraryStartup runs InitInstance once the library's statics exist and
// ExitInstance before they go.
class CWinApp {
public:
    CWinApp() = default;
    virtual ~CWinApp() = default;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // False when the application cannot start.
    virtual BOOL InitInstance() { return true; }
    // The exit code.
    virtual int ExitInstance() { return 0; }
};
