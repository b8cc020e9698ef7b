#include "commonui/utilsOrvena.h"

#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"

namespace {

CWnd* screenMainWindow()
{
    CWnd* window = AfxGetMainWnd();
    return window && window->GetSafeHwnd() ? window : nullptr;
}

void placeForConsole(int& x, CSize screen, CSize size)
{
    if (!utilsOrvena::IsLayoutLeft())
        x += screen.cx - size.cx;
}

bool consoleBesideImage()
{
    const EConsoleType type = utilsOrvena::GetConsoleType();
    return type == eConsoleStelvo || type == eConsoleTellun;
}

} // namespace

CRect utilsOrvena::CalculateDialogRect()
{
    if (AppExiting)
        return {};
    const CSize screen = GetMainScreenSize();
    CRect reference(0, 0, screen.cx, screen.cy);
    if (CWnd* window = screenMainWindow())
        window->GetWindowRect(&reference);
    const int left = reference.left + (reference.Width() - screen.cx) / 2;
    const int top = reference.top + (reference.Height() - screen.cy) / 2;
    return {left, top, left + screen.cx, top + (GetConsoleType() == eConsoleStelvo ? 600 : screen.cy)};
}

CPoint utilsOrvena::CalculateSystemOrigin(CSize size)
{
    if (AppExiting)
        return {};
    CSize screen = GetMainScreenSize();
    // The host always has its main window; without one the screen stands in.
    CRect client(0, 0, screen.cx, screen.cy);
    if (CWnd* window = screenMainWindow())
        window->GetClientRect(&client);
    int x = (client.Width() - screen.cx) / 2;
    int y = (client.Height() - screen.cy) / 2;
    if (size.cx < 0 || size.cy < 0)
        size = GetImagingSize();
    if (isQuessaBuild()) {
        if (x < 0 && y < 0)
            x = y = 0;
        if (consoleBesideImage()) {
            placeForConsole(x, screen, size);
        } else if (size.cx < screen.cx && size.cy < screen.cy) {
            x += (screen.cx - size.cx) / 2;
            y += (screen.cy - size.cy) / 2 - 130;
        }
        return {x, y};
    }
    screen = CSize(std::min(screen.cx, client.Width()), std::min(screen.cy, client.Height()));
    if (consoleBesideImage()) {
        placeForConsole(x, screen, size);
    } else if (size.cx < screen.cx) {
        x += screen.cx - size.cx;
        y += (screen.cy - size.cy) / 2;
    }
    return {x, y};
}
