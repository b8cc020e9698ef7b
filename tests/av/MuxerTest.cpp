/*
 * Drives the muxer through opening, writing and closing, then reads the result back with ffprobe
 * or through the native handle. open gives the stream index on the right, write takes that index
 * with each packet, and close or destruction completes the file. write and close return a value
 * that is true on failure, so EXPECT_FALSE means success. The fixture gives each test its own
 * scratch folder, so file names cannot clash between tests.
 */
#include "av/MediaTool.h"
#include "av/Muxer.h"
#include "av/WriteVideo.h"
#include "platform/ScratchFolder.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <filesystem>

using namespace kvz::av;

namespace {

class MuxerTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return QString::fromStdString((m_folder.path() / name).string()); }

    // Opens the muxer on the named file and writes two frames of the encoder.
    void openWithTwoFrames(Muxer& muxer, video::Encoder& encoder, const char* name) const;

    ScratchFolder m_folder;
};

// Writes two frames of the encoder into the muxer.
void writeTwoFrames(video::Encoder& encoder, Muxer& muxer, int stream)
{
    // The encoder is not flushed here, so both frames reach the file only if it returns a packet
    // for each image at once. The tests that count frames use mpeg4 without B-frames for this
    // reason.
    for (int i = 0; i < 2; ++i) {
        auto packet = encoder.encode(mediatool::movingPattern(64, 48, i), i);
        if (packet.isRight()) {
            ASSERT_FALSE(muxer.write(stream, std::move(packet.right())));
        }
    }
}

// An ASSERT in here or in writeTwoFrames leaves only that helper; the calling test is marked
// failed but goes on.
void MuxerTest::openWithTwoFrames(Muxer& muxer, video::Encoder& encoder, const char* name) const
{
    const auto stream = muxer.open(QUrl::fromLocalFile(path(name)), {}, encoder);
    ASSERT_TRUE(stream.isRight()) << name;
    writeTwoFrames(encoder, muxer, stream.right());
}

} // namespace

TEST_F(MuxerTest, ContainerFollowsTheExtension)
{
    // ffprobe names a container by its reader's whole list of formats, hence "matroska,webm" for a
    // WebM file.
    const struct {
        const char* name;
        const char* codec;
        const char* container;
    } table[] = {{"clip.webm", "vp8", "matroska,webm"},
                 {"clip.mp4", "mpeg4", "mov,mp4,m4a,3gp,3g2,mj2"},
                 {"clip.avi", "mpeg4", "avi"}};
    for (const auto& row : table) {
        writeVideo(path(row.name), row.codec, {mediatool::movingPattern(64, 48, 0)}, 64, 48);
        const auto info = mediatool::probe(path(row.name));
        EXPECT_EQ(info.at("format_name"), row.container) << row.name;
        EXPECT_EQ(info.at("codec_name"), row.codec) << row.name;
    }
}

TEST_F(MuxerTest, OpenFailuresLeaveNoFile)
{
    // One muxer goes through all three failures, so each open also shows that the one before left
    // it usable.
    auto encoder = makeEncoder("mpeg4", 64, 48);
    Muxer muxer;
    const auto unknown = muxer.open(QUrl::fromLocalFile(path("clip.nosuchextension")), {}, encoder);
    ASSERT_TRUE(unknown.isLeft());
    EXPECT_EQ(unknown.left().kind(), Error::UnknownFormat);
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "clip.nosuchextension"));

    // WebM takes VP8 and its kin, not MPEG-4 part 2.
    const auto unsupported = muxer.open(QUrl::fromLocalFile(path("clip.webm")), {}, encoder);
    ASSERT_TRUE(unsupported.isLeft());
    EXPECT_EQ(unsupported.left().kind(), Error::MuxerDoesNotSupportCodec);
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "clip.webm"));

    // MPEG-4 fits AVI, so only the absent folder can make this open fail.
    const auto missing = muxer.open(QUrl::fromLocalFile(path("missing/clip.avi")), {}, encoder);
    ASSERT_TRUE(missing.isLeft());
    EXPECT_EQ(missing.left().kind(), Error::CouldNotOpenUrl);
    EXPECT_FALSE(muxer.isOpen());
}

TEST_F(MuxerTest, RtpSchemeTakesTheRtpMuxer)
{
    // UDP has no handshake, so the open succeeds with nobody listening on the port. The path ends
    // in .webm to show that the scheme wins over the extension.
    auto encoder = makeEncoder("vp8", 64, 48);
    Muxer muxer;
    const auto stream = muxer.open(QUrl("rtp://127.0.0.1:45678/clip.webm"), {}, encoder);
    ASSERT_TRUE(stream.isRight()) << stream.left().message();
    EXPECT_STREQ(muxer.nativeHandle()->oformat->name, "rtp");
    writeTwoFrames(encoder, muxer, stream.right());
    EXPECT_FALSE(muxer.close());
}

TEST_F(MuxerTest, OptionsBecomeMetadataUnlessEmpty)
{
    auto encoder = makeEncoder("vp8", 64, 48);
    Muxer muxer;
    ASSERT_TRUE(muxer.open(QUrl::fromLocalFile(path("meta.webm")), {{"title", "Scan 1"}, {"comment", ""}}, encoder)
                    .isRight());
    // The dictionary is read in place and belongs to the muxer's context, so it is used only while
    // the muxer is open.
    const AVDictionary* metadata = muxer.nativeHandle()->metadata;
    ASSERT_NE(av_dict_get(metadata, "title", nullptr, 0), nullptr);
    EXPECT_STREQ(av_dict_get(metadata, "title", nullptr, 0)->value, "Scan 1");
    EXPECT_EQ(av_dict_get(metadata, "comment", nullptr, 0), nullptr);
}

TEST_F(MuxerTest, TimesAreRescaledToTheStreamsTimeBase)
{
    auto encoder = makeEncoder("vp8", 64, 48);
    Muxer muxer;
    const auto stream = muxer.open(QUrl::fromLocalFile(path("times.webm")), {}, encoder);
    ASSERT_TRUE(stream.isRight());
    // WebM counts in milliseconds. The 1000 expected at the end rests on this, so it is asserted
    // first.
    const AVRational streamBase = muxer.nativeHandle()->streams[stream.right()]->time_base;
    ASSERT_EQ(streamBase.num, 1);
    ASSERT_EQ(streamBase.den, 1000);

    Packet packet;
    ASSERT_EQ(av_new_packet(packet.nativeHandle(), 16), 0);
    packet.timeBase({1, 30});
    packet.nativeHandle()->pts = 30;
    packet.nativeHandle()->dts = 30;
    // 30 units of 1/30 s are one second, which is 1000 units of 1/1000 s.
    rescaleTimes(packet, {1, 1000});
    EXPECT_EQ(packet.nativeHandle()->pts, 1000);
    EXPECT_EQ(packet.nativeHandle()->dts, 1000);

    // AV_NOPTS_VALUE is a marker stored as a very large negative number. Scaling it like a time
    // would turn it into an ordinary but meaningless one, so it must pass through unchanged.
    Packet undefined;
    undefined.timeBase({1, 30});
    rescaleTimes(undefined, {1, 1000});
    EXPECT_EQ(undefined.nativeHandle()->pts, AV_NOPTS_VALUE);
    EXPECT_EQ(undefined.nativeHandle()->dts, AV_NOPTS_VALUE);

    // Written into the file: the frame at 30/30 s is stored at 1000 ms.
    auto encoded = encoder.encode(mediatool::movingPattern(64, 48, 0), 30);
    // If the encoder holds the image back, null images flush it until a packet comes; any other
    // error ends the loop and fails the assertion below.
    while (encoded.isLeft() && encoded.left().kind() == Error::MoreDataNeeded)
        encoded = encoder.encode(QImage(), 0);
    ASSERT_TRUE(encoded.isRight());
    const Packet kept(encoded.right());
    // The packet is const, so write must do its rescaling elsewhere: the caller's copy still says
    // 30 while the file gets 1000.
    ASSERT_FALSE(muxer.write(stream.right(), kept));
    EXPECT_EQ(kept.nativeHandle()->pts, 30);
    // Closed before probing, so that everything buffered is in the file.
    ASSERT_FALSE(muxer.close());
    const QByteArray out = mediatool::run("ffprobe", {"-v", "error", "-show_entries", "packet=pts", "-of",
                                                      "csv=p=0", path("times.webm")});
    EXPECT_EQ(out.trimmed(), "1000");
}

TEST_F(MuxerTest, WrittenRvaluePacketIsResetAndCarriesTheStream)
{
    auto encoder = makeEncoder("mpeg4", 64, 48);
    Muxer muxer;
    const auto stream = muxer.open(QUrl::fromLocalFile(path("reset.avi")), {}, encoder);
    ASSERT_TRUE(stream.isRight());
    auto encoded = encoder.encode(mediatool::movingPattern(64, 48, 0), 0);
    ASSERT_TRUE(encoded.isRight());
    Packet packet = std::move(encoded.right());
    // A deliberately wrong index: write must replace it with the stream it was given.
    packet.nativeHandle()->stream_index = 5;
    ASSERT_FALSE(muxer.write(stream.right(), std::move(packet)));
    // The packet is read after being moved from on purpose. It keeps the stream index but has lost
    // its data, times and flags, so a caller can fill it again.
    EXPECT_EQ(packet.nativeHandle()->stream_index, stream.right());
    EXPECT_EQ(packet.nativeHandle()->data, nullptr);
    EXPECT_EQ(packet.nativeHandle()->size, 0);
    EXPECT_EQ(packet.nativeHandle()->pts, AV_NOPTS_VALUE);
    EXPECT_EQ(packet.nativeHandle()->flags, 0);

    // The file has one stream, so the next index is out of range and must be reported as an error.
    EXPECT_TRUE(muxer.write(stream.right() + 1, Packet()));
}

TEST_F(MuxerTest, CloseTwiceIsHarmlessAndDestructionFinishesTheFile)
{
    auto encoder = makeEncoder("mpeg4", 64, 48);
    {
        Muxer muxer;
        openWithTwoFrames(muxer, encoder, "closed.mp4");
        EXPECT_FALSE(muxer.close());
        EXPECT_FALSE(muxer.isOpen());
        // With nothing open, close does nothing and reports success.
        EXPECT_FALSE(muxer.close());
    }
    {
        // An MP4 file without its trailer has no index and cannot be read.
        auto other = makeEncoder("mpeg4", 64, 48);
        // Nothing closes this muxer, so the file is completed by its destructor at the end of the
        // block, before the probes below.
        Muxer muxer;
        openWithTwoFrames(muxer, other, "destroyed.mp4");
    }
    for (const char* name : {"closed.mp4", "destroyed.mp4"}) {
        const auto info = mediatool::probe(path(name));
        // The count check keeps a missing key from throwing in at; an unreadable file shows up as
        // an empty string next to its name.
        EXPECT_EQ(info.count("codec_name") ? info.at("codec_name") : "", "mpeg4") << name;
        EXPECT_EQ(info.count("nb_read_frames") ? info.at("nb_read_frames") : "", "2") << name;
    }
}

TEST_F(MuxerTest, ReopeningFinishesThePreviousOutput)
{
    auto encoder = makeEncoder("mpeg4", 64, 48);
    Muxer muxer;
    openWithTwoFrames(muxer, encoder, "first.mp4");
    // A failed open keeps the first output open.
    ASSERT_TRUE(muxer.open(QUrl::fromLocalFile(path("missing/second.mp4")), {}, encoder).isLeft());
    ASSERT_TRUE(muxer.isOpen());
    ASSERT_TRUE(muxer.open(QUrl::fromLocalFile(path("second.mp4")), {}, encoder).isRight());
    // The muxer is still open on second.mp4 here, so only the successful reopening can have made
    // first.mp4 readable.
    EXPECT_EQ(mediatool::probe(path("first.mp4"))["nb_read_frames"], "2");
}
