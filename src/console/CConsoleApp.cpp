#include "console/CConsoleApp.h"

#include "platform/gui/LibraryStartup.h"

namespace {

// The application object, then the start-up that runs it.
CConsoleApp g_consoleApp;
LibraryStartup g_consoleStartup(L"console", g_consoleApp);

} // namespace
