#include "platform/ScratchFolder.h"
#include "platformgui/QtTestApp.h"

#include "commonui/ImageFile.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "sysutil/kvzPath.h"

#include <QImageWriter>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace Gdiplus;

// A 30 by 20 picture, red on the left and green on the right.
QImage sample()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(0xFFFF0000u);
    for (int y = 0; y < 20; ++y)
        for (int x = 15; x < 30; ++x)
            image.setPixel(x, y, 0xFF00FF00u);
    return image;
}

std::wstring writeSample(const ScratchFolder& folder, const char* name, const char* format)
{
    const std::wstring path = folder.file(name);
    EXPECT_TRUE(sample().save(QString::fromStdWString(path), format));
    return path;
}

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
    ScratchFolder folder;
};

TEST_F(ImageFileTest, UnknownCompressionMeansJpeg)
{
    CLSID jpeg;
    ASSERT_GE(GetEncoderClsid(L"image/jpeg", &jpeg), 0);
    EXPECT_EQ(GetCompression(CompressionType(2)), jpeg);
    EXPECT_EQ(GetCompression(CompressionType(7)), jpeg);
    EXPECT_NE(GetCompression(CT_PNG), jpeg);
    EXPECT_EQ(GetEncoderClsid(L"image/JPEG", nullptr), -1);
}

std::string identify(const std::wstring& path)
{
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                "print(im.format, im.size[0], im.size[1])\" '"
                                + std::string(QString::fromStdWString(path).toUtf8().constData()) + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[128];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

TEST_F(ImageFileTest, SavedBitmapsReadBackAndAreIdentifiedByTheirFormat)
{
    HBITMAP handle = GdiBitmap::fromImage(sample());
    CBitmap owner;
    owner.Attach(handle);
    const struct {
        CompressionType type;
        const char* file;
        const char* format;
    } cases[] = {{CT_BMP, "s.bmp", "BMP"}, {CT_GIF, "s.gif", "GIF"}, {CT_JPEG, "s.jpg", "JPEG"},
                 {CT_PNG, "s.png", "PNG"}, {CT_TIFF, "s.tif", "TIFF"}};
    for (const auto& c : cases) {
        const std::wstring path = folder.file(c.file);
        ASSERT_NE(SaveBitmap(handle, c.type, path), 0) << c.file;
        auto back = Bitmap::FromFile(path);
        ASSERT_TRUE(back) << c.file;
        Color left;
        back->GetPixel(3, 10, &left);
        EXPECT_NEAR(left.GetR(), 255, 16) << c.file;
        EXPECT_NEAR(left.GetG(), 0, 16) << c.file;
        EXPECT_EQ(identify(path), std::string(c.format) + " 30 20\n");
    }
    EXPECT_EQ(SaveBitmap(nullptr, CT_PNG, folder.file("none.png")), 0);
    EXPECT_EQ(SaveBitmap(handle, CT_PNG, folder.file("missing/dir/x.png")), 0);
}

TEST_F(ImageFileTest, BitmapFromFileTakesTheIconRouteForIcoFiles)
{
    const std::wstring icon = writeSample(folder, "PAGE.ICO", "ico");
    const std::wstring png = writeSample(folder, "page.png", "png");
    // The size applies to pictures, not to icons.
    auto fromIcon = BitmapFromFile(icon, RGB(0, 0, 255), CSize(10, 8), false);
    auto fromPng = BitmapFromFile(png, RGB(0, 0, 255), CSize(10, 8), false);
    ASSERT_TRUE(fromIcon);
    ASSERT_TRUE(fromPng);
    BITMAP info;
    fromIcon->GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 30);
    fromPng->GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 10);
    EXPECT_EQ(info.bmHeight, 8);
    EXPECT_EQ(BitmapFromFile(folder.file("missing.png"), 0, CSize(0, 0), false), nullptr);

    auto grey = BitmapFromFile(png, 0, CSize(0, 0), true);
    ASSERT_TRUE(grey);
    const QRgb px = grey->GetSafeHandle()->image.pixel(2, 2);
    EXPECT_EQ(qRed(px), 76); // trunc(0.3 * 255)
    EXPECT_EQ(qGreen(px), 76);
}

TEST_F(ImageFileTest, ResizeKeepsOrScalesTheWidth)
{
    const std::wstring png = writeSample(folder, "r.png", "png");
    const struct {
        CSize size;
        int width, height;
    } cases[] = {{CSize(-1, 5), 30, 20}, {CSize(200, -1), 200, 20}, {CSize(15, 10), 15, 10}};
    for (const auto& c : cases) {
        HBITMAP handle = ResizeImage(png, c.size);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->image.width(), c.width);
        EXPECT_EQ(handle->image.height(), c.height);
        DeleteObject(handle);
    }
    EXPECT_EQ(ResizeImage(folder.file("none.png"), CSize(-1, -1)), nullptr);
    auto scaled = ResizeBitmap(png, CSize(60, 40));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->GetPixelFormat(), PixelFormat24bppRGB);
}

TEST_F(ImageFileTest, PreMultiplyBlendsOverTheBackground)
{
    CBitmap bitmap;
    bitmap.CreateBitmap(2, 1, 1, 32, nullptr);
    const BYTE original[8] = {10, 20, 30, 0, 200, 100, 50, 0};
    BYTE pixels[8];
    std::copy(original, original + 8, pixels);
    EXPECT_EQ(PreMultiplyRGBChannels(&bitmap, pixels, 255, RGB(1, 2, 3), nullptr), 1);
    EXPECT_EQ(std::vector<BYTE>(pixels, pixels + 8), (std::vector<BYTE>{10, 20, 30, 255, 200, 100, 50, 255}));

    std::copy(original, original + 8, pixels);
    PreMultiplyRGBChannels(&bitmap, pixels, 0, RGB(1, 2, 3), nullptr);
    EXPECT_EQ(std::vector<BYTE>(pixels, pixels + 8), (std::vector<BYTE>{3, 2, 1, 0, 3, 2, 1, 0}));

    const BYTE under[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::copy(original, original + 8, pixels);
    PreMultiplyRGBChannels(&bitmap, pixels, 51, 0, under);
    EXPECT_EQ(std::vector<BYTE>(pixels, pixels + 8), (std::vector<BYTE>{2, 4, 6, 51, 244, 224, 214, 51}));
    EXPECT_EQ(PreMultiplyRGBChannels(&bitmap, nullptr, 0, 0, nullptr), 0);
}

TEST_F(ImageFileTest, GrayScaleTurnsTheKeyColourIntoTheLevel)
{
    for (unsigned bits : {24u, 32u}) {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateBitmap(4, 2, 1, bits, nullptr));
        QImage& image = bitmap.GetSafeHandle()->image;
        image.fill(QColor(0, 0, 255)); // the key colour, at the first row's end too
        image.setPixel(0, 0, qRgb(100, 200, 50));
        ASSERT_NE(GrayScale(&bitmap, 200), 0) << bits;
        const QImage& out = bitmap.GetSafeHandle()->image;
        EXPECT_EQ(out.pixel(3, 0) & 0xFFFFFFu, 0xC8C8C8u) << bits;
        EXPECT_EQ(out.pixel(2, 1) & 0xFFFFFFu, 0xC8C8C8u) << bits;
        // trunc(0.3 * 100 + 0.59 * 200 + 0.11 * 50) = 153; 153 * 200 / 255 = 120.
        EXPECT_EQ(out.pixel(0, 0) & 0xFFFFFFu, 0x787878u) << bits;
    }
    CBitmap mono;
    mono.CreateBitmap(4, 4, 1, 1, nullptr);
    EXPECT_EQ(GrayScale(&mono, 10), 0);
    EXPECT_EQ(GrayScale(nullptr, 10), 0);
}

TEST_F(ImageFileTest, IconStoreFallsBackToTheApplicationIcon)
{
    kvzPath::setPath(kvzPath::Icons, folder.path().wstring());
    writeSample(folder, "button.png", "png");
    auto found = LoadImageFromIconStore(L"button.png");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetWidth(), 30u);
    auto fallback = LoadImageFromIconStore(L"missing.png");
    ASSERT_TRUE(fallback);
    EXPECT_GT(fallback->GetWidth(), 0u);
    kvzPath::setPath(kvzPath::Icons, L"");
    EXPECT_EQ(LoadImageFromResource(nullptr, L"missing", L"PNG"), nullptr);
}

TEST_F(ImageFileTest, LoadingWaitsForAWriterHoldingTheFileLock)
{
    const std::wstring png = writeSample(folder, "locked.png", "png");
    auto access = CSyncedFileAdmin::GetAccess(png);
    std::atomic<bool> loaded{false};
    std::thread reader;
    {
        CriticalSectionLock writer(*access);
        reader = std::thread([&] {
            HBITMAP h = ResizeImage(png, CSize(-1, -1));
            DeleteObject(h);
            auto b = BitmapFromFile(png, 0, CSize(0, 0), false);
            loaded = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(loaded);
    }
    reader.join();
    EXPECT_TRUE(loaded);
}

} // namespace
