#include "sysutil/UColor.h"
#include "sysutil/UCurve.h"
#include "sysutil/UGainCurve.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"
#include "sysutil/USize.h"

#include <gtest/gtest.h>

#include <string>

TEST(ValueTextForm, WrittenForms)
{
    EXPECT_EQ(UPoint(3, -4).ToString(), L"[P] 3, -4");
    EXPECT_EQ(USize(7, 9).ToString(), L"[SZ] 7, 9");
    EXPECT_EQ(URect(10, 20, 30, 40).ToString(), L"[R] 20, 40, 10, 30");
    EXPECT_EQ(UColor(1, 2, 255).ToString(), L"[RGB] 1, 2, 255");
    EXPECT_EQ(UCurve(10, 80, 40, 25).ToString(), L"[C] 10, 80, 40, 25");
    EXPECT_EQ(UGainCurve(128).ToString(), L"[GC] 128, 128, 128, 128, 128, 128, 128, 128");
    EXPECT_EQ(UGainCurve().ToString(), L"[GC] 0, 0, 0, 0, 0, 0, 0, 0");
}

TEST(ValueTextForm, RoundTrips)
{
    const URect rect(10, 20, 30, 40);
    const URect readRect(rect.ToString());
    EXPECT_EQ(readRect.left, 10);
    EXPECT_EQ(readRect.top, 20);
    EXPECT_EQ(readRect.right, 30);
    EXPECT_EQ(readRect.bottom, 40);

    EXPECT_EQ(UPoint(UPoint(-5, 123456).ToString()), UPoint(-5, 123456));
    EXPECT_EQ(UColor(UColor(9, 128, 255).ToString()), UColor(9, 128, 255));
    EXPECT_EQ(UCurve(UCurve(-1, 2, -3, 4).ToString()), UCurve(-1, 2, -3, 4));

    UGainCurve gain;
    for (int k = 0; k < UGainCurve::kPointCount; ++k)
        gain.points[k] = k * 30 - 7;
    EXPECT_EQ(UGainCurve(gain.ToString()), gain);

    // Texts longer than 99 characters are written whole.
    UGainCurve wide(-2000000000);
    EXPECT_GT(wide.ToString().size(), 99u);
    EXPECT_EQ(UGainCurve(wide.ToString()), wide);
}

TEST(ValueTextForm, ReadingRules)
{
    // A missing comma reads from the start of the text, which holds the tag.
    EXPECT_EQ(UPoint(std::wstring(L"[P] 5")), UPoint(5, 0));
    // Without the tag nothing is read.
    EXPECT_EQ(UPoint(std::wstring(L"3, 4")), UPoint(0, 0));
    EXPECT_EQ(URect(std::wstring(L"3, 4, 5, 6")), URect());
    // The tag may stand anywhere; blanks and signs are skipped as _wtoi does.
    EXPECT_EQ(UPoint(std::wstring(L"origin [P]   +7,\t-8")), UPoint(7, -8));
    // Digits stop at the first other character.
    EXPECT_EQ(UPoint(std::wstring(L"[P] 12abc, 3.9")), UPoint(12, 3));
    // A text that begins with a number gives that number to members without commas.
    EXPECT_EQ(UPoint(std::wstring(L"42 [P] 1")), UPoint(1, 42));
    // Members after the last comma come from the text's start, and the comma
    // search restarts there.
    EXPECT_EQ(UCurve(std::wstring(L"[C] 1, 2")), UCurve(1, 2, 0, 2));
    // A colour component keeps the low 8 bits of what was read.
    const UColor colour(std::wstring(L"[RGB] 300, -1, 256"));
    EXPECT_EQ(colour.red, 44);
    EXPECT_EQ(colour.green, 255);
    EXPECT_EQ(colour.blue, 0);
    // Numbers beyond the int range saturate.
    EXPECT_EQ(UPoint(std::wstring(L"[P] 99999999999, -99999999999")), UPoint(INT32_MAX, INT32_MIN));
    EXPECT_EQ(UGainCurve(std::wstring(L"no tag")), UGainCurve());
}
