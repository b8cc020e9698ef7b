#include "widgets/CWidgetsApp.h"

#include "platform/gui/LibraryStartup.h"
#include "platform/gui/ShellThumbnails.h"
#include "widgets/MovieThumbnailSource.h"
#include "widgets/SystemVolumeControls.h"
#include "widgets/ThumbnailWorkers.h"

#include <utility>

namespace {

constexpr const wchar_t* kWidgetsModuleName = L"widgets";

} // namespace

BOOL CWidgetsApp::InitInstance()
{
    // A failed start leaves the token unset; drawing fails later where it is used.
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
    m_movies = std::make_shared<const MovieThumbnailSource>();
    platform::ShellThumbnails::addSource(m_movies);
    ThumbnailWorkers::Open();
    SystemVolumeControls::install();
    return CWinApp::InitInstance();
}

int CWidgetsApp::ExitInstance()
{
    // Before GDI+ and the movie pictures go: a running load may use both.
    ThumbnailWorkers::Close();
    SystemVolumeControls::withdraw();
    if (m_movies)
        platform::ShellThumbnails::removeSource(m_movies.get());
    m_movies.reset();
    Gdiplus::GdiplusShutdown(std::exchange(m_gdiplusToken, 0));
    return CWinApp::ExitInstance();
}

namespace {

// The application object, then the start-up that runs it: statics of one
// source are made in order and destroyed in reverse.
CWidgetsApp g_widgetsApp;
LibraryStartup g_widgetsStartup(kWidgetsModuleName, g_widgetsApp);

} // namespace

HINSTANCE CWidgetsApp::Module()
{
    // By name, so that it is right even for a static of another source that
    // asks before the start-up above has run.
    return platform::resources::registerModule(kWidgetsModuleName);
}
