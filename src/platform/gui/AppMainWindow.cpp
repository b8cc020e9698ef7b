#include "platform/gui/AppMainWindow.h"

#include <atomic>

namespace {

std::atomic<CWnd*> g_mainWindow{nullptr};

} // namespace

CWnd* AfxGetMainWnd()
{
    return g_mainWindow.load();
}

void AfxSetMainWnd(CWnd* window)
{
    g_mainWindow.store(window);
}
