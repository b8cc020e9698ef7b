#pragma once

#include "platform/ComBase.h"
#include "platform/Message.h"
#include "platform/gui/GdiTypes.h"

#include <cstdint>

// The vocabulary of the visual-styles (theme) module's functions, which the
// controls load at run time. The structures that only pass through by
// pointer stay incomplete here.

struct HTHEME__;
using HTHEME = HTHEME__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HRGN__;
using HRGN = HRGN__*;
struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;
struct LOGFONTW;
struct TEXTMETRICW;
struct MARGINS;
struct INTLIST;

// Theme colour properties.
inline constexpr int TMT_BORDERCOLOR = 3801;
inline constexpr int TMT_FILLCOLOR = 3802;

// The functions by their signatures.
using CloseThemeDataFn = HRESULT(HTHEME);
using DrawThemeBackgroundFn = HRESULT(HTHEME, HDC, int, int, const RECT*, const RECT*);
using DrawThemeEdgeFn = HRESULT(HTHEME, HDC, int, int, const RECT*, UINT, UINT, RECT*);
using DrawThemeIconFn = HRESULT(HTHEME, HDC, int, int, const RECT*, HIMAGELIST, int);
using DrawThemeParentBackgroundFn = HRESULT(HWND, HDC, const RECT*);
using DrawThemeTextFn = HRESULT(HTHEME, HDC, int, int, const wchar_t*, int, DWORD, DWORD, const RECT*);
using EnableThemeDialogTextureFn = HRESULT(HWND, DWORD);
using EnableThemingFn = HRESULT(BOOL);
using GetCurrentThemeNameFn = HRESULT(wchar_t*, int, wchar_t*, int, wchar_t*, int);
using GetThemeAppPropertiesFn = DWORD();
using GetThemeBackgroundContentRectFn = HRESULT(HTHEME, HDC, int, int, const RECT*, RECT*);
using GetThemeBackgroundExtentFn = HRESULT(HTHEME, HDC, int, int, const RECT*, RECT*);
using GetThemeBackgroundRegionFn = HRESULT(HTHEME, HDC, int, int, const RECT*, HRGN*);
using GetThemeBoolFn = HRESULT(HTHEME, int, int, int, BOOL*);
using GetThemeColorFn = HRESULT(HTHEME, int, int, int, COLORREF*);
using GetThemeDocumentationPropertyFn = HRESULT(const wchar_t*, const wchar_t*, wchar_t*, int);
using GetThemeEnumValueFn = HRESULT(HTHEME, int, int, int, int*);
using GetThemeFilenameFn = HRESULT(HTHEME, int, int, int, wchar_t*, int);
using GetThemeFontFn = HRESULT(HTHEME, HDC, int, int, int, LOGFONTW*);
using GetThemeIntFn = HRESULT(HTHEME, int, int, int, int*);
using GetThemeIntListFn = HRESULT(HTHEME, int, int, int, INTLIST*);
using GetThemeMarginsFn = HRESULT(HTHEME, HDC, int, int, int, RECT*, MARGINS*);
using GetThemeMetricFn = HRESULT(HTHEME, HDC, int, int, int, int*);
using GetThemePartSizeFn = HRESULT(HTHEME, HDC, int, int, RECT*, int, SIZE*);
using GetThemePositionFn = HRESULT(HTHEME, int, int, int, POINT*);
using GetThemePropertyOriginFn = HRESULT(HTHEME, int, int, int, int*);
using GetThemeRectFn = HRESULT(HTHEME, int, int, int, RECT*);
using GetThemeStringFn = HRESULT(HTHEME, int, int, int, wchar_t*, int);
using GetThemeSysBoolFn = BOOL(HTHEME, int);
using GetThemeSysColorFn = COLORREF(HTHEME, int);
using GetThemeSysColorBrushFn = HBRUSH(HTHEME, int);
using GetThemeSysFontFn = HRESULT(HTHEME, int, LOGFONTW*);
using GetThemeSysIntFn = HRESULT(HTHEME, int, int*);
using GetThemeSysSizeFn = int(HTHEME, int);
using GetThemeSysStringFn = HRESULT(HTHEME, int, wchar_t*, int);
using GetThemeTextExtentFn = HRESULT(HTHEME, HDC, int, int, const wchar_t*, int, DWORD, const RECT*, RECT*);
using GetThemeTextMetricsFn = HRESULT(HTHEME, HDC, int, int, TEXTMETRICW*);
using GetWindowThemeFn = HTHEME(HWND);
using HitTestThemeBackgroundFn = HRESULT(HTHEME, HDC, int, int, DWORD, const RECT*, HRGN, POINT, WORD*);
using IsAppThemedFn = BOOL();
using IsThemeActiveFn = BOOL();
using IsThemeBackgroundPartiallyTransparentFn = BOOL(HTHEME, int, int);
using IsThemeDialogTextureEnabledFn = BOOL(HWND);
using IsThemePartDefinedFn = BOOL(HTHEME, int, int);
using OpenThemeDataFn = HTHEME(HWND, const wchar_t*);
using SetThemeAppPropertiesFn = void(DWORD);
using SetWindowThemeFn = HRESULT(HWND, const wchar_t*, const wchar_t*);
