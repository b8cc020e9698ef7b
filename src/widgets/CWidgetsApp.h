#pragma once

#include "platform/ResourceModules.h"
#include "platform/gui/CWinApp.h"
#include "platform/gui/GdiplusStartup.h"

#include <memory>

class MovieThumbnailSource;

// The library's application object: one static instance, started when the
// library loads and ended when it unloads. While it runs, the library's
// classes may make GDI+ objects and the shell pictures movie files.
class CWidgetsApp : public CWinApp {
public:
    // Starts GDI+ and keeps its token; registers the movie thumbnails and
    // opens the thumbnail workers; installs the volume controls.
    BOOL InitInstance() override;
    // Closes the thumbnail workers (the last close joins them), shuts GDI+ down with the kept token and
    // withdraws the movie thumbnails.
    int ExitInstance() override;

    // This library's resource module.
    static HINSTANCE Module();

private:
    Gdiplus::ULONG_PTR m_gdiplusToken = 0;
    std::shared_ptr<const MovieThumbnailSource> m_movies;
};
