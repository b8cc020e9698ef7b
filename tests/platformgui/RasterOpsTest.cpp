/*
 * Checks the software raster operations pixel by pixel: the bitwise codes, masked copies, clipping
 * at image edges and the fast row copy. The tests fill a source and a target with known words, run
 * one blit and compare the target with values worked out by hand. For the row copy the reference
 * is the slower bltEachPixel, run on an identical target.
 */
#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/RasterOps.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The two words share few bits, so the codes give different results. In the red byte 0x12 and 0x3C
// give 0x3E for OR, 0x10 for AND and 0x2E for XOR; in the green and blue bytes the words are
// complements.
constexpr std::uint32_t kSrc = 0xFF12F0A5u;
constexpr std::uint32_t kDst = 0xFF3C0F5Au;

struct RopCase {
    const char* name;
    DWORD rop;
    std::uint32_t expected;
};

TEST(RasterOpsTest, EachCodeGivesItsBitwiseResultOpaque)
{
    // The alpha byte is set apart from the bitwise result: XOR of two opaque words or inverting
    // one would give alpha 0, but the target must come out opaque. DSTINVERT, for example, turns
    // 0xFF3C0F5A into 0xFFC3F0A5.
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
        // This format stores alpha, so a blit that failed to write 0xFF would be noticed.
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
    // The leftmost pixel is the highest bit: 0x50 is 0101 0000. Rows of such a bitmap are padded
    // to 16 bits, hence the second byte.
    ASSERT_TRUE(mask.CreateBitmap(4, 1, 1, 1, bits));
    QImage src(4, 1, QImage::Format_RGB32);
    src.fill(kSrc);
    // A transparent target pixel kept by the mask stays transparent.
    QImage dst(4, 1, QImage::Format_ARGB32);
    dst.fill(0x00000000u);
    dst.setPixel(3, 0, kDst);
    // The top byte 0xCC, copy the source, applies where the mask is 0; the next byte 0xAA, keep
    // the target, applies where it is 1.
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
    // Target pixel (x, y) reads source pixel (x - 2, y + 1). Of the 10 by 10 asked for, columns 2
    // and 3 and rows 0 and 1 are left, since the target ends at column 3 and the source at row 2.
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
    // Target column x reads mask column x - 1, so column 1 meets the single set bit. Column 0,
    // column 3 and the whole second row fall outside the mask and count as 0. The second code
    // swaps the two operations, so the same mask gives the opposite letters.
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
            // A question mark stands for a pixel that is neither source nor target, so a blended
            // or damaged value cannot pass for either.
            for (int x = 0; x < 4; ++x)
                rows += dst.pixel(x, y) == kSrc ? 'S' : dst.pixel(x, y) == kDst ? 'K' : '?';
        }
        EXPECT_EQ(rows, c.rows) << std::hex << c.rop4;
    }
}

namespace {

// Words that a raw bits copy may leave behind: any alpha, not only 0xFF.
void fillScrambled(QImage& image, std::uint32_t seed)
{
    for (int y = 0; y < image.height(); ++y) {
        // Writes whole 32-bit words straight into the rows, so the image must have a format of 32
        // bits a pixel.
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Unsigned arithmetic wraps, so one seed gives the same sequence on each run.
            seed = seed * 1664525u + 1013904223u;
            row[x] = seed;
        }
    }
}

// The two formats that displays hand to the blit: an 8-bit image with its
// palette (made into a bitmap as a display loads it) and 32-bit words.
std::vector<std::pair<const char*, QImage>> blitSources()
{
    QImage indexed(7, 5, QImage::Format_Indexed8);
    QVector<QRgb> palette;
    // Red is the index itself, so no two palette entries are equal and a wrong lookup changes the
    // colour.
    for (int i = 0; i < 256; ++i)
        palette.push_back(qRgb(i, 255 - i, (i * 7) & 0xFF));
    indexed.setColorTable(palette);
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, static_cast<uint>((x * 37 + y * 91) & 0xFF));
    // The image is taken out of the bitmap before DeleteObject, after which the handle must not be
    // used.
    const HBITMAP fromPalette = GdiBitmap::fromImage(indexed);
    QImage paletted = fromPalette->image;
    DeleteObject(fromPalette);

    QImage words(7, 5, QImage::Format_RGB32);
    fillScrambled(words, 7);
    return {{"8-bit with palette", paletted}, {"32-bit", words}};
}

} // namespace

TEST(RasterOpsTest, RowCopyLeavesTheSamePixelsAsThePixelWalk)
{
    // Source 7 x 5 into target 9 x 7; copied counts what lands in the target.
    const struct {
        const char* name;
        // copied is the part of the blit inside both images. For "past every edge" the target
        // starts at (-3, -2), so source columns 3 to 6 and rows 2 to 4 land in it: 4 * 3 = 12.
        int x, y, width, height, sx, sy, copied;
    } cases[] = {
        {"inside, offset source", 2, 1, 4, 3, 1, 1, 12},
        {"past the target's left", -2, 1, 5, 3, 0, 0, 9},
        {"past the target's right", 6, 1, 10, 3, 0, 0, 9},
        {"past the target's top", 1, -3, 4, 6, 0, 0, 8},
        {"past the target's bottom", 1, 5, 4, 10, 0, 0, 8},
        {"before the source's left and top", 0, 0, 6, 4, -2, -1, 12},
        {"past the source's right and bottom", 0, 0, 9, 7, 4, 3, 6},
        {"past every edge", -3, -2, 20, 20, 0, 0, 12},
        {"wholly outside", 12, 0, 3, 3, 0, 0, 0},
        {"empty", 1, 1, 0, 3, 0, 0, 0},
    };
    const QImage::Format targets[] = {QImage::Format_RGB32, QImage::Format_ARGB32};
    for (const auto& [sourceName, source] : blitSources())
        for (const QImage::Format format : targets)
            for (const auto& c : cases) {
                QImage rows(9, 7, format);
                // Both targets have to start with the same words, or pixels outside the blit would
                // differ for reasons unrelated to it.
                fillScrambled(rows, 3);
                QImage walked = rows.copy();
                const QImage before = rows.copy();
                rasterops::blt(rows, c.x, c.y, c.width, c.height, &source, c.sx, c.sy, SRCCOPY);
                rasterops::bltEachPixel(walked, c.x, c.y, c.width, c.height, &source, c.sx, c.sy, SRCCOPY);
                int changed = 0;
                for (int y = 0; y < rows.height(); ++y)
                    for (int x = 0; x < rows.width(); ++x) {
                        // Counting changed pixels guards against both blits being wrong in the
                        // same way, such as copying nothing. It works because the source words
                        // differ from the scrambled target at the places copied.
                        changed += rows.pixel(x, y) != before.pixel(x, y);
                        ASSERT_EQ(rows.pixel(x, y), walked.pixel(x, y))
                            << sourceName << " into format " << format << ", " << c.name << " at " << x << "," << y;
                    }
                EXPECT_EQ(changed, c.copied) << sourceName << " into format " << format << ", " << c.name;
            }
}
