/*
 * Checks that GDI+ startup hands out distinct tokens, counts them until their shutdown and refuses
 * bad arguments.
 */
#include "platform/gui/GdiplusStartup.h"

#include <gtest/gtest.h>

TEST(GdiplusStartup, EachTokenCountsUntilItsShutdown)
{
    // The count is shared by the process, so the test compares with its starting value instead of
    // zero.
    const int before = Gdiplus::GdiplusStartedCount();
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::ULONG_PTR first = 0, second = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&first, &input, nullptr), Gdiplus::Ok);
    ASSERT_EQ(Gdiplus::GdiplusStartup(&second, &input, nullptr), Gdiplus::Ok);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(Gdiplus::GdiplusStartedCount(), before + 2);
    Gdiplus::GdiplusShutdown(first);
    Gdiplus::GdiplusShutdown(first); // once only
    // Neither a repeated shutdown nor a zero token lowers the count, which stays at before + 1 for
    // the second token.
    Gdiplus::GdiplusShutdown(0);
    EXPECT_EQ(Gdiplus::GdiplusStartedCount(), before + 1);
    Gdiplus::GdiplusShutdown(second);
    EXPECT_EQ(Gdiplus::GdiplusStartedCount(), before);
}

TEST(GdiplusStartup, RefusesAMissingTokenOrInputAndOtherVersions)
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::ULONG_PTR token = 0;
    EXPECT_EQ(Gdiplus::GdiplusStartup(nullptr, &input, nullptr), Gdiplus::InvalidParameter);
    EXPECT_EQ(Gdiplus::GdiplusStartup(&token, nullptr, nullptr), Gdiplus::InvalidParameter);
    input.GdiplusVersion = 2;
    EXPECT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::UnsupportedGdiplusVersion);
    // Refused calls leave the caller's token untouched.
    EXPECT_EQ(token, 0u);
}
