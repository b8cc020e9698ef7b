#pragma once

#include "platform/DynamicModules.h"
#include "platform/gui/ThemeApi.h"

// The visual-styles functions that the list's in-cell controls and its header
// draw with, loaded at run time: the module is loaded with the first helper
// object and freed with the last. A module that lacks any of the eight
// functions counts as missing. Without the module every wrapper answers
// false or a null handle, and the controls draw flat.
//
// The state is shared by all helper objects and not locked: they are made
// and destroyed with the library's static objects and used from the GUI
// thread.
class CXThemeHelper {
public:
    CXThemeHelper();
    virtual ~CXThemeHelper();
    CXThemeHelper(const CXThemeHelper&) = delete;
    CXThemeHelper& operator=(const CXThemeHelper&) = delete;

    HTHEME OpenThemeData(HWND window, const wchar_t* classList);
    BOOL CloseThemeData(HTHEME theme);
    // The drawing and query wrappers: true when the module's answer is a
    // success code.
    BOOL DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
    // The whole null-terminated text is drawn.
    BOOL DrawThemeText(HTHEME theme, HDC dc, int part, int state, const wchar_t* text, DWORD flags, DWORD flags2,
                       const RECT* rect);
    BOOL GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state, const RECT* bounds, RECT* content);
    BOOL GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color);
    BOOL IsAppThemed();
    BOOL IsThemeActive();

private:
    static void load();
    static void unload();
};
