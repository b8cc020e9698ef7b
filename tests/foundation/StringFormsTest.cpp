#include "foundation/kvzString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

namespace {

void expectForms(const kvzString& s, const char* narrow, const wchar_t* wide)
{
    EXPECT_STREQ(static_cast<const char*>(s), narrow);
    EXPECT_STREQ(static_cast<const wchar_t*>(s), wide);
}

} // namespace

TEST(StringFormsTest, NullPointersGiveTwoEmptyForms)
{
    expectForms(kvzString(static_cast<const char*>(nullptr)), "", L"");
    expectForms(kvzString(static_cast<const wchar_t*>(nullptr)), "", L"");
    expectForms(kvzString(), "", L"");
}

TEST(StringFormsTest, EveryConstructorAndAssignmentFillsTheOtherForm)
{
    expectForms(kvzString("abc"), "abc", L"abc");
    expectForms(kvzString(L"abc"), "abc", L"abc");
    expectForms(kvzString(std::string("abc")), "abc", L"abc");
    expectForms(kvzString(std::wstring(L"abc")), "abc", L"abc");

    kvzString s;
    s = "x1";
    expectForms(s, "x1", L"x1");
    s = L"x2";
    expectForms(s, "x2", L"x2");
    s = std::string("x3");
    expectForms(s, "x3", L"x3");
    s = std::wstring(L"x4");
    expectForms(s, "x4", L"x4");
    s = kvzString("x5");
    expectForms(s, "x5", L"x5");
}

TEST(StringFormsTest, CopyKeepsAndMoveEmptiesTheSource)
{
    kvzString a(L"caf\u00E9");
    kvzString copy(a);
    expectForms(copy, "caf\xE9", L"caf\u00E9");
    kvzString moved(std::move(a));
    expectForms(moved, "caf\xE9", L"caf\u00E9");
    expectForms(a, "", L""); // NOLINT(bugprone-use-after-move): the source is left empty
}

TEST(StringFormsTest, WesternAccentsAndTheDefaultCharacter)
{
    expectForms(kvzString("\xC4rger \xFC" "ber \x80"), "\xC4rger \xFC" "ber \x80", L"\u00C4rger \u00FCber \u20AC");
    expectForms(kvzString(L"\u0100x\u4E2D"), "?x?", L"\u0100x\u4E2D");
}

TEST(StringFormsTest, ConversionStopsAtAnEmbeddedZero)
{
    expectForms(kvzString(std::string("ab\0cd", 5)), "ab\0cd", L"ab");
    kvzString w(std::wstring(L"ab\0cd", 5));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(w), 2), L"ab");
    EXPECT_STREQ(static_cast<const char*>(w), "ab");
}

TEST(StringFormsTest, Comparisons)
{
    const kvzString fromNarrow("Probe 7");
    const kvzString fromWide(L"Probe 7");
    EXPECT_TRUE(fromNarrow == fromWide);
    EXPECT_FALSE(fromNarrow != fromWide);

    // Same narrow form (both default characters), different wide forms.
    const kvzString a(L"\u0100");
    const kvzString b(L"\u0101");
    EXPECT_TRUE(a == "?");
    EXPECT_TRUE(b == std::string("?"));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);

    EXPECT_TRUE(fromNarrow == L"Probe 7");
    EXPECT_TRUE(fromNarrow == std::wstring(L"Probe 7"));
    EXPECT_TRUE(fromNarrow != "Probe 8");
    EXPECT_TRUE(fromNarrow != std::wstring(L"Probe"));
    EXPECT_FALSE(fromNarrow == std::string("Probe 7\0", 8)); // length counts
}
