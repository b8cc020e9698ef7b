/*
 * Pins down the printf-like formatting of wformat, its narrow twin format, wprint and the
 * type-checked wformatChecked. The wide form reads %s as wide and %S as narrow text, and the
 * narrow form swaps the two. The variadic forms leave malformed conversions visible in the output,
 * whereas wformatChecked gives no value when the listed values do not fit the format.
 */
#include "platform/WideFormat.h"

#include "platform/CapturedStdout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

using platform::format;
using platform::wformat;

TEST(WideFormatTest, StringConversionsFollowTheWideRules)
{
    // The narrow byte E9 is read as Windows-1252 and so becomes U+00E9.
    EXPECT_EQ(wformat(L"%s|%S", L"wide \u00E9\u4E2D", "narrow \xE9"), L"wide \u00E9\u4E2D|narrow \u00E9");
    EXPECT_EQ(wformat(L"%hs|%ls|%ws", "n", L"w1", L"w2"), L"n|w1|w2");
    // Precision cuts before width pads: %*.*s takes 4 and 1 from the arguments, so xyz becomes x,
    // padded to four places.
    EXPECT_EQ(wformat(L"[%5s][%-5s][%.2s][%*.*s]", L"ab", L"ab", L"abcd", 4, 1, L"xyz"), L"[   ab][ab   ][ab][   x]");
    EXPECT_EQ(wformat(L"%s %S", static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr)),
              L"(null) (null)");
    EXPECT_EQ(wformat(L"%c%C%3c", L'\u00DF', 'a', L'z'), L"\u00DFa  z");
}

TEST(WideFormatTest, IntegerConversions)
{
    const int64_t big = -9000000000123LL;
    // Lies above the signed 64-bit maximum of about 9.22e18, so reading it as signed would print a
    // negative number.
    const uint64_t ubig = 18000000000000000000ULL;
    EXPECT_EQ(wformat(L"%I64d %I64u %I64X", big, ubig, static_cast<uint64_t>(0xABCDEF0123ULL)),
              L"-9000000000123 18000000000000000000 ABCDEF0123");
    EXPECT_EQ(wformat(L"%d %u %x %X %o", -5, 4000000000u, 255, 255, 8), L"-5 4000000000 ff FF 10");
    EXPECT_EQ(wformat(L"[%05d][%-4d][%+d][% d][%#x][%*d][%-*d]", 42, 7, 3, 3, 26, 4, 9, 3, 1),
              L"[00042][7   ][+3][ 3][0x1a][   9][1  ]");
    // %hd keeps the low 16 bits, 70000 - 65536 = 4464, while the value for %ld needs a 64-bit
    // long.
    EXPECT_EQ(wformat(L"%ld %lld %zu %hd %I32d", 123456789012L, -5LL, static_cast<size_t>(77), 70000, -1),
              L"123456789012 -5 77 4464 -1");
    EXPECT_EQ(wformat(L"%.3d", 7), L"007");
}

TEST(WideFormatTest, FloatingConversions)
{
    // The double nearest 1.005 lies just below it and rounds to 1.00; 2.25 is exact, and the tie
    // goes to the even digit, 2.2.
    EXPECT_EQ(wformat(L"%f %lf %.2f %8.3f|%-8.1f|", 1.5, 2.0, 1.005, 3.14159, 2.25),
              L"1.500000 2.000000 1.00    3.142|2.2     |");
    // %g still writes exponent -4 in plain form, but 1e20 exceeds its default precision of six
    // digits and gets an exponent.
    EXPECT_EQ(wformat(L"%e %g %G %.3g", 12345.678, 0.0001, 1e20, 2.0 / 3.0), L"1.234568e+04 0.0001 1E+20 0.667");
}

TEST(WideFormatTest, PercentAndMalformedConversionsStayVisible)
{
    EXPECT_EQ(wformat(L"100%% %y %", 1), L"100% %y %");
    EXPECT_EQ(wformat(L"plain"), L"plain");
    EXPECT_EQ(wformat(nullptr), L"");
}

TEST(WideFormatTest, ATimeStampInFixedFields)
{
    EXPECT_EQ(wformat(L"%04d%02d%02d%02d%02d%02d%03d", 2026, 3, 7, 9, 5, 4, 12), L"20260307090504012");
}

TEST(WideFormatTest, NarrowTwinSwapsTheStringRules)
{
    // U+4E2D has no Windows-1252 code and turns into a question mark, while U+00E9 becomes the
    // byte E9.
    EXPECT_EQ(format("%s|%S|%I64d", "caf\xE9", L"wide\u00E9\u4E2D", static_cast<int64_t>(-1)), "caf\xE9|wide\xE9?|-1");
    EXPECT_EQ(format("%c%C", 'n', L'\u00FC'), "n\xFC");
    // Bytes that are not Windows-1252 text pass through unchanged.
    EXPECT_EQ(format("%s", "\xC3\xA9\x81"), "\xC3\xA9\x81");
}

TEST(WideFormatTest, LongOutputIsNotCut)
{
    const std::wstring longText(5000, L'x');
    // 5000 characters of text and a number zero-padded to 300 places.
    EXPECT_EQ(wformat(L"%s%0300d", longText.c_str(), 1).size(), 5300u);
}

TEST(WideFormatTest, PrintWritesUtf8ToStandardOutput)
{
    EXPECT_EQ(capturedStdout([] { platform::wprint(L"%s %d\n", L"Gr\u00FC\u00DFe \u20AC", 5); }),
              "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC 5\n");
}

TEST(WideFormatChecked, FormatsTypedValuesLikeTheVariadicForm)
{
    const std::wstring wide = L"wide";
    // The star takes a value of its own from the list, so 3 is the width and 7 the number; %%
    // takes none.
    const auto text = platform::wformatChecked(L"%s|%S|%5d|%lld|%x|%.2f|%c|%%|%*d",
                                               {wide, "narrow", -42, 1234567890123LL, 255u, 2.5, L'Z', 3, 7});
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, L"wide|narrow|  -42|1234567890123|ff|2.50|Z|%|  7");
    // Surplus values do no harm; the format is still accepted.
    EXPECT_EQ(platform::wformatChecked(L"no conversions", {1, L"extra"}), L"no conversions");
}

TEST(WideFormatChecked, RejectsConversionsTheValuesCannotSatisfy)
{
    const struct {
        const wchar_t* format;
        std::vector<platform::FormatValue> values;
    } cases[] = {
        {L"%s and %s", {L"one"}},       // too few
        {L"%d", {L"text"}},             // text for a number
        {L"%s", {7}},                   // number for a text
        {L"%s", {"narrow"}},            // narrow text for a wide one
        {L"%f", {3}},                   // integer for a floating conversion
        {L"%*d", {L"width", 3}},        // star width from a text
        {L"%n", {5}},                   // only an address may stand there
    };
    for (const auto& c : cases)
        EXPECT_FALSE(platform::wformatChecked(c.format, c.values).has_value()) << c.format;
}
