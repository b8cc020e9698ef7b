#include "platform/PathString.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(PathStringTest, RelativeTest)
{
    EXPECT_TRUE(isRelativePath(L""));
    EXPECT_TRUE(isRelativePath(L"a/b"));
    EXPECT_TRUE(isRelativePath(L"./a"));
    EXPECT_TRUE(isRelativePath(L"1:/a")); // not a drive letter
    EXPECT_FALSE(isRelativePath(L"/a"));
    EXPECT_FALSE(isRelativePath(L"\\a"));
    EXPECT_FALSE(isRelativePath(L"C:/a"));
    EXPECT_FALSE(isRelativePath(L"c:a"));
}

TEST(PathStringTest, Canonicalize)
{
    struct Case { const wchar_t* in; const wchar_t* out; };
    const Case cases[] = {
        {L"C:/data/x/../y", L"C:/data/y"},
        {L"C:\\data\\.\\y\\", L"C:/data/y/"},
        {L"C:/a/b/..", L"C:/a"},
        {L"C:/a/.", L"C:/a"},
        {L"C:/..", L"C:/"},
        {L"C:/../../a", L"C:/a"},
        {L"/a/b/../../c", L"/c"},
        {L"//server/share/./x", L"//server/share/x"},
        {L"//server/share/../..", L"//"},
        {L"/", L"/"},
        {L"C:", L"C:"},
        {L"/a/..x/.y", L"/a/..x/.y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canonicalizePath(c.in), c.out) << std::wstring(c.in).size();
}

TEST(PathStringTest, RemoveFileSpec)
{
    struct Case { const wchar_t* in; const wchar_t* out; };
    const Case cases[] = {
        {L"C:/a/b.xml", L"C:/a"},
        {L"C:\\a", L"C:/"},
        {L"C:/", L"C:/"},
        {L"C:a", L"C:"},
        {L"/a", L"/"},
        {L"/", L"/"},
        {L"a", L""},
        {L"a/b", L"a"},
        {L"C:/a/", L"C:/a"},
        {L"//server/share", L"//server"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(removeFileSpec(c.in), c.out);
}
