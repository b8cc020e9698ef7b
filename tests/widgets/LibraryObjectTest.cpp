#include "RegisteringLibrary.h"

#include "platform/RegisteredMessages.h"
#include "platform/gui/GdiplusStartup.h"
#include "widgets/CWidgetsApp.h"
#include "widgets/WidgetsMessages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

TEST(LibraryObject, AfterLoadEveryMessageOfTheTableHasItsOwnRegisteredNumber)
{
    const std::vector<std::pair<const wchar_t*, UINT>> table{
        {L"WM_DATETIME_EDIT", WM_DATETIME_EDIT},
        {L"WM_XBUTTON_CLICKED", WM_XBUTTON_CLICKED},
        {L"WM_XHEADERCTRL_CHECKBOX_CLICKED", WM_XHEADERCTRL_CHECKBOX_CLICKED},
        {L"WM_XCOMBOLIST_COMPLETE", WM_XCOMBOLIST_COMPLETE},
        {L"WM_XCOMBOLIST_KEYDOWN", WM_XCOMBOLIST_KEYDOWN},
        {L"WM_XCOMBOLIST_LBUTTONUP", WM_XCOMBOLIST_LBUTTONUP},
        {L"WM_XCOMBOLIST_VK_ESCAPE", WM_XCOMBOLIST_VK_ESCAPE},
        {L"WM_XCOMBOLIST_VK_RETURN", WM_XCOMBOLIST_VK_RETURN},
        {L"WM_XEDIT_KILL_FOCUS", WM_XEDIT_KILL_FOCUS},
        {L"WM_XEDIT_VK_ESCAPE", WM_XEDIT_VK_ESCAPE},
    };
    std::set<UINT> numbers;
    for (const auto& [name, number] : table) {
        SCOPED_TRACE(std::wstring(name));
        EXPECT_GE(number, 0xC000u);
        EXPECT_LE(number, 0xFFFFu);
        EXPECT_EQ(RegisterWindowMessage(name), number);
        numbers.insert(number);
    }
    EXPECT_EQ(numbers.size(), table.size());
}

TEST(LibraryObject, AnotherLibraryRegisteringTheSameNameGetsTheSameNumber)
{
    EXPECT_EQ(RegisteringLibraryEscapeMessage(), WM_XEDIT_VK_ESCAPE);
    EXPECT_GE(RegisteringLibraryOwnMessage(), 0xC000u);
    EXPECT_NE(RegisteringLibraryOwnMessage(), WM_XEDIT_VK_ESCAPE);
}

TEST(LibraryObject, ApplicationHoldsAGdiplusStartFromInitToExit)
{
    EXPECT_GE(Gdiplus::GdiplusStartedCount(), 1); // the library's own, since it loaded
    const int before = Gdiplus::GdiplusStartedCount();
    CWidgetsApp app;
    EXPECT_EQ(Gdiplus::GdiplusStartedCount(), before);
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(Gdiplus::GdiplusStartedCount(), before + 1);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(Gdiplus::GdiplusStartedCount(), before);
}
