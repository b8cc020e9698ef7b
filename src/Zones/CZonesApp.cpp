#include "Zones/CZonesApp.h"

#include "Zones/CZoneCineStore.h"
#include "Zones/ZoneDialogTemplates.h"
#include "platform/gui/LibraryStartup.h"

#include <utility>

BOOL CZonesApp::InitInstance()
{
    Gdiplus::GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    // A failed start leaves the token unset; drawing fails later where it is used.
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
    RegisterZoneDialogTemplates(Module());
    return true;
}

int CZonesApp::ExitInstance()
{
    // Clips still being written finish before the drawing layer goes.
    CZoneCineStore::JoinSaveThreads();
    Gdiplus::GdiplusShutdown(std::exchange(m_gdiplusToken, 0));
    return CWinApp::ExitInstance();
}

namespace {

// After the type-name table (ZoneInfo.cpp, earlier in the library), in
// source order: the application object, then the start-up that runs it.
CZonesApp g_zonesApp;
LibraryStartup g_zonesStartup(L"zones", g_zonesApp);

} // namespace

HINSTANCE CZonesApp::Module()
{
    // By name, so that it is right for a static that asks before the start-up ran.
    return platform::resources::registerModule(L"zones");
}
