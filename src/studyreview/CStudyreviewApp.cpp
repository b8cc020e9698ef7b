#include "studyreview/CStudyreviewApp.h"

#include "platform/gui/LibraryStartup.h"

#include <utility>

namespace {

constexpr const wchar_t* kStudyreviewModuleName = L"studyreview";

} // namespace

BOOL CStudyreviewApp::InitInstance()
{
    Gdiplus::GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = false;
    input.SuppressExternalCodecs = false;
    // A failed start leaves the token unset; drawing fails later where it is used.
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
    return CWinApp::InitInstance();
}

int CStudyreviewApp::ExitInstance()
{
    Gdiplus::GdiplusShutdown(std::exchange(m_gdiplusToken, 0));
    return CWinApp::ExitInstance();
}

namespace {

// The application object, then the start-up that runs it: statics of one
// source are made in order and destroyed in reverse.
CStudyreviewApp g_studyreviewApp;
LibraryStartup g_studyreviewStartup(kStudyreviewModuleName, g_studyreviewApp);

} // namespace

HINSTANCE CStudyreviewApp::Module()
{
    // By name, so that it is right even for a static of another source that
    // asks before the start-up above has run.
    return platform::resources::registerModule(kStudyreviewModuleName);
}
