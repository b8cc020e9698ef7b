#include "lumbo-image/output/PictureSaver.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QImage greyPicture(int level)
{
    QImage picture(32, 24, QImage::Format_Grayscale8);
    picture.fill(level);
    return picture;
}

TEST(PictureSaverTest, OfferedPicturesAreSavedWholeOnTheSaversThread)
{
    ScratchFolder scratch;
    lumbo_image::PictureSaver saver(8);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(saver.offer(greyPicture(40 * i), scratch.path() / ("p" + std::to_string(i) + ".png")));
    saver.drain();
    EXPECT_EQ(saver.saved(), 5);
    EXPECT_EQ(saver.dropped(), 0);
    EXPECT_TRUE(saver.failure().empty());
    for (int i = 0; i < 5; ++i) {
        const QImage back(QString::fromStdString((scratch.path() / ("p" + std::to_string(i) + ".png")).string()));
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(qGray(back.pixel(3, 3)), 40 * i);
    }
}

// The saver holds at most its capacity: pictures offered beyond it are
// counted as dropped, never queued without bound. The first picture's file
// is a pipe nobody reads yet, so the saver's thread waits in its open: of
// three pictures offered at most two (one waiting, one being written) are
// taken.
TEST(PictureSaverTest, PicturesOfferedWhileItIsFullAreCountedAsDropped)
{
    ScratchFolder scratch;
    const std::filesystem::path first = scratch.path() / "a.png";
    const std::string pipe = first.string() + ".part";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    lumbo_image::PictureSaver saver(1);
    int accepted = 0;
    for (const char* name : {"a.png", "b.png", "c.png"})
        accepted += saver.offer(greyPicture(90), scratch.path() / name) ? 1 : 0;
    EXPECT_LE(accepted, 2);
    EXPECT_EQ(saver.dropped(), 3 - accepted);
    // Let the blocked save go on: read what it writes.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    saver.drain();
    ::close(reader);
    EXPECT_EQ(saver.dropped(), 3 - accepted);
}

// A failed save is reported with the path and the system's reason; what is
// offered after it is dropped, and nothing is left under a temporary name.
TEST(PictureSaverTest, AFailedSaveIsReportedAndStopsTheSaving)
{
    ScratchFolder scratch;
    lumbo_image::PictureSaver saver(4);
    const std::filesystem::path missing = scratch.path() / "no-such-folder" / "p.png";
    ASSERT_TRUE(saver.offer(greyPicture(10), missing));
    saver.drain();
    EXPECT_EQ(saver.saved(), 0);
    EXPECT_EQ(saver.failure(), "cannot save " + missing.string() + ": No such file or directory");
    EXPECT_FALSE(saver.offer(greyPicture(20), scratch.path() / "later.png"));
    saver.drain();
    EXPECT_EQ(saver.dropped(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

} // namespace
