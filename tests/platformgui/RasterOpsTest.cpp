#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/RasterOps.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kSrc = 0xFF12F0A5u;
constexpr std::uint32_t kDst = 0xFF3C0F5Au;

struct RopCase {
    const char* name;
    DWORD rop;
    std::uint32_t expected;
};

TEST(RasterOpsTest, EachCodeGivesItsBitwiseResultOpaque)
{
    const RopCase cases[] = {
        {"SRCCOPY", SRCCOPY, kSrc},
        {"SRCPAINT", SRCPAINT, 0xFF000000u | ((kSrc | kDst) & 0xFFFFFF)},
        {"SRCAND", SRCAND, 0xFF000000u | (kSrc & kDst & 0xFFFFFF)},
        {"SRCINVERT", SRCINVERT, 0xFF000000u | ((kSrc ^ kDst) & 0xFFFFFF)},
        {"DSTINVERT", DSTINVERT, 0xFF000000u | (~kDst & 0xFFFFFF)},
        {"BLACKNESS", BLACKNESS, 0xFF000000u},
        {"WHITENESS", WHITENESS, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        QImage src(2, 1, QImage::Format_RGB32);
        src.fill(kSrc);
        QImage dst(2, 1, QImage::Format_ARGB32);
        dst.fill(kDst);
        rasterops::blt(dst, 0, 0, 2, 1, &src, 0, 0, c.rop);
        EXPECT_EQ(dst.pixel(0, 0), c.expected) << c.name;
    }
}

TEST(RasterOpsTest, MaskBitZeroCopiesTheSourceAndOneKeepsTheTarget)
{
    CBitmap mask;
    // One row of 4 pixels: 0 1 0 1.
    const std::uint8_t bits[2] = {0x50, 0x00};
    ASSERT_TRUE(mask.CreateBitmap(4, 1, 1, 1, bits));
    QImage src(4, 1, QImage::Format_RGB32);
    src.fill(kSrc);
    // A transparent target pixel kept by the mask stays transparent.
    QImage dst(4, 1, QImage::Format_ARGB32);
    dst.fill(0x00000000u);
    dst.setPixel(3, 0, kDst);
    rasterops::maskBlt(dst, 0, 0, 4, 1, src, 0, 0, *mask.GetSafeHandle(), 0, 0, 0xCCAA0000u);
    EXPECT_EQ(dst.pixel(0, 0), kSrc);
    EXPECT_EQ(dst.pixel(1, 0), 0x00000000u);
    EXPECT_EQ(dst.pixel(2, 0), kSrc);
    EXPECT_EQ(dst.pixel(3, 0), kDst);
}

TEST(RasterOpsTest, BlitsAreClippedToBothImages)
{
    QImage src(3, 3, QImage::Format_RGB32);
    src.fill(kSrc);
    QImage dst(4, 4, QImage::Format_RGB32);
    dst.fill(kDst);
    rasterops::blt(dst, 2, -1, 10, 10, &src, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.pixel(1, 0), kDst);
    EXPECT_EQ(dst.pixel(2, 0), kSrc);
    EXPECT_EQ(dst.pixel(3, 1), kSrc);
    EXPECT_EQ(dst.pixel(3, 2), kDst); // source row 3 does not exist
}

} // namespace

TEST(RasterOpsTest, AMaskSmallerThanTheBlitReadsZeroAroundItsOrigin)
{
    CBitmap mask;
    // One row of 2 pixels: 1 0, placed one column left of the target.
    const std::uint8_t bits[2] = {0x80, 0x00};
    ASSERT_TRUE(mask.CreateBitmap(2, 1, 1, 1, bits));
    QImage src(4, 2, QImage::Format_RGB32);
    src.fill(kSrc);
    const struct {
        DWORD rop4;
        const char* rows; // S copied, K kept
    } cases[] = {{0xCCAA0000u, "SKSS/SSSS"}, {0xAACC0000u, "KSKK/KKKK"}};
    for (const auto& c : cases) {
        QImage dst(4, 2, QImage::Format_ARGB32);
        dst.fill(kDst);
        rasterops::maskBlt(dst, 0, 0, 4, 2, src, 0, 0, *mask.GetSafeHandle(), -1, 0, c.rop4);
        std::string rows;
        for (int y = 0; y < 2; ++y) {
            if (y)
                rows += '/';
            for (int x = 0; x < 4; ++x)
                rows += dst.pixel(x, y) == kSrc ? 'S' : dst.pixel(x, y) == kDst ? 'K' : '?';
        }
        EXPECT_EQ(rows, c.rows) << std::hex << c.rop4;
    }
}
