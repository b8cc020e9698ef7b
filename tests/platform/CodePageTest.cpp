#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(CodePageTest, SpecialsOfTheHighControlRangeMapBothWays)
{
    struct Case { unsigned char byte; wchar_t wide; };
    const Case cases[] = {
        {0x80, L'\u20AC'}, {0x85, L'\u2026'}, {0x8A, L'\u0160'}, {0x99, L'\u2122'}, {0x9F, L'\u0178'},
        // undefined in the code page: kept as the control character of the same value
        {0x81, L'\u0081'}, {0x8D, L'\u008D'}, {0x8F, L'\u008F'}, {0x90, L'\u0090'}, {0x9D, L'\u009D'},
        {0xE9, L'\u00E9'}, {0xFF, L'\u00FF'}, {0x41, L'A'}, {0x00, L'\0'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1252ToWideChar(c.byte), c.wide) << int(c.byte);
        char back = 0;
        ASSERT_TRUE(wideCharToCp1252(c.wide, back)) << int(c.byte);
        EXPECT_EQ(static_cast<unsigned char>(back), c.byte);
    }
}

TEST(CodePageTest, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(wideToCp1252(cp1252ToWide(all)), all);
}

TEST(CodePageTest, CharactersOutsideTheCodePageBecomeTheDefaultChar)
{
    EXPECT_EQ(wideToCp1252(L"a\u0100b\u4E2Dc\U0001F600"), "a?b?c?");
    // C1 controls that the code page uses for specials have no byte of their own
    EXPECT_EQ(wideToCp1252(L"\u0080\u0099"), "??");
}

TEST(CodePageTest, WesternAccentsConvert)
{
    EXPECT_EQ(cp1252ToWide("Gr\xFC\xDF" "e \xE0 Z\xFCrich"), L"Gr\u00FC\u00DFe \u00E0 Z\u00FCrich");
}
