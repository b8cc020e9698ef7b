/*
 * Draws with the utilsOrvena helpers into small in-memory bitmaps and compares the result pixel by
 * pixel. Gradients and borders are read back as strings of one letter a pixel, so an expected
 * picture can be written out as text. The byte swap and the size fitting are checked on plain
 * values, and the image list test draws the stored images onto a coloured canvas to see both
 * scaling and masking.
 */
#include "commonui/utilsOrvena.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CImageList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kDrawingHelpersTestRed = RGB(255, 0, 0);
constexpr COLORREF kHelpersBlue = RGB(0, 0, 255);

// A white 32-bit bitmap selected into its own device context. Starting from white lets a test
// prove that pixels outside the drawn area were left alone.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    Canvas(int width, int height)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(CRect(0, 0, width, height), kWhite);
    }
    // One letter a pixel: W white, K black, T top colour, B bottom colour,
    // ? anything else.
    std::string row(int y, int width, COLORREF top, COLORREF bottom)
    {
        std::string out;
        for (int x = 0; x < width; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            // White and black are tested before the two caller colours, and top before bottom. A
            // caller colour equal to white or black therefore never shows as T or B, and when both
            // caller colours are the same the letter is T.
            out += c == kWhite ? 'W' : c == kBlack ? 'K' : c == top ? 'T' : c == bottom ? 'B' : '?';
        }
        return out;
    }
};

} // namespace

TEST(DrawingHelpers, DoubleGradientOfOneColourFillsSolidly)
{
    Canvas canvas(4, 6);
    utilsOrvena::DrawDoubleGradient(&canvas.dc, CRect(0, 0, 4, 6), kDrawingHelpersTestRed, kDrawingHelpersTestRed, kDrawingHelpersTestRed, kDrawingHelpersTestRed);
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(canvas.row(y, 4, kDrawingHelpersTestRed, kDrawingHelpersTestRed), "TTTT") << y;
}

TEST(DrawingHelpers, DoubleGradientGivesTheOddRowToTheLowerPart)
{
    Canvas canvas(2, 7);
    // The rectangle is 5 rows high on a canvas of 7. The upper part gets 5 / 2 = 2 rows and the
    // lower part the other 3, while row 5 lies outside the rectangle and has to stay white.
    utilsOrvena::DrawDoubleGradient(&canvas.dc, CRect(0, 0, 2, 5), kDrawingHelpersTestRed, kDrawingHelpersTestRed, kHelpersBlue, kHelpersBlue);
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(canvas.row(y, 2, kDrawingHelpersTestRed, kHelpersBlue), "TT") << y;
    for (int y = 2; y < 5; ++y)
        EXPECT_EQ(canvas.row(y, 2, kDrawingHelpersTestRed, kHelpersBlue), "BB") << y;
    EXPECT_EQ(canvas.row(5, 2, kDrawingHelpersTestRed, kHelpersBlue), "WW");
}

TEST(DrawingHelpers, GradientRunsFromTopToBottom)
{
    Canvas canvas(1, 4);
    utilsOrvena::DrawGradient(&canvas.dc, CRect(0, 0, 1, 4), RGB(0, 0, 0), RGB(200, 100, 40));
    EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(0, 0, 0));
    // The step is the colour difference divided by the height, not by the height less one: row 2
    // of 4 is 200 * 2 / 4 = 100. The last row thus stops short of the end colour.
    EXPECT_EQ(canvas.dc.GetPixel(0, 2), RGB(100, 50, 20));
    // Starting at -1 lets the red value 0 of the first row pass the strict comparison.
    int previous = -1;
    for (int y = 0; y < 4; ++y) {
        EXPECT_GT(GetRValue(canvas.dc.GetPixel(0, y)), previous);
        previous = GetRValue(canvas.dc.GetPixel(0, y));
    }
}

TEST(DrawingHelpers, BorderDrawsEachSideItsBitAsks)
{
    // Equal frame colours keep every frame pixel one letter.
    struct Case {
        int sides;
        std::vector<std::string> rows;
    };
    // The bits are 1 left, 2 top, 4 right and 8 bottom, so 15 draws the whole frame. Each side is
    // two pixels thick, one coloured and one black. On the left and top-to-bottom order differs:
    // the left side has black outermost, while the top, right and bottom sides have the colour
    // outermost.
    const Case cases[] = {
        {1, {"KTWWWW", "KTWWWW", "KTWWWW", "KTWWWW", "KTWWWW"}},
        {4, {"WWWWKT", "WWWWKT", "WWWWKT", "WWWWKT", "WWWWKT"}},
        {2, {"WTTTTT", "WWKKKW", "WWWWWW", "WWWWWW", "WWWWWW"}},
        {8, {"WWWWWW", "WWWWWW", "WWWWWW", "WKKKWW", "BBBBBW"}},
        {15, {"KTTTTT", "KTKKKT", "KTWWKT", "KKKKKT", "TTTTTT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sides);
        Canvas canvas(6, 5);
        // The bottom side alone is drawn in blue so that it reads as B, while the other cases read
        // as T.
        const COLORREF colour = c.sides == 8 ? kHelpersBlue : kDrawingHelpersTestRed;
        utilsOrvena::DrawBorder(&canvas.dc, CRect(0, 0, 6, 5), c.sides, colour, colour);
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(canvas.row(y, 6, kDrawingHelpersTestRed, kHelpersBlue), c.rows[static_cast<std::size_t>(y)]) << y;
    }
}

TEST(DrawingHelpers, BgrToRgbSwapsEveryPixel)
{
    // Two by two pixels take 12 bytes with no padding between the rows. The thirteenth byte, 99,
    // must survive and so shows that the swap stops at the end of the image.
    std::vector<unsigned char> pixels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99};
    utilsOrvena::BGRtoRGB(pixels.data(), 2, 2);
    EXPECT_EQ(pixels, (std::vector<unsigned char>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 99}));
}

TEST(DrawingHelpers, FitKeepsAspectAndNeverEnlarges)
{
    struct Case {
        CSize size, bounds, expected;
    };
    // The scale is the smallest of 1, bounds width / width and bounds height / height. For 400x300
    // in 200x800 that is 200 / 400 = 0.5, giving 200x150. Sizes with a zero or negative side come
    // back unchanged.
    const Case cases[] = {
        {{400, 300}, {800, 800}, {400, 300}},
        {{400, 300}, {200, 800}, {200, 150}},
        {{400, 300}, {800, 150}, {200, 150}},
        {{0, 300}, {800, 150}, {0, 300}},
        {{-4, 300}, {800, 150}, {-4, 300}},
        // No height: nothing to keep the aspect of.
        {{400, 0}, {800, 150}, {400, 0}},
    };
    for (const Case& c : cases) {
        const CSize fitted = utilsOrvena::fitWithAspectRatio(c.size, c.bounds);
        EXPECT_EQ(fitted.cx, c.expected.cx) << c.size.cx << "x" << c.size.cy;
        EXPECT_EQ(fitted.cy, c.expected.cy) << c.size.cx << "x" << c.size.cy;
    }
}

TEST(DrawingHelpers, AddImageScalesWithHalftoneAndMasksTheColour)
{
    constexpr COLORREF kMagenta = RGB(255, 0, 255);
    // Two images side by side, each shrunk to half: red beside the mask
    // colour, then black and white stripes one pixel wide.
    Canvas source(8, 2);
    source.dc.FillSolidRect(CRect(0, 0, 2, 2), kDrawingHelpersTestRed);
    source.dc.FillSolidRect(CRect(2, 0, 4, 2), kMagenta);
    for (int x = 4; x < 8; ++x)
        source.dc.FillSolidRect(CRect(x, 0, x + 1, 2), x % 2 ? kWhite : kBlack);
    // GDI lets a bitmap be selected into only one device context at a time, so the canvas lets go
    // of it before AddImage uses it.
    source.dc.SelectObject(static_cast<CBitmap*>(nullptr));

    CImageList list;
    ASSERT_TRUE(list.Create(2, 1, 0, 0, 1));
    // The size is that of the whole strip after scaling: 4 pixels cut into cells of 2 make the two
    // images counted below.
    utilsOrvena::AddImage(list, source.bitmap, CSize(4, 1), kMagenta);
    ASSERT_EQ(list.GetImageCount(), 2);

    Canvas target(4, 1);
    target.dc.FillSolidRect(CRect(0, 0, 4, 1), kHelpersBlue);
    ASSERT_TRUE(list.Draw(&target.dc, 0, POINT{0, 0}));
    ASSERT_TRUE(list.Draw(&target.dc, 1, POINT{2, 0}));
    EXPECT_EQ(target.dc.GetPixel(0, 0), kDrawingHelpersTestRed);
    // The mask colour lets what lies beneath show.
    EXPECT_EQ(target.dc.GetPixel(1, 0), kHelpersBlue);
    // Black and white averaged, not picked.
    const int grey = GetRValue(target.dc.GetPixel(2, 0));
    // A black and a white pixel average to about 127, whereas picking either one would give 0 or
    // 255. The wide limits leave room for differences in the averaging.
    EXPECT_GT(grey, 40);
    EXPECT_LT(grey, 215);
    EXPECT_FALSE(list.Draw(&target.dc, 2, POINT{0, 0}));
}
