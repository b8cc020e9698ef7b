#pragma once

#include "platform/ResourceModules.h"
#include "platform/gui/CWinApp.h"
#include "platform/gui/GdiplusStartup.h"

// The library's application object: one static instance, started when the
// library loads and ended when it unloads. While it runs, the library's
// classes may make GDI+ objects.
class CWidgetsApp : public CWinApp {
public:
    // Starts GDI+ and keeps its token.
    BOOL InitInstance() override;
    // Shuts GDI+ down with the kept token.
    int ExitInstance() override;

    // This library's resource module.
    static HINSTANCE Module();

private:
    Gdiplus::ULONG_PTR m_gdiplusToken = 0;
};
