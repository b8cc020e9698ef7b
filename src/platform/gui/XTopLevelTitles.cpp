#include "platform/gui/XTopLevelTitles.h"

#include <QString>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace platform::gui {
namespace {

// A window may go while the tree is read: its errors are not the caller's.
int ignoreTitleErrors(Display*, XErrorEvent*)
{
    return 0;
}

std::string titleOf(Display* display, Window window, Atom netName, Atom utf8)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == utf8 && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    if (!title.empty())
        return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

bool treeHasTitle(Display* display, Window window, const std::string& wanted, Atom netName, Atom utf8, int depth)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    std::vector<Window> below(children, children + count);
    if (children)
        XFree(children);
    for (Window child : below) {
        if (titleOf(display, child, netName, utf8) == wanted)
            return true;
        // Window managers put a client's window into a frame or two.
        if (depth < 3 && treeHasTitle(display, child, wanted, netName, utf8, depth + 1))
            return true;
    }
    return false;
}

} // namespace

bool xWindowTitled(const std::wstring& title)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name || title.empty())
        return false;
    // Xlib is not set up for threads here, and its error handler is global.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const auto previous = XSetErrorHandler(ignoreTitleErrors);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const std::string wanted = QString::fromStdWString(title).toStdString();
    const bool found = treeHasTitle(display, DefaultRootWindow(display), wanted, netName, utf8, 0);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

} // namespace platform::gui

#include "platform/gui/X11MacrosEnd.h"
