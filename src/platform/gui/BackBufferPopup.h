#pragma once

#include "platform/CRect.h"

#include <memory>
#include <string>

class QImage;

namespace platform::gui {

// The visible part of a window that belongs to a thread with its own message
// loop: Qt's windows live on the GUI thread, so that thread makes a
// frameless top-most popup, shows, hides and destroys it whenever it next
// takes its events, and the owning thread hands it each finished picture,
// which goes straight into the popup's back buffer. Nothing here waits for
// the GUI thread: while it is blocked the picture stands still (and a popup
// not made yet does not appear) but the owning thread runs on.
class BackBufferPopup {
public:
    // Any thread; rect in screen coordinates, title the window text.
    BackBufferPopup(const CRect& rect, const std::wstring& title);
    // The popup goes away on the GUI thread.
    ~BackBufferPopup();
    BackBufferPopup(const BackBufferPopup&) = delete;
    BackBufferPopup& operator=(const BackBufferPopup&) = delete;

    // Any thread; shown without activation, in front of other windows.
    void show(bool visible);
    // Any thread; the picture's top-left lands on the popup's.
    void showPicture(const QImage& picture);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform::gui
