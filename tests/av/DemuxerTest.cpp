/*
 * Opens generated clips and checks what the demuxer reports about them, how it seeks and reads,
 * and what is left after a close, a failed open or a move. open returns an error or nothing, while
 * read returns either an error or a packet with its stream number. Durations are in microseconds
 * but seek takes milliseconds. FFmpeg's own messages reach the tests only as debug lines, which
 * clips::DebugLines collects.
 */
#include "av/Clips.h"
#include "av/Demuxer.h"

extern "C" {
#include <libavformat/avformat.h>
}

using kvz::av::Demuxer;
using kvz::av::Error;

namespace {

QString videoOnly(const ScratchFolder& folder, const QString& name, const QString& rate, double seconds)
{
    return clips::make(folder, name, rate, seconds, {"-c:v", "mpeg4"});
}

} // namespace

TEST(Demuxer, MissingFileIsReportedWithFfmpegsText)
{
    ScratchFolder folder;
    clips::DebugLines debug;
    Demuxer demuxer;
    const auto error = demuxer.open(QUrl(QString::fromStdString((folder.path() / "none.mkv").string())));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::CouldNotOpenUrl);
    // The returned error carries just the kind; the reason given by FFmpeg is found in the debug
    // line.
    const int line = debug.indexOf("avformat_open_input() failed");
    ASSERT_GE(line, 0);
    EXPECT_TRUE(debug.lines()[line].contains("No such file or directory")) << debug.lines()[line].toStdString();
    EXPECT_FALSE(demuxer.isOpen());
    EXPECT_EQ(demuxer.duration(), -1);
}

// 30000 / 1001 is 29.97002997; the fraction is kept exactly, and only the text is cut to two
// decimals. Stream numbers just outside the range, -1 and the stream count, must be answered with
// false.
TEST(Demuxer, DescribesAnNtscRateStream)
{
    ScratchFolder folder;
    Demuxer demuxer;
    ASSERT_FALSE(demuxer.open(QUrl(videoOnly(folder, "ntsc.mkv", "30000/1001", 1))));
    const int video = *demuxer.bestVideoStream();
    EXPECT_NEAR(demuxer.fps(video), 29.97002997, 1e-8);
    EXPECT_EQ(demuxer.fpsRational(video).num, 30000);
    EXPECT_EQ(demuxer.fpsRational(video).den, 1001);
    EXPECT_EQ(demuxer.streamInfo(video), "FPS: 29.97\n");
    EXPECT_FALSE(demuxer.bestAudioStream());
    EXPECT_FALSE(demuxer.isStream(-1, AVMEDIA_TYPE_VIDEO));
    EXPECT_FALSE(demuxer.isStream(demuxer.streamCount(), AVMEDIA_TYPE_VIDEO));
    EXPECT_TRUE(demuxer.isStream(video, AVMEDIA_TYPE_VIDEO));
    EXPECT_FALSE(demuxer.isStream(video, AVMEDIA_TYPE_AUDIO));
}

TEST(Demuxer, DurationIsInMicroseconds)
{
    ScratchFolder folder;
    Demuxer demuxer;
    // A demuxer without an input gives -1, so 0 cannot be mistaken for it.
    EXPECT_EQ(demuxer.duration(), -1);
    ASSERT_FALSE(demuxer.open(QUrl(videoOnly(folder, "ten.mkv", "5", 10))));
    EXPECT_EQ(demuxer.duration(), 10000000);
    demuxer.close();
    EXPECT_EQ(demuxer.duration(), -1);
}

TEST(Demuxer, SeekAimsAtTheTargetInEachStreamsTimeBase)
{
    ScratchFolder folder;
    struct Case
    {
        const char* file;
        const char* target;
    };
    // The target of 1500 ms is converted to the stream's ticks: MPEG-TS counts 90000 per second,
    // giving 1.5 * 90000 = 135000, and Matroska here counts milliseconds, giving 1500.
    for (const Case& c : {Case{"seek.ts", "135000"}, Case{"seek.mkv", "1500"}}) {
        SCOPED_TRACE(c.file);
        Demuxer demuxer;
        ASSERT_FALSE(demuxer.open(QUrl(videoOnly(folder, c.file, "25", 3))));
        clips::DebugLines debug;
        demuxer.seek(1500);
        const int line = debug.indexOf("seek on stream");
        ASSERT_GE(line, 0);
        EXPECT_TRUE(debug.lines()[line].endsWith(QStringLiteral("seek_target ") + c.target))
            << debug.lines()[line].toStdString();
        auto packet = demuxer.read();
        ASSERT_TRUE(packet.isRight());
        const auto& [read, stream] = packet.right();
        const boost::rational<int> base = read.timeBase();
        // Seeking lands on a key frame near the target, not on the exact time, so half a second
        // either way is accepted.
        EXPECT_NEAR(static_cast<double>(read.nativeHandle()->pts) * base.numerator() / base.denominator(), 1.5, 0.5);
    }
}

TEST(Demuxer, ReadsToTheEndAndAgainAfterSeekingToTheStart)
{
    ScratchFolder folder;
    Demuxer demuxer;
    ASSERT_FALSE(demuxer.open(QUrl(videoOnly(folder, "short.mkv", "25", 1))));
    auto first = demuxer.read();
    ASSERT_TRUE(first.isRight());
    EXPECT_EQ(first.right().first.timeBase(), boost::rational<int>(1, 1000));
    const int64_t firstPts = first.right().first.nativeHandle()->pts;
    // Starts at 1 for the packet already read; one second at 25 fps makes 25.
    int packets = 1;
    while (demuxer.read().isRight())
        ++packets;
    EXPECT_EQ(packets, 25);
    // The end is a lasting state: further reads give EndOfFile again until a seek moves the
    // position back.
    for (int i = 0; i < 2; ++i) {
        auto after = demuxer.read();
        ASSERT_TRUE(after.isLeft());
        EXPECT_EQ(after.left().kind(), Error::EndOfFile);
    }
    demuxer.seek(0);
    auto again = demuxer.read();
    ASSERT_TRUE(again.isRight());
    EXPECT_EQ(again.right().first.nativeHandle()->pts, firstPts);
}

// The clips differ in length and in having sound, so the duration shows which input is active: 10
// s, then 1 s. After the failed open it still reads 1 s, which means that the old input may be let
// go only once the new one has opened.
TEST(Demuxer, SecondOpenReplacesTheFirstAndAFailedOneKeepsIt)
{
    ScratchFolder folder;
    Demuxer demuxer;
    ASSERT_FALSE(demuxer.open(QUrl(videoOnly(folder, "one.mkv", "5", 10))));
    ASSERT_FALSE(demuxer.open(QUrl(clips::make(folder, "two.mkv", "25", 1, {"-c:v", "mpeg4"}, 2))));
    EXPECT_EQ(demuxer.duration(), 1000000);
    EXPECT_TRUE(demuxer.bestAudioStream());

    const QString garbage = QString::fromStdString(folder.store("garbage.mkv", "not a video at all").string());
    EXPECT_TRUE(demuxer.open(QUrl(garbage)));
    EXPECT_TRUE(demuxer.isOpen());
    EXPECT_EQ(demuxer.duration(), 1000000);
}

TEST(Demuxer, MovedDemuxerKeepsTheInput)
{
    ScratchFolder folder;
    Demuxer demuxer;
    ASSERT_FALSE(demuxer.open(QUrl(videoOnly(folder, "move.mkv", "25", 1))));
    Demuxer other(std::move(demuxer));
    // The moved-from demuxer must report itself closed, as the input now belongs to the other one.
    EXPECT_FALSE(demuxer.isOpen());
    EXPECT_TRUE(other.isOpen());
    EXPECT_TRUE(other.read().isRight());
}
