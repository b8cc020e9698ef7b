#include "platformgui/QtTestApp.h"

#include "platform/ScratchFolder.h"
#include "platform/gui/GdiplusBitmap.h"
#include "widgets/ImageRepository.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace {

// Pictures written in a scratch folder: a 64 x 64 icon, and a bitmap and a
// PNG whose left half is magenta.
class PictureFiles : public ::testing::Test {
protected:
    PictureFiles()
    {
        qtTestApp();
        // The repository is process-wide: pictures other windows of this
        // program loaded before stay in it.
        ImageRepository::Destroy();
        QImage half(8, 4, QImage::Format_RGB32);
        half.fill(qRgb(0, 128, 0));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                half.setPixel(x, y, qRgb(255, 0, 255));
        half.save(QString::fromStdWString(path("half.bmp")), "BMP");
        half.save(QString::fromStdWString(path("half.png")), "PNG");
        QImage icon(64, 64, QImage::Format_ARGB32);
        icon.fill(qRgb(10, 20, 30));
        icon.save(QString::fromStdWString(path("X.ICO")), "ICO");
    }
    ~PictureFiles() override { ImageRepository::Destroy(); }

    std::wstring path(const std::string& name) const { return scratch.file(name); }

    ScratchFolder scratch;
};

QRgb bitmapPixel(const Gdiplus::Bitmap* bitmap, int x, int y)
{
    return bitmap->image().pixel(x, y);
}

} // namespace

TEST_F(PictureFiles, IconsLoadAt32By32UnderTheirOwnKey)
{
    const Gdiplus::Bitmap* upper = ImageRepository::GetImage(path("X.ICO"), 0xFFFFFFFFul);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->GetWidth(), 32u);
    EXPECT_EQ(upper->GetHeight(), 32u);
    EXPECT_EQ(qRed(bitmapPixel(upper, 16, 16)), 10);
    EXPECT_EQ(ImageRepository::GetImage(path("X.ICO").c_str(), 0xFFFFFFFFul), upper);

    // The same file under another spelling is a second entry; the
    // extension's case does not matter.
    std::filesystem::copy_file(scratch.path() / "X.ICO", scratch.path() / "x.ico");
    const Gdiplus::Bitmap* lower = ImageRepository::GetImage(path("x.ico"), 0xFFFFFFFFul);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(lower, upper);
    EXPECT_EQ(lower->GetWidth(), 32u);
    EXPECT_EQ(ImageRepository::m_images.size(), 2u);
}

TEST_F(PictureFiles, BitmapKeyOfTheFirstRequestHolds)
{
    const Gdiplus::Bitmap* keyed = ImageRepository::GetImage(path("half.bmp"), 0x00FF00FFul);
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(qAlpha(bitmapPixel(keyed, 1, 1)), 0);
    EXPECT_EQ(bitmapPixel(keyed, 6, 1), qRgba(0, 128, 0, 255));
    EXPECT_EQ(ImageRepository::GetImage(path("half.bmp"), 0xFFFFFFFFul), keyed);
    EXPECT_EQ(qAlpha(bitmapPixel(keyed, 1, 1)), 0);
}

TEST_F(PictureFiles, KeysApplyOnlyToBitmaps)
{
    const Gdiplus::Bitmap* png = ImageRepository::GetImage(path("half.png"), 0x00FF00FFul);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(bitmapPixel(png, 1, 1), qRgba(255, 0, 255, 255));
}

TEST_F(PictureFiles, EmptyAndUnreadablePaths)
{
    EXPECT_EQ(ImageRepository::GetImage(std::wstring(), 0xFFFFFFFFul), nullptr);
    EXPECT_EQ(ImageRepository::GetImage(static_cast<const wchar_t*>(nullptr), 0xFFFFFFFFul), nullptr);
    EXPECT_TRUE(ImageRepository::m_images.empty());

    // Unreadable icons and keyed bitmaps are cached as null, other pictures
    // as empty bitmaps; neither is read again.
    EXPECT_EQ(ImageRepository::GetImage(path("none.ico"), 0xFFFFFFFFul), nullptr);
    EXPECT_EQ(ImageRepository::GetImage(path("none.bmp"), 0x00FF00FFul), nullptr);
    const Gdiplus::Bitmap* png = ImageRepository::GetImage(path("none.png"), 0xFFFFFFFFul);
    ASSERT_NE(png, nullptr);
    EXPECT_NE(png->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(ImageRepository::m_images.size(), 3u);
    scratch.store("none.ico", "");
    EXPECT_EQ(ImageRepository::GetImage(path("none.ico"), 0xFFFFFFFFul), nullptr);
    EXPECT_EQ(ImageRepository::m_images.size(), 3u);
}
