/*
 * Registers the reporting resource module on the first request, keeps its handle for later ones,
 * and gives that handle to the window classes registered here.
 */
#include "Reporting/ReportingModule.h"

#include "platform/gui/WindowClass.h"

HINSTANCE ReportingModule()
{
    static const HINSTANCE module = platform::resources::registerModule(L"reporting");
    return module;
}

void RegisterReportingWindowClass(const wchar_t* name)
{
    WNDCLASSW windowClass;
    // A name that is already registered keeps its existing class.
    if (GetClassInfoW(nullptr, name, &windowClass))
        return;
    windowClass.style = CS_GLOBALCLASS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.hInstance = ReportingModule();
    windowClass.lpszClassName = name;
    // The black stock brush.
    windowClass.hbrBackground = 4;
    RegisterClassW(windowClass);
}
