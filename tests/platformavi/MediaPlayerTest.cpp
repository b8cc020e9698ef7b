#include "MediaClips.h"
#include "platform/ScratchFolder.h"

#include "platform/avi/MediaPlayer.h"
#include "simulators/WaveOutMemorySink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <mutex>

using platform::avi::MediaClock;
using platform::avi::MediaPlayer;

namespace {

constexpr std::chrono::seconds kCatchUp(20);

class MediaPlayerClip : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new ScratchFolder;
        clip = new std::filesystem::path(mediaclips::make(folder->path(), "clip.avi", 4.0));
        silent = new std::filesystem::path(mediaclips::make(folder->path(), "silent.avi", 2.0, 80, 60, false));
    }
    static void TearDownTestSuite()
    {
        delete silent;
        delete clip;
        delete folder;
    }

    void SetUp() override { platform::setWaveOutBackend(&sink); }
    void TearDown() override
    {
        player.close();
        platform::setWaveOutBackend(nullptr);
    }

    // The clock moves in frame-sized steps, as a real one would between
    // two looks of the worker.
    void advance(double seconds)
    {
        for (double moved = 0.0; moved + 1e-9 < seconds; moved += 0.04) {
            clock->advance(std::min(0.04, seconds - moved));
            ASSERT_TRUE(player.waitUntilCaughtUp(kCatchUp));
        }
    }

    static ScratchFolder* folder;
    static std::filesystem::path* clip;
    static std::filesystem::path* silent;
    WaveOutMemorySink sink{true};
    std::shared_ptr<MediaClock> clock = MediaClock::manual();
    MediaPlayer player{clock};
};

ScratchFolder* MediaPlayerClip::folder = nullptr;
std::filesystem::path* MediaPlayerClip::clip = nullptr;
std::filesystem::path* MediaPlayerClip::silent = nullptr;

double rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = from; i < from + count && i < samples.size(); ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

TEST_F(MediaPlayerClip, OpensWithTheProbedLengthAndSize)
{
    ASSERT_TRUE(player.open(clip->string()));
    EXPECT_NEAR(mediaclips::probedSeconds(*clip), player.duration(), 0.001);
    EXPECT_EQ(64, player.videoWidth());
    EXPECT_EQ(48, player.videoHeight());
    EXPECT_TRUE(player.hasVideo());
    EXPECT_TRUE(player.hasAudio());
    EXPECT_NEAR(0.04, player.frameDuration(), 1e-9);
    EXPECT_EQ(MediaPlayer::Mode::Stopped, player.mode());
    EXPECT_EQ(0.0, player.position());
}

TEST_F(MediaPlayerClip, RefusesWhatItCannotDecode)
{
    const std::filesystem::path text = folder->store("notes.avi", "not a movie at all");
    EXPECT_FALSE(player.open(text.string()));
    EXPECT_FALSE(player.open((folder->path() / "missing.avi").string()));
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(0.0, player.duration());
    player.run();
    EXPECT_EQ(MediaPlayer::Mode::Stopped, player.mode());
}

TEST_F(MediaPlayerClip, PositionFollowsTheClockTheRateAndSeeks)
{
    ASSERT_TRUE(player.open(clip->string()));
    player.run();
    clock->advance(1.5);
    EXPECT_DOUBLE_EQ(1.5, player.position());
    player.pause();
    clock->advance(1.0);
    EXPECT_DOUBLE_EQ(1.5, player.position());
    EXPECT_EQ(MediaPlayer::Mode::Paused, player.mode());
    player.setRate(2.0);
    player.run();
    clock->advance(0.5);
    EXPECT_DOUBLE_EQ(2.5, player.position());
    player.seek(9.0);
    EXPECT_DOUBLE_EQ(4.0, player.position()) << "clamped to the clip";
    EXPECT_EQ(MediaPlayer::Mode::Stopped, player.mode()) << "at its end";
    player.seek(1.0);
    player.setRate(-1.0);
    player.run();
    clock->advance(3.0);
    EXPECT_EQ(MediaPlayer::Mode::Stopped, player.mode());
    EXPECT_EQ(0.0, player.position()) << "backwards to its start";
}

TEST_F(MediaPlayerClip, PlaysToItsEndAndStops)
{
    ASSERT_TRUE(player.open(clip->string()));
    player.run();
    clock->advance(3.9);
    EXPECT_EQ(MediaPlayer::Mode::Playing, player.mode());
    clock->advance(0.2);
    EXPECT_EQ(MediaPlayer::Mode::Stopped, player.mode());
    EXPECT_DOUBLE_EQ(4.0, player.position());
}

TEST_F(MediaPlayerClip, PicturesFollowThePosition)
{
    std::mutex lock;
    std::vector<platform::avi::MovieFrame> frames;
    player.setFrameSink([&](const platform::avi::MovieFrame& frame) {
        std::lock_guard<std::mutex> guard(lock);
        frames.push_back(frame);
    });
    ASSERT_TRUE(player.open(clip->string()));
    ASSERT_TRUE(player.waitUntilCaughtUp(kCatchUp));
    player.run();
    advance(1.0);
    player.pause();
    ASSERT_TRUE(player.waitUntilCaughtUp(kCatchUp));
    const auto shown = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return frames;
    };
    const std::vector<platform::avi::MovieFrame> played = shown();
    ASSERT_GE(played.size(), 20u) << "one picture per frame time";
    EXPECT_EQ(64, played.front().width);
    EXPECT_EQ(48, played.front().height);
    EXPECT_NE(played.front().pixels, played.back().pixels) << "the test pattern moves";
    player.seek(0.0);
    ASSERT_TRUE(player.waitUntilCaughtUp(kCatchUp));
    EXPECT_EQ(played.front().pixels, shown().back().pixels) << "seeking back shows the start again";
}

TEST_F(MediaPlayerClip, AMovieWhoseContainerTellsNoLengthIsReadThroughAndPlaysFromItsStart)
{
    // An SWF of FLV video keeps no length, and its demuxer cannot seek.
    const std::filesystem::path movie = folder->path() / "movie.swf";
    platform::runForOutput("/usr/bin/ffmpeg",
                           {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=32x24:rate=10:duration=2", "-c:v",
                            "flv1", movie.string()},
                           1 << 16, std::chrono::seconds(60));
    ASSERT_LT(mediaclips::probedSeconds(movie), 0.0);
    std::mutex lock;
    std::size_t pictures = 0;
    player.setFrameSink([&](const platform::avi::MovieFrame&) {
        std::lock_guard<std::mutex> guard(lock);
        ++pictures;
    });
    ASSERT_TRUE(player.open(movie.string()));
    EXPECT_NEAR(player.duration(), 2.0, 0.1);
    player.run();
    advance(1.0);
    EXPECT_EQ(MediaPlayer::Mode::Playing, player.mode());
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_GE(pictures, 10u);
}

TEST_F(MediaPlayerClip, SoundPlaysAtTheVolumeAndNotWhenSilent)
{
    ASSERT_TRUE(player.open(clip->string()));
    ASSERT_NE(nullptr, sink.device());
    player.run();
    advance(1.0);
    player.setVolume(-600);
    player.pause();
    ASSERT_TRUE(player.waitUntilCaughtUp(kCatchUp));
    const std::vector<std::int16_t> full = sink.device()->playedSamples();
    ASSERT_GE(full.size(), std::size_t(2 * 48000)) << "a second of stereo at 48 kHz, and the lead";
    // The tone: about 440 zero crossings a second in the left channel.
    int crossings = 0;
    for (std::size_t i = 2; i < 2 * 48000; i += 2)
        crossings += (full[i - 2] < 0) != (full[i] < 0);
    EXPECT_NEAR(880, crossings, 4);
    const double loud = rms(full, 0, 2 * 24000);
    EXPECT_GT(loud, 1000.0);
    const std::size_t before = full.size();
    player.run();
    advance(0.5);
    const std::vector<std::int16_t> softer = sink.device()->playedSamples();
    ASSERT_GT(softer.size(), before + 2 * 12000);
    EXPECT_NEAR(0.501, rms(softer, before, 2 * 12000) / loud, 0.01) << "-6 dB";

    player.setVolume(MediaPlayer::kMinVolume);
    const std::size_t quiet = softer.size();
    player.seek(1.0);
    advance(0.5);
    EXPECT_EQ(0.0, rms(sink.device()->playedSamples(), quiet, 2 * 12000)) << "the lowest volume is silence";

    ASSERT_TRUE(player.open(silent->string()));
    EXPECT_FALSE(player.hasAudio());
    EXPECT_EQ(nullptr, sink.device()) << "no sound device for a clip without sound";
}

} // namespace
