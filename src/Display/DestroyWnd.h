#pragma once

#include "platform/gui/CWnd.h"

// Releases a display or window object: one with a window is destroyed as a
// window and deletes itself once its window is gone; one without a window
// is deleted here.
struct DestroyWnd {
    void operator()(CWnd* window) const
    {
        if (!window)
            return;
        if (window->GetSafeHwnd())
            window->DestroyWindow();
        else
            delete window;
    }
};
