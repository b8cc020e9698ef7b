// The tests of windows that need a real display: the web browser (Qt
// WebEngine draws through an X server) and the logo window's OpenGL (Mesa).
// The program starts its own virtual X server before Qt starts.
#include "commonui/VirtualDisplay.h"
#include "widgets/display/DisplayTestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <unistd.h>

// Chromium and the libraries under Qt keep what they set up for the life of
// the process: fontconfig's configuration, libdbus's connection, and the
// browser engine's own caches and threads. None of that is ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libQt5WebEngineCore.so\n";
}

namespace {
bool displayReady = false;
}

bool displayTestsCanRun()
{
    return displayReady;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<VirtualDisplay> display;
    if (std::system("command -v Xvfb >/dev/null 2>&1") == 0) {
        display = std::make_unique<VirtualDisplay>();
        displayReady = display->ready();
    }
    if (!displayReady) {
        // Without a display the tests skip; Qt still needs a platform.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    // Chromium's sandbox refuses to run as root; the pages are our own.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qtTestApp();
    return RUN_ALL_TESTS();
}
