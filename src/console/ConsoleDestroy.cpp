#include "console/ConsoleDestroy.h"

#include "platform/gui/CWnd.h"

void ConsoleDestroy::operator()(CWnd* window) const
{
    if (!window)
        return;
    if (window->GetSafeHwnd())
        window->DestroyWindow();
    delete window;
}
