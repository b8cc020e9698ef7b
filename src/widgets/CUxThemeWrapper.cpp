#include "widgets/CUxThemeWrapper.h"

#include <cstring>
#include <iterator>
#include <string>
#include <cwctype>
#include <string_view>

namespace {

constexpr std::string_view kThemeFunctionNames[] = {
    "CloseThemeData", "DrawThemeBackground", "DrawThemeEdge", "DrawThemeIcon", "DrawThemeParentBackground",
    "DrawThemeText", "EnableThemeDialogTexture", "EnableTheming", "GetCurrentThemeName", "GetThemeAppProperties",
    "GetThemeBackgroundContentRect", "GetThemeBackgroundExtent", "GetThemeBackgroundRegion", "GetThemeBool",
    "GetThemeColor", "GetThemeDocumentationProperty", "GetThemeEnumValue", "GetThemeFilename", "GetThemeFont",
    "GetThemeInt", "GetThemeIntList", "GetThemeMargins", "GetThemeMetric", "GetThemePartSize", "GetThemePosition",
    "GetThemePropertyOrigin", "GetThemeRect", "GetThemeString", "GetThemeSysBool", "GetThemeSysColor",
    "GetThemeSysColorBrush", "GetThemeSysFont", "GetThemeSysInt", "GetThemeSysSize", "GetThemeSysString",
    "GetThemeTextExtent", "GetThemeTextMetrics", "GetWindowTheme", "HitTestThemeBackground", "IsAppThemed",
    "IsThemeActive", "IsThemeBackgroundPartiallyTransparent", "IsThemeDialogTextureEnabled", "IsThemePartDefined",
    "OpenThemeData", "SetThemeAppProperties", "SetWindowTheme"};
static_assert(std::size(kThemeFunctionNames) == CUxThemeWrapper::kFunctionCount);

int themeFunctionSlot(std::string_view name)
{
    for (int i = 0; i < CUxThemeWrapper::kFunctionCount; ++i)
        if (kThemeFunctionNames[i] == name)
            return i;
    return -1;
}

// What a function the module lacks answers: the same arguments, a fixed result.
template <typename Fn>
struct ThemeFallback;
template <typename R, typename... A>
struct ThemeFallback<R(A...)> {
    template <auto Value>
    static R answer(A...)
    {
        return static_cast<R>(Value);
    }
};
template <typename... A>
struct ThemeFallback<void(A...)> {
    template <auto>
    static void answer(A...)
    {
    }
};

constexpr COLORREF kThemeWhite = 0xFFFFFF;
constexpr int kThemeNameLength = 255;

bool isKnownColorScheme(const wchar_t* name)
{
    std::wstring folded(name);
    for (wchar_t& c : folded)
        c = static_cast<wchar_t>(std::towlower(c));
    return folded == L"normalcolor" || folded == L"homestead" || folded == L"metallic";
}

CUxThemeWrapper g_uxTheme;

} // namespace

#define KVZ_THEME_CALL(name, value, ...)                                                                              \
    return function<name##Fn>(#name, &ThemeFallback<name##Fn>::template answer<value>)(__VA_ARGS__)

CUxThemeWrapper::CUxThemeWrapper() : m_module(LoadLibraryW(L"UxTheme.dll"))
{
}

CUxThemeWrapper::~CUxThemeWrapper()
{
    if (m_module)
        FreeLibrary(m_module);
    m_module = nullptr;
}

CUxThemeWrapper& CUxThemeWrapper::Instance()
{
    return g_uxTheme;
}

template <typename Fn>
Fn* CUxThemeWrapper::function(const char* name, Fn* fallback)
{
    std::atomic<FARPROC>& slot = m_functions[themeFunctionSlot(name)];
    FARPROC found = slot.load();
    if (!found) {
        // Two threads resolving at once store the same pointer.
        found = m_module ? GetProcAddress(m_module, name) : nullptr;
        if (!found)
            found = reinterpret_cast<FARPROC>(fallback);
        slot.store(found);
    }
    return reinterpret_cast<Fn*>(found);
}

HRESULT CUxThemeWrapper::CloseThemeData(HTHEME theme)
{
    KVZ_THEME_CALL(CloseThemeData, E_FAIL, theme);
}

HRESULT CUxThemeWrapper::DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                             const RECT* clip)
{
    KVZ_THEME_CALL(DrawThemeBackground, E_FAIL, theme, dc, part, state, rect, clip);
}

HRESULT CUxThemeWrapper::DrawThemeEdge(HTHEME theme, HDC dc, int part, int state, const RECT* rect, UINT edge,
                                       UINT flags, RECT* content)
{
    KVZ_THEME_CALL(DrawThemeEdge, E_FAIL, theme, dc, part, state, rect, edge, flags, content);
}

HRESULT CUxThemeWrapper::DrawThemeIcon(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                       HIMAGELIST images, int image)
{
    KVZ_THEME_CALL(DrawThemeIcon, E_FAIL, theme, dc, part, state, rect, images, image);
}

HRESULT CUxThemeWrapper::DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect)
{
    KVZ_THEME_CALL(DrawThemeParentBackground, E_FAIL, window, dc, rect);
}

HRESULT CUxThemeWrapper::DrawThemeText(HTHEME theme, HDC dc, int part, int state, const wchar_t* text, int length,
                                       DWORD flags, DWORD flags2, const RECT* rect)
{
    KVZ_THEME_CALL(DrawThemeText, E_FAIL, theme, dc, part, state, text, length, flags, flags2, rect);
}

HRESULT CUxThemeWrapper::EnableThemeDialogTexture(HWND window, DWORD flags)
{
    KVZ_THEME_CALL(EnableThemeDialogTexture, E_FAIL, window, flags);
}

HRESULT CUxThemeWrapper::EnableTheming(BOOL enable)
{
    KVZ_THEME_CALL(EnableTheming, E_FAIL, enable);
}

HRESULT CUxThemeWrapper::GetCurrentThemeName(wchar_t* fileName, int fileNameLength, wchar_t* colorName,
                                             int colorNameLength, wchar_t* sizeName, int sizeNameLength)
{
    KVZ_THEME_CALL(GetCurrentThemeName, E_FAIL, fileName, fileNameLength, colorName, colorNameLength, sizeName,
                   sizeNameLength);
}

DWORD CUxThemeWrapper::GetThemeAppProperties()
{
    KVZ_THEME_CALL(GetThemeAppProperties, 0);
}

HRESULT CUxThemeWrapper::GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state,
                                                       const RECT* bounds, RECT* content)
{
    KVZ_THEME_CALL(GetThemeBackgroundContentRect, E_FAIL, theme, dc, part, state, bounds, content);
}

HRESULT CUxThemeWrapper::GetThemeBackgroundExtent(HTHEME theme, HDC dc, int part, int state, const RECT* content,
                                                  RECT* extent)
{
    KVZ_THEME_CALL(GetThemeBackgroundExtent, E_FAIL, theme, dc, part, state, content, extent);
}

HRESULT CUxThemeWrapper::GetThemeBackgroundRegion(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                                  HRGN* region)
{
    KVZ_THEME_CALL(GetThemeBackgroundRegion, E_FAIL, theme, dc, part, state, rect, region);
}

HRESULT CUxThemeWrapper::GetThemeBool(HTHEME theme, int part, int state, int property, BOOL* value)
{
    KVZ_THEME_CALL(GetThemeBool, E_FAIL, theme, part, state, property, value);
}

HRESULT CUxThemeWrapper::GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color)
{
    KVZ_THEME_CALL(GetThemeColor, E_FAIL, theme, part, state, property, color);
}

HRESULT CUxThemeWrapper::GetThemeDocumentationProperty(const wchar_t* themeName, const wchar_t* propertyName,
                                                       wchar_t* value, int valueLength)
{
    KVZ_THEME_CALL(GetThemeDocumentationProperty, E_FAIL, themeName, propertyName, value, valueLength);
}

HRESULT CUxThemeWrapper::GetThemeEnumValue(HTHEME theme, int part, int state, int property, int* value)
{
    KVZ_THEME_CALL(GetThemeEnumValue, E_FAIL, theme, part, state, property, value);
}

HRESULT CUxThemeWrapper::GetThemeFilename(HTHEME theme, int part, int state, int property, wchar_t* fileName,
                                          int length)
{
    KVZ_THEME_CALL(GetThemeFilename, E_FAIL, theme, part, state, property, fileName, length);
}

HRESULT CUxThemeWrapper::GetThemeFont(HTHEME theme, HDC dc, int part, int state, int property, LOGFONTW* font)
{
    KVZ_THEME_CALL(GetThemeFont, E_FAIL, theme, dc, part, state, property, font);
}

HRESULT CUxThemeWrapper::GetThemeInt(HTHEME theme, int part, int state, int property, int* value)
{
    KVZ_THEME_CALL(GetThemeInt, E_FAIL, theme, part, state, property, value);
}

HRESULT CUxThemeWrapper::GetThemeIntList(HTHEME theme, int part, int state, int property, INTLIST* list)
{
    KVZ_THEME_CALL(GetThemeIntList, E_FAIL, theme, part, state, property, list);
}

HRESULT CUxThemeWrapper::GetThemeMargins(HTHEME theme, HDC dc, int part, int state, int property, RECT* rect,
                                         MARGINS* margins)
{
    KVZ_THEME_CALL(GetThemeMargins, E_FAIL, theme, dc, part, state, property, rect, margins);
}

HRESULT CUxThemeWrapper::GetThemeMetric(HTHEME theme, HDC dc, int part, int state, int property, int* value)
{
    KVZ_THEME_CALL(GetThemeMetric, E_FAIL, theme, dc, part, state, property, value);
}

HRESULT CUxThemeWrapper::GetThemePartSize(HTHEME theme, HDC dc, int part, int state, RECT* rect, int sizeKind,
                                          SIZE* size)
{
    KVZ_THEME_CALL(GetThemePartSize, E_FAIL, theme, dc, part, state, rect, sizeKind, size);
}

HRESULT CUxThemeWrapper::GetThemePosition(HTHEME theme, int part, int state, int property, POINT* point)
{
    KVZ_THEME_CALL(GetThemePosition, E_FAIL, theme, part, state, property, point);
}

HRESULT CUxThemeWrapper::GetThemePropertyOrigin(HTHEME theme, int part, int state, int property, int* origin)
{
    KVZ_THEME_CALL(GetThemePropertyOrigin, E_FAIL, theme, part, state, property, origin);
}

HRESULT CUxThemeWrapper::GetThemeRect(HTHEME theme, int part, int state, int property, RECT* rect)
{
    KVZ_THEME_CALL(GetThemeRect, E_FAIL, theme, part, state, property, rect);
}

HRESULT CUxThemeWrapper::GetThemeString(HTHEME theme, int part, int state, int property, wchar_t* buffer,
                                        int length)
{
    KVZ_THEME_CALL(GetThemeString, E_FAIL, theme, part, state, property, buffer, length);
}

BOOL CUxThemeWrapper::GetThemeSysBool(HTHEME theme, int boolId)
{
    KVZ_THEME_CALL(GetThemeSysBool, 0, theme, boolId);
}

COLORREF CUxThemeWrapper::GetThemeSysColor(HTHEME theme, int colorId)
{
    KVZ_THEME_CALL(GetThemeSysColor, kThemeWhite, theme, colorId);
}

HBRUSH CUxThemeWrapper::GetThemeSysColorBrush(HTHEME theme, int colorId)
{
    KVZ_THEME_CALL(GetThemeSysColorBrush, nullptr, theme, colorId);
}

HRESULT CUxThemeWrapper::GetThemeSysFont(HTHEME theme, int fontId, LOGFONTW* font)
{
    KVZ_THEME_CALL(GetThemeSysFont, E_FAIL, theme, fontId, font);
}

HRESULT CUxThemeWrapper::GetThemeSysInt(HTHEME theme, int intId, int* value)
{
    KVZ_THEME_CALL(GetThemeSysInt, E_FAIL, theme, intId, value);
}

int CUxThemeWrapper::GetThemeSysSize(HTHEME theme, int sizeId)
{
    KVZ_THEME_CALL(GetThemeSysSize, 0, theme, sizeId);
}

HRESULT CUxThemeWrapper::GetThemeSysString(HTHEME theme, int stringId, wchar_t* buffer, int length)
{
    KVZ_THEME_CALL(GetThemeSysString, E_FAIL, theme, stringId, buffer, length);
}

HRESULT CUxThemeWrapper::GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, const wchar_t* text,
                                            int length, DWORD flags, const RECT* bounds, RECT* extent)
{
    KVZ_THEME_CALL(GetThemeTextExtent, E_FAIL, theme, dc, part, state, text, length, flags, bounds, extent);
}

HRESULT CUxThemeWrapper::GetThemeTextMetrics(HTHEME theme, HDC dc, int part, int state, TEXTMETRICW* metrics)
{
    KVZ_THEME_CALL(GetThemeTextMetrics, E_FAIL, theme, dc, part, state, metrics);
}

HTHEME CUxThemeWrapper::GetWindowTheme(HWND window)
{
    KVZ_THEME_CALL(GetWindowTheme, nullptr, window);
}

HRESULT CUxThemeWrapper::HitTestThemeBackground(HTHEME theme, HDC dc, int part, int state, DWORD options,
                                                const RECT* rect, HRGN region, POINT point, WORD* hitCode)
{
    KVZ_THEME_CALL(HitTestThemeBackground, E_FAIL, theme, dc, part, state, options, rect, region, point, hitCode);
}

BOOL CUxThemeWrapper::IsAppThemed()
{
    KVZ_THEME_CALL(IsAppThemed, 0);
}

BOOL CUxThemeWrapper::IsThemeActive()
{
    KVZ_THEME_CALL(IsThemeActive, 0);
}

BOOL CUxThemeWrapper::IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state)
{
    KVZ_THEME_CALL(IsThemeBackgroundPartiallyTransparent, 0, theme, part, state);
}

BOOL CUxThemeWrapper::IsThemeDialogTextureEnabled(HWND window)
{
    KVZ_THEME_CALL(IsThemeDialogTextureEnabled, 0, window);
}

BOOL CUxThemeWrapper::IsThemePartDefined(HTHEME theme, int part, int state)
{
    KVZ_THEME_CALL(IsThemePartDefined, 0, theme, part, state);
}

HTHEME CUxThemeWrapper::OpenThemeData(HWND window, const wchar_t* classList)
{
    KVZ_THEME_CALL(OpenThemeData, nullptr, window, classList);
}

void CUxThemeWrapper::SetThemeAppProperties(DWORD flags)
{
    KVZ_THEME_CALL(SetThemeAppProperties, 0, flags);
}

HRESULT CUxThemeWrapper::SetWindowTheme(HWND window, const wchar_t* subAppName, const wchar_t* subIdList)
{
    KVZ_THEME_CALL(SetWindowTheme, E_FAIL, window, subAppName, subIdList);
}

#undef KVZ_THEME_CALL

int CUxThemeWrapper::GetThemeColorScheme()
{
    int cached = m_colorScheme.load();
    if (cached != -1)
        return cached;
    cached = findColorScheme();
    m_colorScheme.store(cached);
    return cached;
}

int CUxThemeWrapper::findColorScheme()
{
    DLLVERSIONINFO version;
    version.cbSize = sizeof(DLLVERSIONINFO);
    bool versionKnown = false;
    if (HMODULE controls = LoadLibraryW(L"comctl32.dll")) {
        if (auto* getVersion = reinterpret_cast<DllGetVersionFn*>(GetProcAddress(controls, "DllGetVersion")))
            versionKnown = getVersion(&version) >= 0;
        FreeLibrary(controls);
    }
    if (!versionKnown || version.dwMajorVersion != 6 || version.dwMinorVersion != 0)
        return 0;
    wchar_t fileName[kThemeNameLength] = {};
    wchar_t colorName[kThemeNameLength] = {};
    if (GetCurrentThemeName(fileName, kThemeNameLength, colorName, kThemeNameLength, nullptr, 0) < 0)
        return 0;
    colorName[kThemeNameLength - 1] = L'\0';
    if (!isKnownColorScheme(colorName))
        return 0;
    // The whole answer is kept, so the first and every later call agree.
    return m_module && IsAppThemed() ? 1 : 0;
}
