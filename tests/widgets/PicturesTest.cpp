/*
 * Draws pictures and bitmaps on a memory canvas and checks the result by reading single pixels.
 * The canvas starts in one background colour, so a pixel that still has it was not painted. Most
 * size checks pair the last pixel inside the drawn area with the first one outside, which catches
 * a side that is one pixel off. The images are a PNG from the test data, named resources, and a
 * small striped bitmap that writeStripes puts in a scratch folder.
 */
#include "widgets/CPicture.h"
#include "widgets/MaskedBitmap.h"

#include "platform/ScratchFolder.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "sysutil/kvzPath.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

namespace {

// Differs from the four stripe colours used below, so an unpainted pixel cannot be taken for a
// painted one.
constexpr COLORREF kBackground = RGB(10, 200, 10);
constexpr COLORREF kPictureBlue = RGB(0x33, 0x66, 0xCC);

// A memory context of 32-bit pixels at 96 pixels per inch, filled with the
// background colour.
struct Canvas {
    explicit Canvas(int width = 160, int height = 100)
    {
        // No pixel data is passed, so the contents are undefined until FillSolidRect below. The
        // bitmap must be selected before image() is used, as the resolution is set on the selected
        // image.
        bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        // 96 pixels per inch: 3780 per metre.
        dc.image()->setDotsPerMeterX(3780);
        dc.image()->setDotsPerMeterY(3780);
        dc.FillSolidRect(CRect(0, 0, width, height), kBackground);
    }
    // Declared before the context so that it is destroyed after it, as the context still has the
    // bitmap selected.
    CBitmap bitmap;
    CDC dc;
};

std::string pictureFile()
{
    return (kvztest::dataFolder() / "widgets" / "hundred.png").string();
}

} // namespace

// Each form of Draw has to answer false. Pixel (1, 1) is the target of the positioned calls and
// lies inside the area of the others, so its colour shows that none of them painted.
TEST(Picture, EmptyPictureHasNoSizeAndDrawsNothing)
{
    Canvas canvas;
    CPicture picture;
    EXPECT_FALSE(picture.IsValid());
    EXPECT_EQ(picture.GetSize(&canvas.dc), CSize(0, 0));
    EXPECT_FALSE(picture.Draw(&canvas.dc));
    EXPECT_FALSE(picture.Draw(&canvas.dc, 2.0));
    EXPECT_FALSE(picture.Draw(&canvas.dc, CPoint(1, 1)));
    EXPECT_FALSE(picture.Draw(&canvas.dc, CPoint(1, 1), 0.5));
    EXPECT_FALSE(picture.Draw(&canvas.dc, CPoint(1, 1), CSize(5, 5)));
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), kBackground);
}

TEST(Picture, SizeFollowsTheResolutionAndDrawingTruncatesScaledSides)
{
    // 100 pixels at 100 per inch: 2540 HIMETRIC units, 96 pixels at 96 per inch.
    Canvas canvas;
    CPicture picture;
    ASSERT_TRUE(picture.Load(CString(QString::fromStdString(pictureFile()).toStdWString())));
    // The height works the same way: 50 pixels at 100 per inch are 1270 units, and 1270 x 96 /
    // 2540 = 48.
    EXPECT_EQ(picture.GetSize(&canvas.dc), CSize(96, 48));
    Canvas fine;
    // 192 per inch is 192 / 0.0254 = 7559.06 per metre, stored as 7559. Converted back that is
    // 191.9986, so GetDeviceCaps has to round and not truncate to give 192.
    fine.dc.image()->setDotsPerMeterX(7559);
    fine.dc.image()->setDotsPerMeterY(7559);
    EXPECT_EQ(fine.dc.GetDeviceCaps(LOGPIXELSX), 192);
    EXPECT_EQ(picture.GetSize(&fine.dc), CSize(192, 96));

    EXPECT_TRUE(picture.Draw(&canvas.dc));
    EXPECT_EQ(canvas.dc.GetPixel(95, 47), kPictureBlue);
    EXPECT_EQ(canvas.dc.GetPixel(96, 20), kBackground);
    EXPECT_EQ(canvas.dc.GetPixel(20, 48), kBackground);

    // 96 x 0.51 = 48.96 and 48 x 0.51 = 24.48: 48 by 24.
    Canvas scaled;
    EXPECT_TRUE(picture.Draw(&scaled.dc, CPoint(10, 10), 0.51));
    // The last painted pixel is 10 + 48 - 1 = 57 across and 10 + 24 - 1 = 33 down. Rounding 48.96
    // up to 49 would paint column 58, which the next check forbids.
    EXPECT_EQ(scaled.dc.GetPixel(57, 33), kPictureBlue);
    EXPECT_EQ(scaled.dc.GetPixel(58, 20), kBackground);
    EXPECT_EQ(scaled.dc.GetPixel(20, 34), kBackground);
    EXPECT_EQ(scaled.dc.GetPixel(9, 9), kBackground);

    Canvas sized;
    EXPECT_TRUE(picture.Draw(&sized.dc, CPoint(5, 6), CSize(7, 3)));
    // An explicit size is used as given, without keeping the picture's proportions: 5 + 7 - 1 = 11
    // across and 6 + 3 - 1 = 8 down.
    EXPECT_EQ(sized.dc.GetPixel(11, 8), kPictureBlue);
    EXPECT_EQ(sized.dc.GetPixel(12, 8), kBackground);
    EXPECT_EQ(sized.dc.GetPixel(11, 9), kBackground);
}

TEST(Picture, ResourcesLoadByTypeAndName)
{
    Canvas canvas;
    CPicture picture;
    ASSERT_TRUE(picture.Load(CString(L"PICTURE"), CString(L"hundred")));
    EXPECT_EQ(picture.GetSize(&canvas.dc), CSize(96, 48));

    // A failed load leaves the picture empty, not as it was.
    EXPECT_FALSE(picture.Load(CString(L"PICTURE"), CString(L"missing")));
    EXPECT_FALSE(picture.IsValid());
    EXPECT_FALSE(picture.Load(CString(L"PICTURE"), CString(L"empty")));
    EXPECT_FALSE(picture.IsValid());
    EXPECT_FALSE(picture.Load(CString(L"/nonexistent/picture.png")));
    EXPECT_FALSE(picture.IsValid());

    ScratchFolder folder;
    // This file exists and can be read, so the refusal comes from its contents.
    EXPECT_FALSE(picture.Load(CString(folder.write("text.png", "not a picture"))));
    EXPECT_FALSE(picture.IsValid());
}

namespace {

// A 4 by 4 bitmap file: black left column, red second, blue third and white
// right column.
std::wstring writeStripes(const ScratchFolder& folder, const std::string& name)
{
    QImage image(4, 4, QImage::Format_RGB32);
    const QColor columns[] = {Qt::black, Qt::red, Qt::blue, Qt::white};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            image.setPixelColor(x, y, columns[x]);
    }
    const std::wstring path = folder.file(name);
    image.save(QString::fromStdWString(path), "BMP");
    return path;
}

} // namespace

// A failed load differs from that of CPicture: the bitmap keeps the handle it had. An empty bitmap
// has size 0 by 0, and drawing without a context answers false.
TEST(MaskedBitmap, LoadsBitmapFilesAndDrawsThemPlainly)
{
    ScratchFolder folder;
    CBitmap bitmap;
    EXPECT_FALSE(MaskedBitmap::LoadFromFile(bitmap, folder.file("missing.bmp").c_str()));
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
    EXPECT_FALSE(MaskedBitmap::Draw(nullptr, bitmap, 0, 0));
    EXPECT_EQ(MaskedBitmap::GetSize(bitmap), CSize(0, 0));

    ASSERT_TRUE(MaskedBitmap::LoadFromFile(bitmap, writeStripes(folder, "stripes.bmp").c_str()));
    EXPECT_EQ(MaskedBitmap::GetSize(bitmap), CSize(4, 4));
    const HBITMAP loaded = bitmap.GetSafeHandle();
    EXPECT_FALSE(MaskedBitmap::LoadFromFile(bitmap, folder.file("missing.bmp").c_str()));
    EXPECT_EQ(bitmap.GetSafeHandle(), loaded);

    Canvas canvas;
    EXPECT_TRUE(MaskedBitmap::Draw(&canvas.dc, bitmap, 3, 2));
    // Drawn at (3, 2), column x lands at 3 + x and the last row at 2 + 3 = 5. Red is thus at 4,
    // white at 6, and 7 is the first column outside.
    EXPECT_EQ(canvas.dc.GetPixel(3, 2), RGB(0, 0, 0));
    EXPECT_EQ(canvas.dc.GetPixel(4, 5), RGB(255, 0, 0));
    EXPECT_EQ(canvas.dc.GetPixel(6, 5), RGB(255, 255, 255));
    EXPECT_EQ(canvas.dc.GetPixel(7, 5), kBackground);

    // By name from the Icons folder.
    kvzPath::setPath(kvzPath::Icons, folder.path().wstring() + L"/");
    writeStripes(folder, "pictogram.bmp");
    CBitmap stored;
    EXPECT_TRUE(MaskedBitmap::LoadFromIconStore(stored, L"pictogram.bmp"));
    EXPECT_EQ(MaskedBitmap::GetSize(stored), CSize(4, 4));
    EXPECT_FALSE(MaskedBitmap::LoadFromIconStore(stored, L"other.bmp"));
    kvzPath::setPath(kvzPath::Icons, L"");
}

// The last argument is a divisor for the part that is drawn; with 0 the whole bitmap appears, as
// the white pixel at (3, 3) shows.
TEST(MaskedBitmap, TransparentColourIsLeftOut)
{
    ScratchFolder folder;
    CBitmap bitmap;
    ASSERT_TRUE(MaskedBitmap::LoadFromFile(bitmap, writeStripes(folder, "stripes.bmp").c_str()));

    // Key 0: the black column shows the background.
    Canvas black;
    EXPECT_TRUE(MaskedBitmap::DrawTransparent(&black.dc, bitmap, 0, 0, RGB(0, 0, 0), 0));
    EXPECT_EQ(black.dc.GetPixel(0, 3), kBackground);
    EXPECT_EQ(black.dc.GetPixel(1, 3), RGB(255, 0, 0));
    EXPECT_EQ(black.dc.GetPixel(2, 3), RGB(0, 0, 255));
    EXPECT_EQ(black.dc.GetPixel(3, 3), RGB(255, 255, 255));

    // A blue key hides the blue column, not the red one.
    Canvas blue;
    // A COLORREF keeps red in its low byte, while an RGB32 image pixel keeps blue there. A key
    // compared without swapping the two would hide the red column instead.
    EXPECT_TRUE(MaskedBitmap::DrawTransparent(&blue.dc, bitmap, 0, 0, RGB(0, 0, 255), 0));
    EXPECT_EQ(blue.dc.GetPixel(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(blue.dc.GetPixel(2, 0), kBackground);
    EXPECT_EQ(blue.dc.GetPixel(0, 0), RGB(0, 0, 0));

    // Divisor 2: the top-left 2 by 2 at its own scale.
    Canvas quarter;
    // 4 / 2 = 2 pixels a side, starting at (5, 5): the black column at 5 is left out, red is at 6,
    // and column 7 and row 7 lie outside.
    EXPECT_TRUE(MaskedBitmap::DrawTransparent(&quarter.dc, bitmap, 5, 5, RGB(0, 0, 0), 2));
    EXPECT_EQ(quarter.dc.GetPixel(5, 5), kBackground);
    EXPECT_EQ(quarter.dc.GetPixel(6, 6), RGB(255, 0, 0));
    EXPECT_EQ(quarter.dc.GetPixel(7, 6), kBackground);
    EXPECT_EQ(quarter.dc.GetPixel(6, 7), kBackground);

    CBitmap none;
    EXPECT_FALSE(MaskedBitmap::DrawTransparent(&quarter.dc, none, 0, 0, 0, 0));
}
