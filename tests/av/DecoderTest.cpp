/*
 * Decodes short generated clips and checks the images, the frame timing, the audio queue and who
 * owns what. Opened supplies the demuxer, its stream numbers and the packets; withPts then gives a
 * packet a chosen time, so that timing rules can be tested without a special clip. A decoder gets
 * the duration before its first video packet, because that packet's time is compared with it to
 * settle the offset. The tests read the decoder's queues directly after decoding on the same
 * thread.
 */
#include "av/Clips.h"
#include "av/Demuxer.h"
#include "av/WriteVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}


#include <memory>
#include <mutex>

using kvz::av::Decoder;
using kvz::av::Demuxer;
using kvz::av::Error;
using kvz::av::Packet;

namespace {

// An opened clip with its best streams, where -1 stands for a missing stream, the same value that
// Demuxer::decoder is given for no stream.
struct Opened
{
    Demuxer demuxer;
    int video = -1;
    int audio = -1;

    explicit Opened(const QString& file)
    {
        // open returns the error if there is one, so an empty result means success.
        EXPECT_FALSE(demuxer.open(QUrl(file)));
        video = demuxer.bestVideoStream().value_or(-1);
        audio = demuxer.bestAudioStream().value_or(-1);
    }

    // Reads on to the end of the input and drops the packets of other streams. The demuxer is then
    // used up: a second call would find nothing more without a seek.
    std::vector<Packet> packets(int stream)
    {
        std::vector<Packet> all;
        for (auto read = demuxer.read(); read.isRight(); read = demuxer.read()) {
            if (read.right().second == stream)
                all.push_back(std::move(read.right().first));
        }
        return all;
    }
};

// 25 fps pictures that each decode on their own.
QString pictures25(const ScratchFolder& folder)
{
    return clips::make(folder, "pictures.nut", "25", 1, {"-c:v", "mjpeg"});
}

// Each picture decodes on its own, so any packet may carry any time.
Packet withPts(const Packet& packet, int64_t pts)
{
    // The copy has its own data, so the source packet can be used again with another time. In a
    // time base of 1/25 one tick is 40 ms.
    Packet copy(packet);
    copy.timeBase(boost::rational<int>(1, 25));
    copy.nativeHandle()->pts = pts;
    copy.nativeHandle()->dts = pts;
    return copy;
}

// Position 0 is the oldest frame still queued, so the index shifts after a pop.
const kvz::av::DecodedFrame& frame(Decoder& decoder, int i)
{
    return *decoder.m_frames.at(i);
}

} // namespace

TEST(DecoderVideo, FrameDurationsAreSmoothedOverUpToFiveQueuedFrames)
{
    ScratchFolder folder;
    Opened file(pictures25(folder));
    Decoder decoder = file.demuxer.decoder(file.video, -1);
    decoder.setDuration(file.demuxer.duration());
    auto packets = file.packets(file.video);
    for (int i = 0; i < 8; ++i) {
        auto decoded = decoder.decodeVideo(withPts(packets[i], i));
        ASSERT_TRUE(decoded.isRight()) << i;
        EXPECT_EQ(decoded.right().second, 40.0 * i);
        EXPECT_EQ(decoded.right().first->format(), QImage::Format_RGB32);
        EXPECT_EQ(decoded.right().first->size(), QSize(64, 48));
    }
    struct Expected
    {
        double ptsMs, frameDuration, avgFrameDuration;
    };
    // The second frame's average is its own 40 ms. From the third on, the values are the mean of
    // up to five durations queued before the frame: the fourth has (0 + 40 + 40) / 3 = 80 / 3, the
    // sixth (0 + 4 * 40) / 5 = 32. For the seventh, the first frame's 0 has left the window and
    // the mean is 40.
    const Expected expected[] = {{0, 0, 0},   {40, 40, 40}, {80, 40, 20},  {120, 40, 80.0 / 3},
                                 {160, 40, 30}, {200, 40, 32}, {240, 40, 40}, {280, 40, 40}};
    ASSERT_EQ(decoder.framesOnQueue(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(frame(decoder, i).ptsMs, expected[i].ptsMs);
        EXPECT_DOUBLE_EQ(frame(decoder, i).frameDuration, expected[i].frameDuration);
        EXPECT_DOUBLE_EQ(frame(decoder, i).avgFrameDuration, expected[i].avgFrameDuration);
        EXPECT_EQ(frame(decoder, i).pts, i);
    }
}

TEST(DecoderVideo, FirstPresentationTimeBeyondTheDurationBecomesTheOffset)
{
    ScratchFolder folder;
    Opened file(pictures25(folder));
    const auto packets = file.packets(file.video);
    struct Case
    {
        double duration;
        double offset;
        double firstPtsMs;
    };
    // The first packet has tick 3600 * 25, one hour or 3600000 ms. Against a duration of 60 s (in
    // microseconds) it lies beyond the end, so the hour becomes the offset and the frame starts at
    // 0. Against two hours it is a plausible position and is kept. Each case needs a new decoder,
    // as the offset is settled by the first packet.
    for (const Case& c : {Case{60e6, 3600000, 0}, Case{7200e6, 0, 3600000}}) {
        Decoder decoder = file.demuxer.decoder(file.video, -1);
        decoder.setDuration(c.duration);
        ASSERT_TRUE(decoder.decodeVideo(withPts(packets[0], 3600 * 25)).isRight());
        EXPECT_EQ(decoder.ptsOffset(), c.offset);
        EXPECT_EQ(frame(decoder, 0).ptsMs, c.firstPtsMs);
        ASSERT_TRUE(decoder.decodeVideo(withPts(packets[1], 3600 * 25 + 1)).isRight());
        EXPECT_EQ(frame(decoder, 1).ptsMs, c.firstPtsMs + 40);
    }
}

TEST(DecoderVideo, GapsAndStepsBackAndMissingTimes)
{
    ScratchFolder folder;
    Opened file(pictures25(folder));
    const auto packets = file.packets(file.video);
    Decoder decoder = file.demuxer.decoder(file.video, -1);
    decoder.setDuration(file.demuxer.duration());
    ASSERT_TRUE(decoder.decodeVideo(withPts(packets[0], 0)).isRight());
    ASSERT_TRUE(decoder.decodeVideo(withPts(packets[1], 125)).isRight()); // 5 s later
    // The frame comes 5000 ms after the one before, but such a gap is not taken as a duration; 50
    // ms is recorded.
    EXPECT_EQ(frame(decoder, 1).frameDuration, 50);
    Packet back(packets[2]);
    // A millisecond time base, because 30 ms is not a whole number of 40 ms ticks. The frame lies
    // at 4970 after 5000, and the negative step of -30 is kept as it is.
    back.timeBase(boost::rational<int>(1, 1000));
    back.nativeHandle()->pts = back.nativeHandle()->dts = 4970;
    ASSERT_TRUE(decoder.decodeVideo(back).isRight());
    EXPECT_EQ(frame(decoder, 2).frameDuration, -30);

    clips::DebugLines debug;
    Packet undefined = withPts(packets[3], AV_NOPTS_VALUE);
    // withPts has set both times to undefined; with dts put back, the decoder falls back on it:
    // 200 ticks of 40 ms are 8000 ms.
    undefined.nativeHandle()->dts = 200;
    ASSERT_TRUE(decoder.decodeVideo(std::move(undefined)).isRight());
    EXPECT_TRUE(debug.contains("video pts is undefined"));
    EXPECT_EQ(frame(decoder, 3).ptsMs, 8000);
    EXPECT_EQ(frame(decoder, 3).pts, 200);
}

TEST(DecoderVideo, PoppedImagesBelongToTheTaker)
{
    ScratchFolder folder;
    Opened file(pictures25(folder));
    const auto packets = file.packets(file.video);
    // Declared outside the inner block so that the image outlives the decoder.
    std::unique_ptr<QImage> taken;
    {
        Decoder decoder = file.demuxer.decoder(file.video, -1);
        decoder.setDuration(file.demuxer.duration());
        // popFrontFrame is called with m_videoMutex held by the caller, and the lock is given up
        // before decodeVideo runs.
        std::unique_lock lock(decoder.m_videoMutex);
        decoder.popFrontFrame(false); // empty: nothing happens
        lock.unlock();
        ASSERT_TRUE(decoder.decodeVideo(packets[0]).isRight());
        ASSERT_TRUE(decoder.decodeVideo(packets[1]).isRight());
        lock.lock();
        // The pointer has to be taken before the pop, which removes the queue entry. With false
        // the image is left alive, and from here on taken must delete it.
        taken.reset(decoder.m_frames.front()->image);
        decoder.popFrontFrame(false);
        EXPECT_EQ(decoder.m_frames.size(), 1);
        // The pop also removes the frame's entry from the durations, keeping both containers the
        // same size.
        EXPECT_EQ(decoder.m_frameDurations.size(), 1);
        EXPECT_EQ(decoder.m_frameDurations.firstKey(), 40);
    }
    EXPECT_EQ(taken->size(), QSize(64, 48));
    EXPECT_GT(taken->pixel(0, 0), 0u); // still readable after the decoder is gone
}

// Makes a round trip through writeVideo and the decoder. The test sends no flush at the end, so a
// frame held back by the codec would show up as a count below 20. With a peak of 255, 30 dB means
// a root mean square error of about 8 levels.
TEST(DecoderVideo, OwnRecordingDecodesFaithfully)
{
    constexpr int width = 96, height = 64, count = 20;
    std::vector<QImage> pictures;
    for (int i = 0; i < count; ++i)
        pictures.push_back(mediatool::movingPattern(width, height, i));
    ScratchFolder folder;
    const QString path = QString::fromStdString((folder.path() / "own.avi").string());
    writeVideo(path, "mpeg4", pictures, width, height);
    Opened file(path);
    Decoder decoder = file.demuxer.decoder(file.video, -1);
    decoder.setDuration(file.demuxer.duration());
    for (Packet& packet : file.packets(file.video))
        decoder.decodeVideo(std::move(packet));
    ASSERT_EQ(decoder.framesOnQueue(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_GE(mediatool::psnr(*frame(decoder, i).image, pictures[i]), 30.0) << "frame " << i;
}

// After the assignment the source still has its two queued frames but no codec, so it answers
// EndOfFile like a decoder that never had one. The target gets the codec, and with it the frame
// width, but neither frames nor timing.
TEST(DecoderVideo, MoveAssignmentTakesTheCodecsOnly)
{
    ScratchFolder folder;
    Opened file(pictures25(folder));
    const auto packets = file.packets(file.video);
    Decoder source = file.demuxer.decoder(file.video, -1);
    source.setDuration(file.demuxer.duration());
    ASSERT_TRUE(source.decodeVideo(packets[0]).isRight());
    ASSERT_TRUE(source.decodeVideo(packets[1]).isRight());

    Decoder target;
    target.setDuration(60e6);
    EXPECT_EQ(target.decodeVideo(packets[0]).left().kind(), Error::EndOfFile);
    target = std::move(source);
    EXPECT_EQ(source.decodeVideo(packets[2]).left().kind(), Error::EndOfFile);
    EXPECT_EQ(source.framesOnQueue(), 2);
    EXPECT_EQ(target.framesOnQueue(), 0);
    EXPECT_EQ(target.frameWidth(), 64);
    // The target's own timing: its first packet decides its offset.
    ASSERT_TRUE(target.decodeVideo(withPts(packets[2], 3600 * 25)).isRight());
    // One hour lies beyond the 60 s set on the target before the assignment, so the whole hour
    // becomes its offset.
    EXPECT_EQ(target.ptsOffset(), 3600000);
    EXPECT_EQ(target.framesOnQueue(), 1);
}

TEST(DecoderAudio, ResamplesTo48kStereoSixteenBit)
{
    ScratchFolder folder;
    for (int channels : {2, 1}) {
        SCOPED_TRACE(channels);
        Opened file(clips::make(folder, QStringLiteral("sound%1.mkv").arg(channels), "25", 2, {"-c:v", "mjpeg"},
                                channels));
        Decoder decoder = file.demuxer.decoder(file.video, file.audio);
        EXPECT_EQ(decoder.nativeHandleAudio()->sample_rate, 44100);
        qint64 total = 0;
        int chunks = 0;
        for (Packet& packet : file.packets(file.audio)) {
            auto decoded = decoder.decodeAudio(std::move(packet));
            ASSERT_TRUE(decoded.isRight());
            total += decoded.right().first.size();
            ++chunks;
            if (chunks <= 8) {
                // The counter follows the first eight chunks and still reads 8 at the end, however
                // many come after.
                EXPECT_EQ(decoder.m_decodedChunks, chunks);
            }
            if (chunks == 8)
                decoder.clearAudioBuffers();
        }
        EXPECT_EQ(decoder.m_decodedChunks, 8);
        EXPECT_EQ(total % 4, 0);
        const double expected = 2 * 48000 * 4;
        // Two seconds at 48000 frames of 4 bytes (two channels of 16 bits) are 384000 bytes. The
        // tolerance is 4096 frames, about 85 ms, for what the resampler and the clip's ends add or
        // hold back.
        EXPECT_NEAR(static_cast<double>(total), expected, 4096 * 4);
        // The queue holds what came after the clear, chunk sizes adding up.
        int queued = 0;
        for (int size : decoder.m_sampleSizes)
            queued += size;
        EXPECT_EQ(queued, decoder.m_samples.size());
        // samplesOnQueue counts decoded chunks, not single samples; the eight before the clear are
        // gone.
        EXPECT_EQ(decoder.samplesOnQueue(), chunks - 8);
        EXPECT_EQ(decoder.m_samplePts.size(), chunks - 8);

        // Stereo output in both cases; a mono source gives equal channels
        // with the tone in them, not silence on one side.
        const auto* pcm = reinterpret_cast<const int16_t*>(decoder.m_samples.constData());
        // A frame takes 4 bytes, so the loop covers size / 4 frames, and the limit of size / 16
        // asks for a quarter of them to be loud. The second channel is measured because a mono
        // source copied to the first one only would leave it silent.
        int loud = 0;
        bool equal = true;
        for (int i = 0; i < decoder.m_samples.size() / 4; ++i) {
            equal = equal && pcm[2 * i] == pcm[2 * i + 1];
            loud += std::abs(pcm[2 * i + 1]) > 1000;
        }
        EXPECT_TRUE(equal);
        EXPECT_GT(loud, decoder.m_samples.size() / 16);
    }
}

// A missing audio stream is no special failure: decoding answers EndOfFile, as at the end of a
// stream, and the codec handle is null.
TEST(DecoderAudio, WithoutAudioStream)
{
    ScratchFolder folder;
    Opened file(pictures25(folder));
    Decoder decoder = file.demuxer.decoder(file.video, -1);
    EXPECT_EQ(decoder.decodeAudio(file.packets(file.video).front()).left().kind(), Error::EndOfFile);
    EXPECT_EQ(decoder.nativeHandleAudio(), nullptr);
    EXPECT_EQ(decoder.samplesOnQueue(), 0);
}
