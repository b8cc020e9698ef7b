#pragma once

#include "platform/ResourceModules.h"
#include "platform/gui/CWinApp.h"
#include "platform/gui/GdiplusStartup.h"

// The review library's application object: one static instance, started
// when the library loads and ended when it unloads. It holds a start of the
// drawing layer for the library's GDI+ drawing.
class CStudyreviewApp : public CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

    // The token of the running start; 0 while none runs.
    Gdiplus::ULONG_PTR GdiplusToken() const { return m_gdiplusToken; }

    // This library's resource module: the close button's bitmaps.
    static HINSTANCE Module();

private:
    Gdiplus::ULONG_PTR m_gdiplusToken = 0;
};
