#pragma once

#include "platform/ResourceModules.h"

class CWinApp;

// What the platform does for a library as it loads and unloads. Define one
// static object of it after the library's application object: it registers
// the library's resource module and starts the application; at unload it
// ends the application, before the library's other statics go.
class LibraryStartup {
public:
    LibraryStartup(const wchar_t* name, CWinApp& app);
    ~LibraryStartup();
    LibraryStartup(const LibraryStartup&) = delete;
    LibraryStartup& operator=(const LibraryStartup&) = delete;

    HINSTANCE module() const { return m_module; }
    // False when the application refused to start; it is then not ended.
    bool started() const { return m_started; }

private:
    CWinApp& m_app;
    HINSTANCE m_module;
    bool m_started;
};
