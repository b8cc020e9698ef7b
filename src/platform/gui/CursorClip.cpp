#include "platform/gui/CursorClip.h"

#include <QGuiApplication>
#include <QScreen>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <array>
#include <mutex>

namespace platform::gui {

namespace {

// Barriers live as long as the connection that made them, so the clip keeps
// its own connection open while it is in force. The mutex also keeps any
// two threads from opening connections at once.
struct ClipState {
    std::mutex mutex;
    std::optional<RECT> rect;
    Display* display = nullptr;
    std::array<PointerBarrier, 4> barriers{};
    int barrierCount = 0;
};

ClipState& state()
{
    static ClipState clip;
    return clip;
}

void dropBarriers(ClipState& clip)
{
    if (!clip.display)
        return;
    for (int i = 0; i < clip.barrierCount; ++i)
        XFixesDestroyPointerBarrier(clip.display, clip.barriers[i]);
    clip.barrierCount = 0;
    XCloseDisplay(clip.display);
    clip.display = nullptr;
}

bool raiseBarriers(ClipState& clip, const RECT& r)
{
    clip.display = XOpenDisplay(nullptr);
    if (!clip.display)
        return true;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XFixesQueryExtension(clip.display, &eventBase, &errorBase) ||
        !XFixesQueryVersion(clip.display, &major, &minor) || major < 5) {
        XCloseDisplay(clip.display);
        clip.display = nullptr;
        return false;
    }
    const Window root = DefaultRootWindow(clip.display);
    // A vertical barrier at x stops a pointer moving right at x - 1 and one
    // moving left at x, so the edges give exactly [left, right) by [top, bottom).
    // Each lets the pointer pass inwards, so a pointer outside can come in.
    clip.barriers[0] =
        XFixesCreatePointerBarrier(clip.display, root, r.left, r.top, r.left, r.bottom, BarrierPositiveX, 0, nullptr);
    clip.barriers[1] = XFixesCreatePointerBarrier(clip.display, root, r.right, r.top, r.right, r.bottom,
                                                  BarrierNegativeX, 0, nullptr);
    clip.barriers[2] =
        XFixesCreatePointerBarrier(clip.display, root, r.left, r.top, r.right, r.top, BarrierPositiveY, 0, nullptr);
    clip.barriers[3] = XFixesCreatePointerBarrier(clip.display, root, r.left, r.bottom, r.right, r.bottom,
                                                  BarrierNegativeY, 0, nullptr);
    clip.barrierCount = 4;
    XSync(clip.display, False);
    return true;
}

} // namespace

CSize primaryScreenSize()
{
    // Xlib is not set up for threads here: one connection opens at a time.
    std::lock_guard lock(state().mutex);
    if (Display* display = XOpenDisplay(nullptr)) {
        const int screen = DefaultScreen(display);
        const CSize size(DisplayWidth(display, screen), DisplayHeight(display, screen));
        XCloseDisplay(display);
        return size;
    }
    if (qGuiApp && QGuiApplication::primaryScreen()) {
        const QSize size = QGuiApplication::primaryScreen()->size();
        return {size.width(), size.height()};
    }
    return {};
}

bool clipCursor(const RECT* rect)
{
    ClipState& clip = state();
    std::lock_guard lock(clip.mutex);
    dropBarriers(clip);
    clip.rect.reset();
    if (!rect)
        return true;
    clip.rect = *rect;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return true;
    return raiseBarriers(clip, *rect);
}

std::optional<RECT> cursorClip()
{
    ClipState& clip = state();
    std::lock_guard lock(clip.mutex);
    return clip.rect;
}

} // namespace platform::gui

#include "platform/gui/X11MacrosEnd.h"
