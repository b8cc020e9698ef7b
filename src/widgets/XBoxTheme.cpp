#include "widgets/XBoxTheme.h"

#include "platform/gui/CWnd.h"
#include "widgets/CXThemeHelper.h"

namespace {

HTHEME g_xBoxThemeHandle = nullptr;

} // namespace

namespace xbox_theme {

HTHEME handleFor(CXThemeHelper& helper, CWnd* owner)
{
    if (!g_xBoxThemeHandle && owner)
        g_xBoxThemeHandle = helper.OpenThemeData(owner->GetSafeHwnd(), L"BUTTON");
    return g_xBoxThemeHandle;
}

void close(CXThemeHelper& helper)
{
    helper.CloseThemeData(g_xBoxThemeHandle);
    g_xBoxThemeHandle = nullptr;
}

} // namespace xbox_theme
