#include "platform/gui/AppMainWindow.h"

#include "platform/MainWindow.h"
#include "platform/gui/CWnd.h"

#include <atomic>

namespace {

std::atomic<CWnd*> g_mainWindow{nullptr};

} // namespace

CWnd* AfxGetMainWnd()
{
    return g_mainWindow.load();
}

// The host registers its main window once it exists; libraries below the
// window layer post to its handle, so one registration serves both.
void AfxSetMainWnd(CWnd* window)
{
    g_mainWindow.store(window);
    platform::setMainWindow(window ? window->GetSafeHwnd() : nullptr);
}
