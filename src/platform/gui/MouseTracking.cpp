#include "platform/gui/MouseTracking.h"

#include "platform/CRect.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"

#include <set>

namespace {

std::set<HWND>& mouseTrackingRequests()
{
    static std::set<HWND> requests;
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
        mouseTrackingRequests().erase(request->hwndTrack);
        return true;
    }
    CRect rect;
    window->GetWindowRect(&rect);
    if (!rect.PtInRect(platform::gui::lastCursorPos())) {
        mouseTrackingRequests().erase(request->hwndTrack);
        return window->PostMessage(WM_MOUSELEAVE, 0, 0);
    }
    mouseTrackingRequests().insert(request->hwndTrack);
    return true;
}

namespace platform::gui {

void noteMouseLeft(HWND window)
{
    if (mouseTrackingRequests().erase(window) == 0)
        return;
    if (CWnd* owner = CWnd::FromHandle(window))
        owner->SendMessage(WM_MOUSELEAVE, 0, 0);
}

void forgetMouseTracking(HWND window)
{
    mouseTrackingRequests().erase(window);
}

} // namespace platform::gui
