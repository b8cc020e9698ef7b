#include "widgets/CShellPidl.h"

#include "platform/ShellNamespace.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/ShellIcons.h"
#include "platform/gui/ShellThumbnails.h"

#include "platform/ScratchFolder.h"
#include "platformgui/QtTestApp.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>
#include <memory>

namespace {

// A bitmap handle that is deleted at the end of the test.
struct BitmapDeleter {
    void operator()(GdiBitmap* bitmap) const { DeleteObject(bitmap); }
};
using OwnedBitmap = std::unique_ptr<GdiBitmap, BitmapDeleter>;

OwnedBitmap thumbnailOf(const std::wstring& path, int width, int height)
{
    return OwnedBitmap(CShellPidl(path.c_str(), nullptr).GetThumbnail(SIZE{width, height}));
}

// 400 x 200: the left half red, the right half blue.
void writeHalvesPicture(const std::filesystem::path& file, const char* format)
{
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, 200, 200, Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), format));
}

TEST(ShellThumbnailTest, PictureIsFittedIntoTheSizeKeepingItsShape)
{
    ScratchFolder scratch;
    writeHalvesPicture(scratch.path() / "halves.png", "PNG");
    const struct {
        int width, height;
        int expectedWidth, expectedHeight;
    } cases[] = {{100, 100, 100, 50}, {100, 20, 40, 20}, {800, 600, 800, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const OwnedBitmap thumbnail = thumbnailOf(scratch.file("halves.png"), c.width, c.height);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->bitsPerPixel(), 32);
        const QImage& image = thumbnail->image;
        ASSERT_EQ(image.size(), QSize(c.expectedWidth, c.expectedHeight));
        EXPECT_EQ(QColor(image.pixel(c.expectedWidth / 10, c.expectedHeight / 2)), QColor(Qt::red));
        EXPECT_EQ(QColor(image.pixel(c.expectedWidth * 9 / 10, c.expectedHeight / 2)), QColor(Qt::blue));
    }
}

TEST(ShellThumbnailTest, NoPictureGivesNull)
{
    ScratchFolder scratch;
    writeHalvesPicture(scratch.path() / "gone.png", "PNG");
    scratch.store("notes.txt", "not a picture");
    const CShellPidl gone(scratch.file("gone.png").c_str(), nullptr);
    std::filesystem::remove(scratch.path() / "gone.png");

    EXPECT_FALSE(thumbnailOf(scratch.file("missing.png"), 100, 100));
    EXPECT_EQ(gone.GetThumbnail(SIZE{100, 100}), nullptr);
    EXPECT_FALSE(thumbnailOf(scratch.file("notes.txt"), 100, 100));
    EXPECT_FALSE(thumbnailOf(scratch.path().wstring(), 100, 100));
    EXPECT_EQ(CShellPidl(CSIDL_DRIVES, nullptr).GetThumbnail(SIZE{100, 100}), nullptr);
    EXPECT_EQ(CShellPidl().GetThumbnail(SIZE{100, 100}), nullptr);
}

TEST(ShellThumbnailTest, PicturesOfOtherFilesComeFromAddedSources)
{
    // A stand-in for a source of movie frames.
    class GreenFrames : public platform::ThumbnailSource {
    public:
        bool handles(const std::wstring& path) const override { return path.ends_with(L".avi"); }
        QImage picture(const std::wstring&) const override
        {
            QImage frame(320, 240, QImage::Format_RGB32);
            frame.fill(Qt::green);
            return frame;
        }
    };
    ScratchFolder scratch;
    scratch.store("clip.avi", "RIFF");
    EXPECT_FALSE(thumbnailOf(scratch.file("clip.avi"), 100, 100));

    const auto source = std::make_shared<GreenFrames>();
    platform::ShellThumbnails::addSource(source);
    const OwnedBitmap thumbnail = thumbnailOf(scratch.file("clip.avi"), 100, 100);
    platform::ShellThumbnails::removeSource(source.get());
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->image.size(), QSize(100, 75));
    EXPECT_EQ(QColor(thumbnail->image.pixel(50, 37)), QColor(Qt::green));
    EXPECT_FALSE(thumbnailOf(scratch.file("clip.avi"), 100, 100));
}

TEST(ShellThumbnailTest, ThreadsMakeThumbnailsWhileSourcesComeAndGo)
{
    class NoFrames : public platform::ThumbnailSource {
    public:
        bool handles(const std::wstring& path) const override { return path.ends_with(L".mpg"); }
        QImage picture(const std::wstring&) const override { return {}; }
    };
    ScratchFolder scratch;
    writeHalvesPicture(scratch.path() / "halves.png", "PNG");
    std::atomic<int> made{0};
    std::vector<std::thread> makers;
    for (int i = 0; i < 3; ++i)
        makers.emplace_back([&] {
            for (int j = 0; j < 10; ++j)
                made += thumbnailOf(scratch.file("halves.png"), 50, 50) != nullptr;
        });
    for (int i = 0; i < 20; ++i) {
        const auto source = std::make_shared<NoFrames>();
        platform::ShellThumbnails::addSource(source);
        platform::ShellThumbnails::removeSource(source.get());
    }
    for (std::thread& maker : makers)
        maker.join();
    EXPECT_EQ(made, 30);
}

TEST(ShellIconTest, EachPictureIsAddedOnceToTheSmallIconList)
{
    qtTestApp();
    ScratchFolder scratch;
    scratch.store("folder/notes.txt", "x");
    const CShellPidl folder(scratch.file("folder").c_str(), nullptr);
    const CShellPidl file(scratch.file("folder/notes.txt").c_str(), nullptr);
    const CShellPidl computer(CSIDL_DRIVES, nullptr);

    const CImageList& icons = platform::ShellIcons::smallImageList();
    ASSERT_GE(icons.GetImageCount(), 1);
    EXPECT_EQ(icons.GetImageSize(), CSize(16, 16));

    const int folderIcon = folder.GetIconIndex(SHGFI_SMALLICON);
    const int openFolderIcon = folder.GetIconIndex(SHGFI_SMALLICON | SHGFI_OPENICON);
    const int fileIcon = file.GetIconIndex(SHGFI_SMALLICON);
    const int computerIcon = computer.GetIconIndex(SHGFI_SMALLICON);
    const int count = icons.GetImageCount();
    for (int index : {folderIcon, openFolderIcon, fileIcon, computerIcon}) {
        ASSERT_TRUE(index >= 0 && index < count) << index;
        const QImage* image = icons.image(index);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(16, 16));
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(image->pixel(x, y)) > 0;
        EXPECT_GT(opaque, 0) << index;
    }
    EXPECT_NE(folderIcon, fileIcon);

    // Asking again, at either size, adds nothing and gives the same index.
    EXPECT_EQ(folder.GetIconIndex(SHGFI_LARGEICON), folderIcon);
    EXPECT_EQ(CShellPidl(scratch.file("folder/").c_str(), nullptr).GetIconIndex(SHGFI_SMALLICON), folderIcon);
    EXPECT_EQ(icons.GetImageCount(), count);
    EXPECT_EQ(CShellPidl().GetIconIndex(SHGFI_SMALLICON), 0);
}

} // namespace
