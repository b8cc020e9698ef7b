#include "console/CShockwaveFlash.h"
#include "platform/ChildOutput.h"
#include "platform/ScratchFolder.h"
#include "platform/avi/MediaClock.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/LogLineCapture.h"
#include "Eventually.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::avi::MediaClock;
using platform::avi::MediaPlayer;

// An SWF of FLV video: a second each of red, blue and green.
std::filesystem::path videoMovie(const ScratchFolder& folder)
{
    const std::filesystem::path path = folder.path() / "tutorial.swf";
    const platform::ChildOutput made = platform::runForOutput(
        "/usr/bin/ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i",
         "color=c=red:s=64x48:r=10:d=1[a];color=c=blue:s=64x48:r=10:d=1[b];color=c=lime:s=64x48:r=10:d=1[c];"
         "[a][b][c]concat=n=3:v=1[out0]",
         "-c:v", "flv1", path.string()},
        1 << 16, std::chrono::seconds(60));
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return path;
}

// An SWF of one vector frame: a header, a background colour, a frame and
// the end, with no video in it.
std::filesystem::path vectorMovie(const ScratchFolder& folder)
{
    std::vector<std::uint8_t> bytes{'F', 'W', 'S', 6, 0, 0, 0, 0,
                                    0x00,                   // an empty frame rectangle
                                    0x00, 0x0C, 0x01, 0x00, // 12 frames a second, one frame
                                    0x43, 0x02, 0xFF, 0x00, 0x00, // background red
                                    0x40, 0x00,             // show the frame
                                    0x00, 0x00};            // end
    bytes[4] = static_cast<std::uint8_t>(bytes.size());
    const std::filesystem::path path = folder.path() / "vector.swf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

struct FlashRig {
    FlashRig()
    {
        qtTestApp();
        MediaClock::setDefault(clock);
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        flash = std::make_unique<CShockwaveFlash>();
        EXPECT_TRUE(flash->Create(nullptr, L"flashviewer", WS_CHILD | WS_VISIBLE, CRect(50, 50, 250, 150), &parent,
                                  11011));
    }
    ~FlashRig()
    {
        flash.reset();
        MediaClock::setDefault(nullptr);
    }
    // The middle of the window's picture.
    QRgb shown() { return flash->backBuffer().pixel(100, 50); }
    bool shows(QRgb colour)
    {
        return runQtUntil([&] {
            const QRgb p = shown();
            return std::abs(qRed(p) - qRed(colour)) < 30 && std::abs(qGreen(p) - qGreen(colour)) < 30 &&
                   std::abs(qBlue(p) - qBlue(colour)) < 30;
        });
    }
    void advance(double seconds)
    {
        clock->advance(seconds);
        ASSERT_TRUE(flash->player().waitUntilCaughtUp(kvztest::kPatience));
    }

    std::shared_ptr<MediaClock> clock = MediaClock::manual();
    ScratchFolder folder;
    CWnd parent;
    std::unique_ptr<CShockwaveFlash> flash;
};

} // namespace

TEST(FlashWindowTest, PlaysTheVideoOfAMovieAndStops)
{
    FlashRig rig;
    EXPECT_EQ(rig.flash->GetWindowText(), L"flashviewer");
    EXPECT_EQ(rig.flash->GetDlgCtrlID(), 11011u);
    const std::filesystem::path movie = videoMovie(rig.folder);
    rig.flash->LoadMovie(0, CString(movie.wstring()));
    EXPECT_EQ(rig.flash->player().mode(), MediaPlayer::Mode::Playing);
    EXPECT_TRUE(rig.shows(qRgb(255, 0, 0)));
    rig.advance(1.5);
    EXPECT_TRUE(rig.shows(qRgb(0, 0, 255)));

    rig.flash->Stop();
    EXPECT_EQ(rig.flash->player().mode(), MediaPlayer::Mode::Stopped);
    rig.advance(1.0);
    EXPECT_TRUE(rig.shows(qRgb(0, 0, 255)));
}

TEST(FlashWindowTest, AMovieItCannotDecodeIsLoggedAndShowsNothing)
{
    FlashRig rig;
    const std::filesystem::path movie = vectorMovie(rig.folder);
    const auto lines = LogLineCapture::during([&] { rig.flash->LoadMovie(0, CString(movie.wstring())); });
    EXPECT_EQ(linesWith(lines, L"cannot be played").size(), 1u);
    EXPECT_FALSE(rig.flash->player().isOpen());
    EXPECT_TRUE(rig.shows(qRgb(0, 0, 0)));

    // Only layer 0 takes a movie.
    const auto layered =
        LogLineCapture::during([&] { rig.flash->LoadMovie(1, CString(videoMovie(rig.folder).wstring())); });
    EXPECT_EQ(linesWith(layered, L"layer 0").size(), 1u);
    EXPECT_FALSE(rig.flash->player().isOpen());
}
