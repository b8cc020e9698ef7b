/*
 * Checks the UTF-8 conversions both ways, with characters of one to four bytes and with malformed
 * input.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

TEST(Utf8Test, RoundTripsEveryPlane)
{
    const std::wstring text = L"A\u00E9\u20AC\u4E2D\U0001F600";
    EXPECT_EQ(platform::toUtf8(text), "A\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(platform::fromUtf8(platform::toUtf8(text)), text);
}

TEST(Utf8Test, MalformedInputBecomesReplacementCharacters)
{
    // The literal is split because \xFF would otherwise take the b as a further hex digit.
    EXPECT_EQ(platform::fromUtf8("a\xFF" "b"), L"a\uFFFDb");
    EXPECT_EQ(platform::fromUtf8("\xC0\xAF"), L"\uFFFD");           // overlong
    EXPECT_EQ(platform::fromUtf8("\xE2\x82"), L"\uFFFD");            // cut short
    EXPECT_EQ(platform::fromUtf8("\xED\xA0\x80"), L"\uFFFD");        // surrogate
    // A lone surrogate is no character, so the bytes of U+FFFD come out.
    EXPECT_EQ(platform::toUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}
