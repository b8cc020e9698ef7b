#include "platform/gui/LibraryStartup.h"

#include "platform/gui/CWinApp.h"

#include <cstdio>

LibraryStartup::LibraryStartup(const wchar_t* name, CWinApp& app)
    : m_app(app), m_module(platform::resources::registerModule(name ? name : L""))
{
    m_started = m_app.InitInstance() != 0;
    // A linked library cannot refuse to load; say so where a start fails.
    if (!m_started)
        std::fprintf(stderr, "Library %ls did not start: its application refused\n", name ? name : L"");
}

LibraryStartup::~LibraryStartup()
{
    if (m_started)
        m_app.ExitInstance();
}
