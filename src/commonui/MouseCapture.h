#pragma once

#include "commonui/IMouseHandler.h"
#include "platform/CRect.h"
#include "platform/Message.h"

#include <cstddef>
#include <optional>
#include <vector>

enum InputType : int {
    eInputMouse = 0, // a mouse or the console's trackball
    eInputTouch = 1  // direct pointing on a touch screen
};

// Routes the pointer messages inside the imaging area to the one overlay
// that holds the mouse lock. Trackball input steps the lock from handler to
// handler; a touch press takes the handler whose point lies nearest and the
// release lets it go. GUI thread only.
class MouseCapture {
public:
    static void Initialize(const CRect& lockRect, InputType input);
    // The host's entry for its main window's pointer messages; true when used.
    static bool HandleMouse(UINT message, WPARAM flags, POINT point);

    // Sorted by lock order, equal orders in registration order.
    static void Register(IMouseHandler* handler);
    // Leaves the lock alone.
    static void Unregister(IMouseHandler* handler);
    // Unregisters a handler that is going away and drops its lock, so that
    // nothing calls into it again.
    static void Forget(IMouseHandler* handler);

    // The method index is kept even when the lock is refused.
    static bool Lock(IMouseHandler* handler, int method);
    // The trackball's step to the next point.
    static bool LockNext();
    static bool Unlock();
    static bool IsLocked() { return m_capture != nullptr; }
    static const IMouseHandler* GetLock() { return m_capture; }
    static CRect GetLockRect() { return m_lockRect; }
    static InputType GetInput() { return m_input; }

    static void SetFreeze(bool freeze) { m_freeze = freeze; }
    static void SetImaging(bool imaging) { m_imaging = imaging; }

    // Clips the cursor to the rectangle within the primary display, or to
    // the whole display when null or on touch input; the holder's points are
    // clamped to the rectangle either way.
    static bool ClipCursor(const RECT* rect);

    static std::vector<IMouseHandler*> m_handlers;
    static IMouseHandler* m_capture;
    static LockType m_lockType;
    static int m_autoMethod;
    static InputType m_input;
    static CRect m_lockRect;
    static CRect m_clipRect;
    static bool m_freeze;
    static bool m_imaging;

private:
    static void LockNearest(POINT point);
    static void HandleClip(POINT& point, LockType type);
    // Locks the first handler with points in [from, to) at its method 0;
    // that lock's answer, or none when no handler there has points.
    static std::optional<bool> LockFirstWithPoints(std::size_t from, std::size_t to);
};
