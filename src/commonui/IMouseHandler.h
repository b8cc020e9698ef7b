#pragma once

#include "platform/CRect.h"
#include "platform/Message.h"

#include <vector>

// How the holder of the mouse lock takes the pointer.
enum LockType : int {
    eLockAll = 0,       // every pointer message
    eLockMoveOnly = 1,  // pointer moves only
    eLockNotOnTouch = 2 // cannot take the lock on touch input
};

// An overlay that can hold the mouse lock. It unregisters itself from the
// router when destroyed, and gives the lock up if it still holds it.
class IMouseHandler {
public:
    // True when the holder used the message; the point is in screen coordinates.
    virtual bool HandleMouseMessage(UINT message, WPARAM flags, POINT point) = 0;
    virtual void OnReleaseMouse() {}
    // The screen points of the automatic methods, in method order.
    virtual void GetAutoPoints(std::vector<POINT>& points) { (void)points; }
    // -1: taken through the background area.
    virtual void SetLock(int method) { (void)method; }
    virtual bool HasBackgroundPoint() const { return false; }
    virtual LockType GetLockType() const { return eLockAll; }
    // Lower ranks come first.
    virtual int GetLockOrder() const { return 0; }
    virtual void GetBackgroundRect(CRect& rect) = 0;

    int GetAutoCount();

protected:
    IMouseHandler() = default;
    IMouseHandler(const IMouseHandler&) {}
    IMouseHandler& operator=(const IMouseHandler&) { return *this; }
    virtual ~IMouseHandler();
};
