/*
 * Saves a small picture in five formats and reads it back, checks how loading and saving report
 * failure, and converts a bitmap with transparency to a GDI handle and back. The quadrant picture
 * feeds the format and failure tests, and its flat areas let lossless and lossy formats share one
 * comparison.
 */
#include "platform/ScratchFolder.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Gdiplus;

// Gives null when no encoder has the MIME type. The format test asserts against that first,
// because Save refuses a null encoder.
const CLSID* encoderOf(const std::wstring& mime)
{
    for (const auto& codec : GetImageEncoders())
        if (codec.MimeType == mime)
            return &codec.Clsid;
    return nullptr;
}

// Four flat quadrants, so that even JPEG keeps each colour near its centre.
Bitmap quadrants()
{
    Bitmap bitmap(32, 24, PixelFormat32bppRGB);
    Graphics g(&bitmap);
    const Color colours[4] = {Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255), Color(255, 255, 255)};
    for (int i = 0; i < 4; ++i) {
        SolidBrush brush(colours[i]);
        // The low bit of i picks the column and i / 2 the row: i = 3 gives x 16 and y 12, the
        // bottom right quadrant.
        g.FillRectangle(&brush, Rect{(i % 2) * 16, (i / 2) * 12, 16, 12});
    }
    return bitmap;
}

TEST(ImageFormatTest, EachFormatReadsBackWithItsSizeAndPixels)
{
    ScratchFolder folder;
    const Bitmap original = quadrants();
    const struct {
        const wchar_t* mime;
        const char* file;
        // Largest difference allowed in each colour channel; 0 demands an exact match.
        int tolerance;
    } formats[] = {{L"image/bmp", "a.bmp", 0}, {L"image/png", "a.png", 0}, {L"image/tiff", "a.tif", 0},
                   {L"image/gif", "a.gif", 0}, {L"image/jpeg", "a.jpg", 40}};
    for (const auto& f : formats) {
        const std::wstring path = folder.file(f.file);
        ASSERT_NE(encoderOf(f.mime), nullptr);
        ASSERT_EQ(original.Save(path, encoderOf(f.mime)), Ok) << f.file;
        auto back = Bitmap::FromFile(path);
        ASSERT_TRUE(back) << f.file;
        EXPECT_EQ(back->GetWidth(), 32u);
        EXPECT_EQ(back->GetHeight(), 24u);
        // These are the centres of the 16 x 12 quadrants, as far as possible from the edges where
        // JPEG mixes neighbouring colours.
        for (const auto& [x, y] : {std::pair{8, 6}, {24, 6}, {8, 18}, {24, 18}}) {
            Color want, got;
            original.GetPixel(x, y, &want);
            back->GetPixel(x, y, &got);
            EXPECT_NEAR(got.GetR(), want.GetR(), f.tolerance) << f.file << " " << x << "," << y;
            EXPECT_NEAR(got.GetG(), want.GetG(), f.tolerance) << f.file;
            EXPECT_NEAR(got.GetB(), want.GetB(), f.tolerance) << f.file;
        }
    }
}

TEST(ImageFormatTest, MissingOrUndecodableFilesGiveNoBitmap)
{
    ScratchFolder folder;
    // The constructor cannot return null, so it keeps the failure as a status; FromFile gives a
    // null pointer instead.
    EXPECT_EQ(Bitmap(folder.file("none.png")).GetLastStatus(), FileNotFound);
    folder.write("junk.png", "not a picture");
    EXPECT_EQ(Bitmap::FromFile(folder.file("junk.png")), nullptr);
    EXPECT_EQ(quadrants().Save(folder.file("x.png"), nullptr), InvalidParameter);
}

TEST(ImageFormatTest, HandleConversionLaysThePictureOverTheBackground)
{
    Bitmap picture(2, 1, PixelFormat32bppARGB);
    picture.SetPixel(0, 0, Color(255, 10, 20, 30));
    // Fully transparent, yet with a colour of its own: the 99s must not reach the result, where
    // the background 200, 100, 50 is expected.
    picture.SetPixel(1, 0, Color(0, 99, 99, 99));
    HBITMAP handle = nullptr;
    ASSERT_EQ(picture.GetHBITMAP(Color(255, 200, 100, 50), &handle), Ok);
    CBitmap owner;
    // The owner takes the handle over and stays in scope while the bitmap is read back from it.
    owner.Attach(handle);
    auto back = Bitmap::FromHBITMAP(handle);
    Color c;
    back->GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), Color(10, 20, 30).GetValue());
    back->GetPixel(1, 0, &c);
    EXPECT_EQ(c.GetValue(), Color(200, 100, 50).GetValue());
}

} // namespace
