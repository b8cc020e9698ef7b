#include "platform/gui/TopLevelWindows.h"

#include "platform/gui/CWnd.h"

#include <QApplication>
#include <QWidget>

std::vector<CWnd*> TopLevelWindows()
{
    std::vector<CWnd*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        CWnd* window = CWnd::FromWidget(widget);
        if (window && window->GetSafeHwnd() && !window->GetParent())
            windows.push_back(window);
    }
    return windows;
}

int SendToTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam)
{
    int sent = 0;
    // A handler may destroy windows: each is looked up again before it is sent to.
    std::vector<HWND> handles;
    for (CWnd* window : TopLevelWindows())
        handles.push_back(window->GetSafeHwnd());
    for (HWND handle : handles)
        if (CWnd* window = CWnd::FromHandle(handle)) {
            window->SendMessage(message, wParam, lParam);
            ++sent;
        }
    return sent;
}

namespace {

bool layerWindowShownAt(const CWnd* window, const POINT& screen)
{
    if (!window->GetSafeHwnd() || !window->IsWindowVisible())
        return false;
    RECT rect{};
    window->GetWindowRect(&rect);
    return screen.x >= rect.left && screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom;
}

CWnd* layerDeepestAt(CWnd* window, const POINT& screen)
{
    for (CWnd* child : window->GetChildren())
        if (layerWindowShownAt(child, screen))
            return layerDeepestAt(child, screen);
    return window;
}

} // namespace

CWnd* WindowFromPoint(POINT screen)
{
    for (CWnd* window : TopLevelWindows())
        if (layerWindowShownAt(window, screen))
            return layerDeepestAt(window, screen);
    return nullptr;
}
