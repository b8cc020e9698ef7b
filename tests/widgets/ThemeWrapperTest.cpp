/*
 * Checks loading modules by name, the forwarding CUxThemeWrapper and the CXThemeHelper against
 * fake theme libraries. A test first maps UxTheme.dll to one of the fakes, then creates the object
 * under test and compares its answers with values worked out from the arguments. The two classes
 * differ when the library lacks a function: the wrapper falls back for that call alone, while the
 * helper acts as if there were no library. The mapping and the common controls version outlast a
 * test, so TearDown puts both back.
 */
#include "TestData.h"
#include "widgets/CUxThemeWrapper.h"
#include "widgets/CXThemeHelper.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

using SetColorNameFn = void(const wchar_t*);
using SetAppThemedFn = void(BOOL);

// Points the module setting at one of the fake theme modules for one test.
class ThemeModuleTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // An empty path removes the mapping. Tests that expect no module rely on this, as they do
        // not clear it themselves.
        platform::modules::setModuleFile(L"UxTheme.dll", "");
        platform::modules::setCommonControlsVersion(6, 0);
    }

    static void useModule(const char* path) { platform::modules::setModuleFile(L"UxTheme.dll", path); }

    // Sets the fake's colour name and themed answer through a handle of its own.
    static void configureFake(const wchar_t* colorName, BOOL themed)
    {
        // The caller must have mapped the fake and must hold another handle to it, such as a
        // wrapper's. Otherwise the FreeLibrary below would unload the fake and lose the values
        // just set.
        HMODULE fake = LoadLibraryW(L"uxtheme.DLL");
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_NE(fake, nullptr);
        reinterpret_cast<SetColorNameFn*>(GetProcAddress(fake, "fakeThemeSetColorName"))(colorName);
        reinterpret_cast<SetAppThemedFn*>(GetProcAddress(fake, "fakeThemeSetAppThemed"))(themed);
        FreeLibrary(fake);
    }

    static bool isLoaded(const char* path)
    {
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking does
        // not load it. A handle that is found still adds a reference, and without the dlclose the
        // library would stay loaded and spoil later checks.
        void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }
};

TEST_F(ThemeModuleTest, ModuleNamesLoadOnlyWhereTheSettingMapsThem)
{
    EXPECT_EQ(LoadLibraryW(L"UxTheme.dll"), nullptr);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    useModule("/nonexistent/fake.so");
    EXPECT_EQ(LoadLibraryW(L"UxTheme.dll"), nullptr);
    useModule(KVZ_FAKE_THEME_PATH);
    // The lookup ignores case: the mapping was made for "UxTheme.dll".
    HMODULE module = LoadLibraryW(L"UXTHEME.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "OpenThemeData"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "NoSuchFunction"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(nullptr));

    // Unlike the theme library, this name loads without a file having been set for it.
    HMODULE controls = LoadLibraryW(L"COMCTL32.dll");
    ASSERT_NE(controls, nullptr);
    auto* getVersion = reinterpret_cast<DllGetVersionFn*>(GetProcAddress(controls, "DllGetVersion"));
    ASSERT_NE(getVersion, nullptr);
    DLLVERSIONINFO info;
    EXPECT_LT(getVersion(&info), 0) << "a structure without its size is refused";
    info.cbSize = sizeof(info);
    // Set after the function was fetched, yet the next call reports it: the version is read at the
    // call, not at loading.
    platform::modules::setCommonControlsVersion(6, 10);
    EXPECT_EQ(getVersion(&info), 0);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 10u);
    FreeLibrary(controls);
}

TEST_F(ThemeModuleTest, WithoutTheModuleEveryCallAnswersItsFallback)
{
    CUxThemeWrapper theme;
    const RECT r{0, 0, 10, 10};
    RECT out{};
    int value = 0;
    COLORREF color = 0;
    wchar_t buffer[8] = {};
    BOOL flag = 0;
    WORD code = 0;
    SIZE size{};
    POINT point{};
    // Not a real theme. A non-null value makes sure the fallbacks come from the absent module and
    // not from a null handle.
    HTHEME h = reinterpret_cast<HTHEME>(0x10);

    EXPECT_EQ(theme.GetThemeAppProperties(), 0u);
    EXPECT_EQ(theme.GetThemeSysBool(h, 1), 0);
    EXPECT_EQ(theme.GetThemeSysColorBrush(h, 1), nullptr);
    EXPECT_EQ(theme.GetThemeSysSize(h, 1), 0);
    EXPECT_EQ(theme.GetWindowTheme(nullptr), nullptr);
    EXPECT_EQ(theme.IsAppThemed(), 0);
    EXPECT_EQ(theme.IsThemeActive(), 0);
    EXPECT_EQ(theme.IsThemeBackgroundPartiallyTransparent(h, 1, 1), 0);
    EXPECT_EQ(theme.IsThemeDialogTextureEnabled(nullptr), 0);
    EXPECT_EQ(theme.IsThemePartDefined(h, 1, 1), 0);
    EXPECT_EQ(theme.OpenThemeData(nullptr, L"COMBOBOX"), nullptr);
    // The one fallback in this group that is not zero or null: white.
    EXPECT_EQ(theme.GetThemeSysColor(h, 5), 0xFFFFFFu);
    theme.SetThemeAppProperties(3);

    // All of these share the fallback E_FAIL. On failure the printed index is the position in this
    // list, with CloseThemeData as 0.
    const HRESULT failures[] = {
        theme.CloseThemeData(h),
        theme.DrawThemeBackground(h, nullptr, 1, 1, &r, nullptr),
        theme.DrawThemeEdge(h, nullptr, 1, 1, &r, 0, 0, &out),
        theme.DrawThemeIcon(h, nullptr, 1, 1, &r, nullptr, 0),
        theme.DrawThemeParentBackground(nullptr, nullptr, &r),
        theme.DrawThemeText(h, nullptr, 1, 1, L"a", 1, 0, 0, &r),
        theme.EnableThemeDialogTexture(nullptr, 0),
        theme.EnableTheming(1),
        theme.GetCurrentThemeName(buffer, 8, buffer, 8, nullptr, 0),
        theme.GetThemeBackgroundContentRect(h, nullptr, 1, 1, &r, &out),
        theme.GetThemeBackgroundExtent(h, nullptr, 1, 1, &r, &out),
        theme.GetThemeBackgroundRegion(h, nullptr, 1, 1, &r, nullptr),
        theme.GetThemeBool(h, 1, 1, 1, &flag),
        theme.GetThemeColor(h, 1, 1, TMT_BORDERCOLOR, &color),
        theme.GetThemeDocumentationProperty(L"a", L"b", buffer, 8),
        theme.GetThemeEnumValue(h, 1, 1, 1, &value),
        theme.GetThemeFilename(h, 1, 1, 1, buffer, 8),
        theme.GetThemeFont(h, nullptr, 1, 1, 1, nullptr),
        theme.GetThemeInt(h, 1, 1, 1, &value),
        theme.GetThemeIntList(h, 1, 1, 1, nullptr),
        theme.GetThemeMargins(h, nullptr, 1, 1, 1, &out, nullptr),
        theme.GetThemeMetric(h, nullptr, 1, 1, 1, &value),
        theme.GetThemePartSize(h, nullptr, 1, 1, &out, 0, &size),
        theme.GetThemePosition(h, 1, 1, 1, &point),
        theme.GetThemePropertyOrigin(h, 1, 1, 1, &value),
        theme.GetThemeRect(h, 1, 1, 1, &out),
        theme.GetThemeString(h, 1, 1, 1, buffer, 8),
        theme.GetThemeSysFont(h, 1, nullptr),
        theme.GetThemeSysInt(h, 1, &value),
        theme.GetThemeSysString(h, 1, buffer, 8),
        theme.GetThemeTextExtent(h, nullptr, 1, 1, L"a", 1, 0, &r, &out),
        theme.GetThemeTextMetrics(h, nullptr, 1, 1, nullptr),
        theme.HitTestThemeBackground(h, nullptr, 1, 1, 0, &r, nullptr, POINT{1, 1}, &code),
        theme.SetWindowTheme(nullptr, L"a", L"b"),
    };
    for (size_t i = 0; i < std::size(failures); ++i)
        EXPECT_EQ(failures[i], E_FAIL) << "call " << i;
    EXPECT_EQ(value, 0) << "a fallback writes nothing";
    EXPECT_EQ(color, 0u);
    EXPECT_EQ(theme.GetThemeColorScheme(), 0);
}

TEST_F(ThemeModuleTest, ForwardsArgumentsAndResultsToTheModule)
{
    useModule(KVZ_FAKE_THEME_PATH);
    CUxThemeWrapper theme;
    const HTHEME h = theme.OpenThemeData(nullptr, L"COMBOBOX");
    // 0x1000 plus 8, the number of characters in "COMBOBOX", so the class name reached the module.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(h), 0x1000u + 8);
    int value = 0;
    // A result of 3 is neither S_OK nor the fallback, so the module's own code is handed back
    // unchanged.
    EXPECT_EQ(theme.GetThemeInt(h, 2, 3, 7, &value), 3);
    // Part 2 and state 3 form 23, followed by property 7: 230007. Swapped arguments would give
    // another number.
    EXPECT_EQ(value, 23 * 10000 + 7);
    COLORREF color = 0;
    EXPECT_EQ(theme.GetThemeColor(h, 1, 4, TMT_FILLCOLOR, &color), 0);
    // Part, state and the low byte of the property serve as red, green and blue.
    EXPECT_EQ(color, RGB(1, 4, TMT_FILLCOLOR & 0xFF));
    const RECT r{0, 0, 10, 10};
    EXPECT_EQ(theme.DrawThemeBackground(h, nullptr, 1, 3, &r, nullptr), 13);
    EXPECT_EQ(theme.DrawThemeText(h, nullptr, 1, 1, L"abc", 2, 0, 0, &r), E_FAIL) << "the length goes through as given";
    // This answer and the next, 42 and 5, differ from the fallbacks white and 0, so they come from
    // the module.
    EXPECT_EQ(theme.GetThemeSysColor(h, 21), 42u);
    EXPECT_EQ(theme.GetThemeSysSize(h, 4), 5);
    WORD code = 0;
    EXPECT_EQ(theme.HitTestThemeBackground(h, nullptr, 1, 1, 0, &r, nullptr, POINT{3, 4}, &code), 0);
    // 3 + 4: both coordinates of the point arrive.
    EXPECT_EQ(code, 7);
    EXPECT_EQ(theme.CloseThemeData(h), 1);
}

TEST_F(ThemeModuleTest, AFunctionTheModuleLacksTakesItsFallbackAlone)
{
    useModule(KVZ_FAKE_THEME_NOCOLOR_PATH);
    CUxThemeWrapper theme;
    const HTHEME h = theme.OpenThemeData(nullptr, L"SCROLLBAR");
    ASSERT_NE(h, nullptr);
    // Starts at a value other than zero, so that a fallback clearing the output would be noticed.
    COLORREF color = 0x123456;
    EXPECT_EQ(theme.GetThemeColor(h, 1, 1, TMT_BORDERCOLOR, &color), E_FAIL);
    EXPECT_EQ(color, 0x123456u);
    int value = 0;
    EXPECT_EQ(theme.GetThemeInt(h, 1, 1, 2, &value), 3);
    // Part 1, state 1, property 2 give 110002: other functions of the same module are still
    // forwarded.
    EXPECT_EQ(value, 11 * 10000 + 2);
}

TEST_F(ThemeModuleTest, ColorSchemeNeedsCommonControlsSixZeroAKnownSchemeAndATheme)
{
    struct Case {
        unsigned minor;
        const wchar_t* colorName;
        BOOL themed;
        int expected;
    };
    // The first three cases meet every condition and show that the name is compared without regard
    // to case. Each of the others breaks one condition: version 6.10, an unknown scheme, and an
    // application without a theme.
    const Case cases[] = {
        {0, L"NORMALCOLOR", 1, 1}, {0, L"homestead", 1, 1}, {0, L"Metallic", 1, 1},
        {10, L"NormalColor", 1, 0}, {0, L"Royale", 1, 0},   {0, L"NormalColor", 0, 0},
    };
    useModule(KVZ_FAKE_THEME_PATH);
    // The wrapper has to be new in each round because it keeps its first answer. With one wrapper
    // for all cases, the 1 of the first would also be returned for the fourth, which expects 0.
    for (const Case& c : cases) {
        platform::modules::setCommonControlsVersion(6, c.minor);
        // The wrapper's own handle keeps the fake, and its settings, loaded.
        CUxThemeWrapper theme;
        configureFake(c.colorName, c.themed);
        // The message names the case by minor version and length of the scheme name, so "10 11" is
        // NormalColor under 6.10.
        EXPECT_EQ(theme.GetThemeColorScheme(), c.expected) << c.minor << " " << std::wstring(c.colorName).size();
        // The answer is kept for the run, whatever changes later.
        configureFake(L"Royale", 0);
        EXPECT_EQ(theme.GetThemeColorScheme(), c.expected);
    }
}

TEST_F(ThemeModuleTest, HelperLoadsWithTheFirstObjectAndFreesWithTheLast)
{
    useModule(KVZ_FAKE_THEME_PATH);
    // A handle left open by an earlier test would make the checks below pass or fail for the wrong
    // reason, so the test stops here.
    ASSERT_FALSE(isLoaded(KVZ_FAKE_THEME_PATH));
    {
        // Held by pointer so that it can be destroyed before the second object. The library then
        // has to survive the loss of the object that loaded it.
        auto first = std::make_unique<CXThemeHelper>();
        EXPECT_TRUE(isLoaded(KVZ_FAKE_THEME_PATH));
        CXThemeHelper second;
        HTHEME h = second.OpenThemeData(nullptr, L"BUTTON");
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(second.IsAppThemed());
        EXPECT_TRUE(second.IsThemeActive());
        EXPECT_TRUE(second.DrawThemeText(h, nullptr, 1, 1, L"text", 0, 0, nullptr)) << "the whole text's length";
        const RECT bounds{0, 0, 10, 10};
        RECT content{};
        EXPECT_TRUE(second.GetThemeBackgroundContentRect(h, nullptr, 1, 1, &bounds, &content));
        // The fake takes one pixel off the right edge, 10 to 9, which shows that its result
        // reaches the caller's rectangle.
        EXPECT_EQ(content.right, 9);
        EXPECT_FALSE(second.DrawThemeBackground(nullptr, nullptr, 1, 1, &bounds, nullptr)) << "a null theme";
        EXPECT_TRUE(second.CloseThemeData(h));
        first.reset();
        EXPECT_TRUE(isLoaded(KVZ_FAKE_THEME_PATH)) << "one object still lives";
    }
    // The second object went out of scope with the block, and the library with it.
    EXPECT_FALSE(isLoaded(KVZ_FAKE_THEME_PATH));
}

TEST_F(ThemeModuleTest, HelperTreatsAModuleLackingAFunctionOrNoModuleAsMissing)
{
    // The first library lacks a function that the wrapper can do without; the empty path means no
    // library at all. The helper has to give the same answers for both.
    for (const char* path : {KVZ_FAKE_THEME_NOCOLOR_PATH, ""}) {
        useModule(path);
        CXThemeHelper helper;
        if (*path) {
            // The helper does not keep a library it can't use in full: it is no longer loaded
            // although the helper still lives.
            EXPECT_FALSE(isLoaded(path));
        }
        const RECT r{0, 0, 4, 4};
        RECT content{};
        COLORREF color = 0;
        // Not null, because the helper refuses a null theme even when the module is there.
        const HTHEME fake = reinterpret_cast<HTHEME>(0x20);
        EXPECT_EQ(helper.OpenThemeData(nullptr, L"BUTTON"), nullptr);
        EXPECT_FALSE(helper.CloseThemeData(fake));
        EXPECT_FALSE(helper.DrawThemeBackground(fake, nullptr, 1, 1, &r, nullptr));
        EXPECT_FALSE(helper.DrawThemeText(fake, nullptr, 1, 1, L"a", 0, 0, &r));
        EXPECT_FALSE(helper.GetThemeBackgroundContentRect(fake, nullptr, 1, 1, &r, &content));
        EXPECT_FALSE(helper.GetThemeColor(fake, 1, 1, TMT_BORDERCOLOR, &color));
        EXPECT_FALSE(helper.IsAppThemed());
        EXPECT_FALSE(helper.IsThemeActive());
    }
}

} // namespace
