// A stand-in for the visual-styles module: every function answers from its
// arguments, so a test can tell a forwarded call from a fallback. Built a
// second time without GetThemeColor.
#include "platform/gui/CDC.h"
#include "platform/gui/ThemeApi.h"
#include "FakeThemeColors.h"

#include <cwchar>

namespace {

wchar_t g_colorName[64] = L"NormalColor";
BOOL g_appThemed = 1;

HRESULT fromPart(int part, int state)
{
    return part * 10 + state;
}

} // namespace

extern "C" {

void fakeThemeSetColorName(const wchar_t* name)
{
    std::wcsncpy(g_colorName, name, 63);
    g_colorName[63] = L'\0';
}

void fakeThemeSetAppThemed(BOOL themed)
{
    g_appThemed = themed;
}

HRESULT CloseThemeData(HTHEME theme)
{
    return theme ? 1 : E_FAIL;
}

HRESULT DrawThemeBackground(HTHEME, HDC dc, int part, int state, const RECT* rect, const RECT*)
{
    if (!rect)
        return E_FAIL;
    // Into a real context it paints the part and state as a colour, so
    // that a test can tell them apart by pixels.
    if (CDC* target = CDC::FromHandle(dc))
        target->FillSolidRect(CRect(*rect), fakeThemePartColor(part, state));
    return fromPart(part, state);
}

HRESULT DrawThemeEdge(HTHEME, HDC, int part, int state, const RECT*, UINT edge, UINT, RECT*)
{
    return fromPart(part, state) + static_cast<HRESULT>(edge);
}

HRESULT DrawThemeIcon(HTHEME, HDC, int part, int state, const RECT*, HIMAGELIST, int image)
{
    return fromPart(part, state) + image;
}

HRESULT DrawThemeParentBackground(HWND, HDC, const RECT*)
{
    return 2;
}

HRESULT DrawThemeText(HTHEME, HDC, int, int, const wchar_t* text, int length, DWORD, DWORD, const RECT*)
{
    return text && length == static_cast<int>(std::wcslen(text)) ? length : E_FAIL;
}

HRESULT EnableThemeDialogTexture(HWND, DWORD flags)
{
    return static_cast<HRESULT>(flags);
}

HRESULT EnableTheming(BOOL enable)
{
    return enable ? 1 : 0;
}

HRESULT GetCurrentThemeName(wchar_t* fileName, int fileNameLength, wchar_t* colorName, int colorNameLength,
                            wchar_t*, int)
{
    if (!fileName || !colorName || fileNameLength < 16 || colorNameLength < 64)
        return E_FAIL;
    std::wcscpy(fileName, L"Luna.msstyles");
    std::wcscpy(colorName, g_colorName);
    return 0;
}

DWORD GetThemeAppProperties()
{
    return 7;
}

HRESULT GetThemeBackgroundContentRect(HTHEME, HDC, int part, int state, const RECT* bounds, RECT* content)
{
    if (!bounds || !content)
        return E_FAIL;
    *content = RECT{bounds->left + 1, bounds->top + 1, bounds->right - 1, bounds->bottom - 1};
    return fromPart(part, state);
}

HRESULT GetThemeBackgroundExtent(HTHEME, HDC, int part, int state, const RECT*, RECT*)
{
    return fromPart(part, state);
}

HRESULT GetThemeBackgroundRegion(HTHEME, HDC, int part, int state, const RECT*, HRGN*)
{
    return fromPart(part, state);
}

HRESULT GetThemeBool(HTHEME, int, int, int property, BOOL* value)
{
    *value = property;
    return 0;
}

#ifndef KVZ_FAKE_THEME_WITHOUT_COLOR
HRESULT GetThemeColor(HTHEME, int part, int state, int property, COLORREF* color)
{
    *color = fakeThemePropertyColor(part, state, property);
    return 0;
}
#endif

HRESULT GetThemeDocumentationProperty(const wchar_t*, const wchar_t*, wchar_t*, int length)
{
    return length;
}

HRESULT GetThemeEnumValue(HTHEME, int, int, int property, int* value)
{
    *value = property;
    return 0;
}

HRESULT GetThemeFilename(HTHEME, int, int, int, wchar_t*, int length)
{
    return length;
}

HRESULT GetThemeFont(HTHEME, HDC, int part, int state, int, LOGFONTW*)
{
    return fromPart(part, state);
}

HRESULT GetThemeInt(HTHEME, int part, int state, int property, int* value)
{
    *value = fromPart(part, state) * 10000 + property;
    return 3;
}

HRESULT GetThemeIntList(HTHEME, int part, int state, int, INTLIST*)
{
    return fromPart(part, state);
}

HRESULT GetThemeMargins(HTHEME, HDC, int part, int state, int, RECT*, MARGINS*)
{
    return fromPart(part, state);
}

HRESULT GetThemeMetric(HTHEME, HDC, int, int, int property, int* value)
{
    *value = property;
    return 0;
}

HRESULT GetThemePartSize(HTHEME, HDC, int, int, RECT*, int kind, SIZE* size)
{
    *size = SIZE{kind, kind + 1};
    return 0;
}

HRESULT GetThemePosition(HTHEME, int, int, int property, POINT* point)
{
    *point = POINT{property, -property};
    return 0;
}

HRESULT GetThemePropertyOrigin(HTHEME, int, int, int property, int* origin)
{
    *origin = property;
    return 0;
}

HRESULT GetThemeRect(HTHEME, int, int, int property, RECT* rect)
{
    *rect = RECT{property, property, property + 1, property + 1};
    return 0;
}

HRESULT GetThemeString(HTHEME, int, int, int, wchar_t*, int length)
{
    return length;
}

BOOL GetThemeSysBool(HTHEME, int boolId)
{
    return boolId;
}

COLORREF GetThemeSysColor(HTHEME, int colorId)
{
    return static_cast<COLORREF>(colorId * 2);
}

HBRUSH GetThemeSysColorBrush(HTHEME, int)
{
    return nullptr;
}

HRESULT GetThemeSysFont(HTHEME, int fontId, LOGFONTW*)
{
    return fontId;
}

HRESULT GetThemeSysInt(HTHEME, int intId, int* value)
{
    *value = intId;
    return 0;
}

int GetThemeSysSize(HTHEME, int sizeId)
{
    return sizeId + 1;
}

HRESULT GetThemeSysString(HTHEME, int stringId, wchar_t*, int)
{
    return stringId;
}

HRESULT GetThemeTextExtent(HTHEME, HDC, int, int, const wchar_t*, int length, DWORD, const RECT*, RECT*)
{
    return length;
}

HRESULT GetThemeTextMetrics(HTHEME, HDC, int part, int state, TEXTMETRICW*)
{
    return fromPart(part, state);
}

HTHEME GetWindowTheme(HWND window)
{
    return reinterpret_cast<HTHEME>(window);
}

HRESULT HitTestThemeBackground(HTHEME, HDC, int, int, DWORD, const RECT*, HRGN, POINT point, WORD* code)
{
    *code = static_cast<WORD>(point.x + point.y);
    return 0;
}

BOOL IsAppThemed()
{
    return g_appThemed;
}

BOOL IsThemeActive()
{
    return 1;
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME, int part, int)
{
    return part;
}

BOOL IsThemeDialogTextureEnabled(HWND window)
{
    return window ? 1 : 0;
}

BOOL IsThemePartDefined(HTHEME, int, int state)
{
    return state;
}

HTHEME OpenThemeData(HWND, const wchar_t* classList)
{
    return classList ? reinterpret_cast<HTHEME>(static_cast<std::uintptr_t>(0x1000 + std::wcslen(classList)))
                     : nullptr;
}

void SetThemeAppProperties(DWORD)
{
}

HRESULT SetWindowTheme(HWND, const wchar_t* subAppName, const wchar_t*)
{
    return subAppName ? static_cast<HRESULT>(std::wcslen(subAppName)) : 0;
}

} // extern "C"
