#include "foundation/strUtil.h"

#include <gtest/gtest.h>

TEST(PathCleaningTest, FindAndReplaceDoesNotRescanTheReplacement)
{
    struct Case { const wchar_t* text; const wchar_t* find; const wchar_t* repl; const wchar_t* out; };
    const Case cases[] = {
        {L"a/b/c", L"/", L"\\", L"a\\b\\c"},
        {L"aaa", L"a", L"aa", L"aaaaaa"},
        {L"\\\\\\\\", L"\\\\", L"\\", L"\\\\"},
        {L"abc", L"", L"x", L"abc"},
        {L"abcabc", L"abc", L"", L""},
        {L"", L"a", L"b", L""},
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        strUtil::findandreplace(text, c.find, c.repl);
        EXPECT_EQ(text, c.out) << "text of " << std::wstring(c.text).size() << " chars";
    }
}

TEST(PathCleaningTest, CleanFilePath)
{
    struct Case { const wchar_t* in; const wchar_t* out; };
    const Case cases[] = {
        {L"", L""},
        {L"a", L""},
        {L"/", L""},
        {L"C:/data//x/../y", L"C:/data/y"},
        {L"C:\\data\\\\x\\..\\y", L"C:/data/y"},
        {L"//server//share", L"//server/share"},
        {L"\\\\server\\share", L"//server/share"},
        {L"sub/../file", L"sub/../file"},
        {L"sub\\\\file", L"sub/file"},
        {L"/var/./log/", L"/var/log/"},
        // three halvings: eight separators end as one, nine as two
        {L"a////////b", L"a/b"},
        {L"a/////////b", L"a//b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strUtil::cleanFilePath(c.in), c.out);
}

TEST(PathCleaningTest, LongAbsolutePathsAreCanonicalisedWhole)
{
    std::wstring deep = L"/root";
    for (int i = 0; i < 100; ++i)
        deep += L"/segment";
    std::wstring expected = deep;
    deep += L"/x/..";
    EXPECT_EQ(strUtil::cleanFilePath(deep), expected);
}
