#include "platform/gui/MouseTracking.h"

#include "platform/CRect.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"

#include <mutex>
#include <set>

namespace {

// The windows whose pointer-leave notice is awaited. Windows live on more
// than one thread (a message box runs its own), and each forgets its
// request as it is destroyed there: the set is shared under a lock.
class TrackingRequests {
public:
    void add(HWND window)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_windows.insert(window);
    }
    // Whether the window had a request.
    bool remove(HWND window)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_windows.erase(window) != 0;
    }

private:
    std::mutex m_lock;
    std::set<HWND> m_windows;
};

TrackingRequests& mouseTrackingRequests()
{
    static TrackingRequests requests;
    return requests;
}

} // namespace

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request)
{
    if (!request || !(request->dwFlags & TME_LEAVE))
        return false;
    CWnd* window = CWnd::FromHandle(request->hwndTrack);
    if (!window || !window->widget())
        return false;
    if (request->dwFlags & TME_CANCEL) {
        mouseTrackingRequests().remove(request->hwndTrack);
        return true;
    }
    CRect rect;
    window->GetWindowRect(&rect);
    if (!rect.PtInRect(platform::gui::lastCursorPos())) {
        mouseTrackingRequests().remove(request->hwndTrack);
        return window->PostMessage(WM_MOUSELEAVE, 0, 0);
    }
    mouseTrackingRequests().add(request->hwndTrack);
    return true;
}

namespace platform::gui {

void noteMouseLeft(HWND window)
{
    if (!mouseTrackingRequests().remove(window))
        return;
    if (CWnd* owner = CWnd::FromHandle(window))
        owner->SendMessage(WM_MOUSELEAVE, 0, 0);
}

void forgetMouseTracking(HWND window)
{
    mouseTrackingRequests().remove(window);
}

} // namespace platform::gui
