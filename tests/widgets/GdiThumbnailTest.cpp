/*
 * Checks who frees the picture and the handle of a thumbnail, and in which order. Deleters passed
 * as template arguments log each deletion in a shared list before they free the object, and the
 * tests compare that list after moves, swaps, resets and the end of a scope.
 */
#include "widgets/GdiThumbnail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every deletion, in order: "b<n>" for a picture, "h<n>" for a handle,
// where n is the object's width.
std::vector<std::string> g_deleted;

struct CountingBitmapDeleter {
    void operator()(Gdiplus::Bitmap* bitmap) const
    {
        g_deleted.push_back("b" + std::to_string(bitmap->GetWidth()));
        delete bitmap;
    }
};

struct CountingHandleDeleter {
    void operator()(HBITMAP handle) const
    {
        g_deleted.push_back("h" + std::to_string(handle->image.width()));
        ReleaseHBitmap()(handle);
    }
};

using CountedThumbnail = BasicGdiThumbnail<CountingBitmapDeleter, CountingHandleDeleter>;

// The width doubles as the object's name in the log, so thumbnails in one test need different
// widths.
CountedThumbnail filled(int width)
{
    return CountedThumbnail(CountedThumbnail::BitmapPtr(new Gdiplus::Bitmap(width, 2)),
                            CountedThumbnail::HandlePtr(GdiBitmap::create(width, 2, 32)));
}

class GdiThumbnailTest : public ::testing::Test {
protected:
    // The log is global and would otherwise carry entries over from the test before.
    void SetUp() override { g_deleted.clear(); }
};

TEST_F(GdiThumbnailTest, MovesHandOverBothAndFreeEachOldObjectOnce)
{
    {
        CountedThumbnail a = filled(1);
        CountedThumbnail b = filled(2);
        CountedThumbnail& self = a;
        // A self-move must neither free nor lose anything.
        a = std::move(self);
        EXPECT_TRUE(g_deleted.empty());
        ASSERT_TRUE(a.bitmap && a.handle);

        // Assignment frees the old picture before the old handle, the reverse of the order on
        // destruction.
        a = std::move(b);
        EXPECT_EQ(g_deleted, (std::vector<std::string>{"b1", "h1"}));
        EXPECT_FALSE(b.bitmap || b.handle);
        EXPECT_EQ(a.bitmap->GetWidth(), 2u);

        CountedThumbnail c(std::move(a));
        EXPECT_FALSE(a.bitmap || a.handle);
        EXPECT_EQ(g_deleted.size(), 2u);
    }
    // Leaving the scope frees only c: its handle, then its picture.
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"b1", "h1", "h2", "b2"}));
}

TEST_F(GdiThumbnailTest, SwapExchangesAndResetFreesPictureThenHandle)
{
    CountedThumbnail a = filled(3);
    CountedThumbnail empty;
    a.swap(empty);
    EXPECT_FALSE(a.bitmap || a.handle);
    ASSERT_TRUE(empty.bitmap && empty.handle);
    EXPECT_TRUE(g_deleted.empty());

    empty.reset();
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"b3", "h3"}));
    // Resetting an empty thumbnail logs nothing, so the count stays at 2.
    empty.reset();
    a.reset();
    EXPECT_EQ(g_deleted.size(), 2u);
}

} // namespace
