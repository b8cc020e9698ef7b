#pragma once

#include "platform/DynamicModules.h"
#include "platform/gui/ThemeApi.h"

#include <array>
#include <atomic>

// The visual-styles functions without a link to their module: the owner-drawn
// controls (the advanced combo box, its drop-down window) draw through them
// where the module and its functions can be had, and fall back to flat
// drawing where they cannot. Each member forwards to the module's function
// of the same name; one the module lacks answers its fallback: 0 or null for
// the queries of properties and handles, white for GetThemeSysColor, nothing
// for SetThemeAppProperties and E_FAIL for the rest.
class CUxThemeWrapper {
public:
    // Loads "UxTheme.dll"; without it every call answers its fallback.
    CUxThemeWrapper();
    ~CUxThemeWrapper();
    CUxThemeWrapper(const CUxThemeWrapper&) = delete;
    CUxThemeWrapper& operator=(const CUxThemeWrapper&) = delete;

    // The library's own wrapper, loaded with the library and freed with it.
    static CUxThemeWrapper& Instance();

    HRESULT CloseThemeData(HTHEME theme);
    HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
    HRESULT DrawThemeEdge(HTHEME theme, HDC dc, int part, int state, const RECT* rect, UINT edge, UINT flags,
                          RECT* content);
    HRESULT DrawThemeIcon(HTHEME theme, HDC dc, int part, int state, const RECT* rect, HIMAGELIST images, int image);
    HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect);
    HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, const wchar_t* text, int length, DWORD flags,
                          DWORD flags2, const RECT* rect);
    HRESULT EnableThemeDialogTexture(HWND window, DWORD flags);
    HRESULT EnableTheming(BOOL enable);
    HRESULT GetCurrentThemeName(wchar_t* fileName, int fileNameLength, wchar_t* colorName, int colorNameLength,
                                wchar_t* sizeName, int sizeNameLength);
    DWORD GetThemeAppProperties();
    HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state, const RECT* bounds,
                                          RECT* content);
    HRESULT GetThemeBackgroundExtent(HTHEME theme, HDC dc, int part, int state, const RECT* content, RECT* extent);
    HRESULT GetThemeBackgroundRegion(HTHEME theme, HDC dc, int part, int state, const RECT* rect, HRGN* region);
    HRESULT GetThemeBool(HTHEME theme, int part, int state, int property, BOOL* value);
    HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color);
    HRESULT GetThemeDocumentationProperty(const wchar_t* themeName, const wchar_t* propertyName, wchar_t* value,
                                          int valueLength);
    HRESULT GetThemeEnumValue(HTHEME theme, int part, int state, int property, int* value);
    HRESULT GetThemeFilename(HTHEME theme, int part, int state, int property, wchar_t* fileName, int length);
    HRESULT GetThemeFont(HTHEME theme, HDC dc, int part, int state, int property, LOGFONTW* font);
    HRESULT GetThemeInt(HTHEME theme, int part, int state, int property, int* value);
    HRESULT GetThemeIntList(HTHEME theme, int part, int state, int property, INTLIST* list);
    HRESULT GetThemeMargins(HTHEME theme, HDC dc, int part, int state, int property, RECT* rect, MARGINS* margins);
    HRESULT GetThemeMetric(HTHEME theme, HDC dc, int part, int state, int property, int* value);
    HRESULT GetThemePartSize(HTHEME theme, HDC dc, int part, int state, RECT* rect, int sizeKind, SIZE* size);
    HRESULT GetThemePosition(HTHEME theme, int part, int state, int property, POINT* point);
    HRESULT GetThemePropertyOrigin(HTHEME theme, int part, int state, int property, int* origin);
    HRESULT GetThemeRect(HTHEME theme, int part, int state, int property, RECT* rect);
    HRESULT GetThemeString(HTHEME theme, int part, int state, int property, wchar_t* buffer, int length);
    BOOL GetThemeSysBool(HTHEME theme, int boolId);
    COLORREF GetThemeSysColor(HTHEME theme, int colorId);
    HBRUSH GetThemeSysColorBrush(HTHEME theme, int colorId);
    HRESULT GetThemeSysFont(HTHEME theme, int fontId, LOGFONTW* font);
    HRESULT GetThemeSysInt(HTHEME theme, int intId, int* value);
    int GetThemeSysSize(HTHEME theme, int sizeId);
    HRESULT GetThemeSysString(HTHEME theme, int stringId, wchar_t* buffer, int length);
    HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, const wchar_t* text, int length,
                               DWORD flags, const RECT* bounds, RECT* extent);
    HRESULT GetThemeTextMetrics(HTHEME theme, HDC dc, int part, int state, TEXTMETRICW* metrics);
    HTHEME GetWindowTheme(HWND window);
    HRESULT HitTestThemeBackground(HTHEME theme, HDC dc, int part, int state, DWORD options, const RECT* rect,
                                   HRGN region, POINT point, WORD* hitCode);
    BOOL IsAppThemed();
    BOOL IsThemeActive();
    BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state);
    BOOL IsThemeDialogTextureEnabled(HWND window);
    BOOL IsThemePartDefined(HTHEME theme, int part, int state);
    HTHEME OpenThemeData(HWND window, const wchar_t* classList);
    void SetThemeAppProperties(DWORD flags);
    HRESULT SetWindowTheme(HWND window, const wchar_t* subAppName, const wchar_t* subIdList);

    // 1 when the current visual style uses one of the known colour schemes
    // ("NormalColor", "HomeStead", "Metallic", in any letter case) with
    // common controls 6.0, the module loaded and the application themed;
    // else 0. The first answer is kept for the rest of the run.
    int GetThemeColorScheme();

    static constexpr int kFunctionCount = 47;

private:
    template <typename Fn>
    Fn* function(const char* name, Fn* fallback);
    int findColorScheme();

    HMODULE m_module = nullptr;
    // Null until first use, then the module's function or the fallback.
    std::array<std::atomic<FARPROC>, kFunctionCount> m_functions{};
    std::atomic<int> m_colorScheme{-1};
};
