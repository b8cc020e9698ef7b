/*
 * Takes one window class through its whole life in a single test: registered, refused when
 * repeated, looked up, used for a window and unregistered. The steps share the registered class,
 * so their order matters.
 */
#include "QtTestApp.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/WindowClass.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowClass, RegistrationByNameRefusesBadAndRepeatedNames)
{
    WNDCLASSW windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.hCursor = IDC_SIZENWSE;
    windowClass.lpszClassName = L"ProbeClass";
    ASSERT_TRUE(RegisterClassW(windowClass));
    EXPECT_FALSE(RegisterClassW(windowClass));
    windowClass.lpszClassName = L"PROBECLASS";
    EXPECT_FALSE(RegisterClassW(windowClass)) << "names differ only in letter case";

    // A class name may have at most 256 characters, so 257 is the shortest that is too long.
    for (const std::wstring& bad : {std::wstring(), std::wstring(257, L'x')}) {
        windowClass.lpszClassName = bad.c_str();
        EXPECT_FALSE(RegisterClassW(windowClass)) << bad.size();
    }
    windowClass.lpszClassName = nullptr;
    EXPECT_FALSE(RegisterClassW(windowClass));

    WNDCLASSW found;
    found.style = 77;
    EXPECT_FALSE(GetClassInfoW(nullptr, L"NoSuchClass", &found));
    EXPECT_EQ(found.style, 77u) << "left alone";
    ASSERT_TRUE(GetClassInfoW(nullptr, L"probeclass", &found));
    EXPECT_EQ(found.style, CS_DBLCLKS);
    // The lookup ignores case but hands back the name as it was registered.
    EXPECT_EQ(std::wstring(found.lpszClassName), L"ProbeClass");

    // A window made under the name takes the class's pointer shape.
    qtTestApp();
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, L"ProbeClass", L"", 0, CRect(0, 0, 50, 50), nullptr, 0));
    EXPECT_EQ(window.widget()->cursor().shape(), Qt::SizeFDiagCursor);

    // The class was registered with no instance set, so a foreign one must not remove it; the next
    // call, with null, does.
    EXPECT_FALSE(UnregisterClassW(L"ProbeClass", reinterpret_cast<HINSTANCE>(0x10))) << "another module's";
    EXPECT_TRUE(UnregisterClassW(L"ProbeClass", nullptr));
    EXPECT_FALSE(GetClassInfoW(nullptr, L"ProbeClass", &found));
    EXPECT_THROW(AfxThrowResourceException(), CResourceException);
}

} // namespace
