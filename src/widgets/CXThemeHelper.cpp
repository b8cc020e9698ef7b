/*
 * Binds the visual-styles functions at run time and forwards calls to them. Constructing a helper
 * raises a shared count and loads the module if needed; destroying the last one frees it and
 * empties the function table. The wrappers test the loaded flag before they touch the table, so
 * they can be called whether or not loading worked.
 */
#include "widgets/CXThemeHelper.h"

#include <cwchar>

namespace {

struct XThemeFunctions {
    CloseThemeDataFn* closeThemeData = nullptr;
    DrawThemeBackgroundFn* drawThemeBackground = nullptr;
    DrawThemeTextFn* drawThemeText = nullptr;
    GetThemeBackgroundContentRectFn* getThemeBackgroundContentRect = nullptr;
    GetThemeColorFn* getThemeColor = nullptr;
    IsAppThemedFn* isAppThemed = nullptr;
    IsThemeActiveFn* isThemeActive = nullptr;
    OpenThemeDataFn* openThemeData = nullptr;
};

HMODULE g_xThemeModule = nullptr;
bool g_xThemeLoaded = false;
int g_xThemeObjects = 0;
XThemeFunctions g_xTheme;

// Fn is deduced from the table field passed in, so the untyped address is cast to that field's own
// signature. The module must be loaded already.
template <typename Fn>
bool lookUpThemeFunction(const char* name, Fn*& function)
{
    function = reinterpret_cast<Fn*>(GetProcAddress(g_xThemeModule, name));
    return function != nullptr;
}

// An HRESULT signals failure by its sign bit, so S_FALSE (1) counts as success and E_FAIL
// (0x80004005) is negative.
bool themeSucceeded(HRESULT result)
{
    return result >= 0;
}

} // namespace

CXThemeHelper::CXThemeHelper()
{
    ++g_xThemeObjects;
    // After a failed load the flag is still false, so the next helper constructed tries again.
    if (!g_xThemeLoaded)
        load();
}

CXThemeHelper::~CXThemeHelper()
{
    if (g_xThemeObjects > 0)
        --g_xThemeObjects;
    if (g_xThemeObjects == 0)
        unload();
}

void CXThemeHelper::load()
{
    g_xThemeModule = LoadLibraryW(L"UXTHEME.DLL");
    if (!g_xThemeModule)
        return;
    XThemeFunctions& f = g_xTheme;
    // Every lookup runs, so a missing one leaves no stale pointer behind.
    bool all = lookUpThemeFunction("CloseThemeData", f.closeThemeData);
    all = lookUpThemeFunction("DrawThemeBackground", f.drawThemeBackground) && all;
    all = lookUpThemeFunction("DrawThemeText", f.drawThemeText) && all;
    all = lookUpThemeFunction("GetThemeBackgroundContentRect", f.getThemeBackgroundContentRect) && all;
    all = lookUpThemeFunction("GetThemeColor", f.getThemeColor) && all;
    all = lookUpThemeFunction("IsAppThemed", f.isAppThemed) && all;
    all = lookUpThemeFunction("IsThemeActive", f.isThemeActive) && all;
    all = lookUpThemeFunction("OpenThemeData", f.openThemeData) && all;
    if (all) {
        // Set only once all pointers are filled; the wrappers rely on this flag alone and do not
        // test single pointers.
        g_xThemeLoaded = true;
        return;
    }
    // A partial set is given up as a whole: the module is freed and the pointers already found are
    // cleared.
    unload();
}

void CXThemeHelper::unload()
{
    if (g_xThemeModule)
        FreeLibrary(g_xThemeModule);
    g_xThemeModule = nullptr;
    g_xThemeLoaded = false;
    // The pointers lead into the module just freed, so they must not outlive it.
    g_xTheme = XThemeFunctions{};
}

HTHEME CXThemeHelper::OpenThemeData(HWND window, const wchar_t* classList)
{
    return g_xThemeLoaded ? g_xTheme.openThemeData(window, classList) : nullptr;
}

BOOL CXThemeHelper::CloseThemeData(HTHEME theme)
{
    // A null theme handle, as OpenThemeData returns without the module, gives false here and in
    // the drawing wrappers.
    return g_xThemeLoaded && theme && themeSucceeded(g_xTheme.closeThemeData(theme));
}

BOOL CXThemeHelper::DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                        const RECT* clip)
{
    return g_xThemeLoaded && theme && themeSucceeded(g_xTheme.drawThemeBackground(theme, dc, part, state, rect, clip));
}

BOOL CXThemeHelper::DrawThemeText(HTHEME theme, HDC dc, int part, int state, const wchar_t* text, DWORD flags,
                                  DWORD flags2, const RECT* rect)
{
    if (!g_xThemeLoaded || !theme || !text)
        return false;
    // The theme function takes a character count, which leaves out the terminating null.
    const int length = static_cast<int>(std::wcslen(text));
    return themeSucceeded(g_xTheme.drawThemeText(theme, dc, part, state, text, length, flags, flags2, rect));
}

BOOL CXThemeHelper::GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state, const RECT* bounds,
                                                  RECT* content)
{
    return g_xThemeLoaded && theme &&
           themeSucceeded(g_xTheme.getThemeBackgroundContentRect(theme, dc, part, state, bounds, content));
}

BOOL CXThemeHelper::GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color)
{
    return g_xThemeLoaded && theme && themeSucceeded(g_xTheme.getThemeColor(theme, part, state, property, color));
}

BOOL CXThemeHelper::IsAppThemed()
{
    return g_xThemeLoaded && g_xTheme.isAppThemed();
}

BOOL CXThemeHelper::IsThemeActive()
{
    return g_xThemeLoaded && g_xTheme.isThemeActive();
}
