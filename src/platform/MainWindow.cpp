#include "platform/MainWindow.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<HWND> g_mainWindow{nullptr};

} // namespace

HWND mainWindow()
{
    return g_mainWindow.load();
}

void setMainWindow(HWND window)
{
    g_mainWindow.store(window);
}

} // namespace platform
