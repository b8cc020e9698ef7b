/*
 * Tries encoder lookup, scaling, image formats, delayed packets, moves and options against the
 * real FFmpeg encoders. The encoding tests get their encoder from makeEncoder and their pictures
 * from mediatool; the scaling test goes through writeVideo and decodes the file again. encode
 * answers with a packet on the right or an Error on the left, and a left MoreDataNeeded is normal:
 * the image was taken and its packet comes later. Tests use ASSERT before reading a side that
 * might not be there.
 */
#include "av/Encoder.h"
#include "av/MediaTool.h"
#include "av/WriteVideo.h"
#include "platform/ScratchFolder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

using namespace kvz::av;
using namespace kvz::av::video;

TEST(EncoderIdTest, ListHoldsNamedVideoEncodersOnly)
{
    const auto encoders = EncoderId::list();
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_FALSE(encoders.empty());
    for (const EncoderId& id : encoders) {
        EXPECT_FALSE(id.name().isEmpty());
        EXPECT_FALSE(id.codecName().isEmpty());
        EXPECT_EQ(id.nativeHandle()->type, AVMEDIA_TYPE_VIDEO) << id.name().toStdString();
        EXPECT_TRUE(av_codec_is_encoder(id.nativeHandle())) << id.name().toStdString();
    }
}

TEST(EncoderIdTest, LookupsByCodecNameAndByEncoderName)
{
    const auto vp8 = EncoderId::fromCodecName("vp8");
    ASSERT_TRUE(vp8);
    EXPECT_EQ(vp8->codecName(), "vp8");
    // An encoder's own name can differ from its codec's, as with libvpx for vp8, so the name to
    // look up is taken from the encoder just found.
    EXPECT_TRUE(EncoderId::fromName(vp8->name()) == vp8);

    // Audio encoders, and names nobody knows, give nothing.
    EXPECT_FALSE(EncoderId::fromName("aac"));
    EXPECT_FALSE(EncoderId::fromCodecName("aac"));
    EXPECT_FALSE(EncoderId::fromName("no-such-encoder"));
    EXPECT_FALSE(EncoderId::fromCodecName("no-such-codec"));
}

TEST(EncoderTest, LargerImageIsScaledToTheEncodersSize)
{
    ScratchFolder folder;
    const QString file = QString::fromStdString((folder.path() / "scaled.avi").string());
    // Left half red, right half blue, at twice the encoder's size.
    QImage big = mediatool::solid(1280, 960, qRgb(220, 30, 30));
    for (int y = 0; y < 960; ++y)
        for (int x = 640; x < 1280; ++x)
            big.setPixel(x, y, qRgb(30, 30, 220));
    writeVideo(file, "mpeg4", {big}, 640, 480);

    const auto frames = mediatool::decodeFrames(file, 640, 480);
    // One picture in gives one frame out, and frames[0] is read next, so a wrong count must end
    // the test.
    ASSERT_EQ(frames.size(), 1u);
    // The sample points are the middles of the two halves, 160 and 480 of 640, well away from the
    // edge at 320 where scaling blends the colours. Cropping instead of scaling would keep source
    // columns 0 to 639, all red, and fail at 480. The limit of 180 leaves room for lossy coding
    // below the 220 painted.
    EXPECT_GT(qRed(frames[0].pixel(160, 240)), 180);
    EXPECT_GT(qBlue(frames[0].pixel(480, 240)), 180);
}

TEST(EncoderTest, ImageFormatsWithoutAPixelFormatAreRefused)
{
    auto encoder = makeEncoder("mpeg4", 64, 48);
    QImage indexed(64, 48, QImage::Format_Indexed8);
    indexed.fill(0);
    const auto refused = encoder.encode(indexed, 0);
    ASSERT_TRUE(refused.isLeft());
    EXPECT_EQ(refused.left().kind(), Error::UnsupportedImageFormat);

    // The encoder stays usable, and 1-bit images go in.
    QImage mono(64, 48, QImage::Format_Mono);
    mono.fill(1);
    // A packet and MoreDataNeeded both mean the image was accepted; any other error fails.
    const auto accepted = encoder.encode(mono, 1);
    EXPECT_TRUE(accepted.isRight() || accepted.left().kind() == Error::MoreDataNeeded);
}

TEST(EncoderTest, DelayingEncoderHoldsPacketsUntilFlushed)
{
    // Two B-frames make the encoder hold input back.
    auto encoder = makeEncoder("mpeg4", 64, 48, 400000, {{"bf", "2"}});
    int packets = 0;
    bool firstKey = false;
    for (int i = 0; i < 6; ++i) {
        auto result = encoder.encode(mediatool::movingPattern(64, 48, i), i);
        // The first image cannot give a packet yet, because the encoder still waits for later ones
        // to decide on B-frames.
        if (i == 0) {
            ASSERT_TRUE(result.isLeft());
            EXPECT_EQ(result.left().kind(), Error::MoreDataNeeded);
        }
        if (result.isRight()) {
            // The comparison uses the count before the increment, so the key flag is read from the
            // first packet only.
            if (packets++ == 0)
                firstKey = result.right().nativeHandle()->flags & AV_PKT_FLAG_KEY;
            EXPECT_EQ(result.right().timeBase(), boost::rational<int>(1, 30));
        }
    }
    EXPECT_TRUE(firstKey);
    // A null image flushes: each call hands out one held packet, and the first left result ends
    // the loop.
    for (;;) {
        const auto flushed = encoder.encode(QImage(), 0);
        if (flushed.isLeft())
            break;
        EXPECT_GT(flushed.right().nativeHandle()->size, 0);
        ++packets;
    }
    // Six images went in, so encoding and flushing together must give six packets.
    EXPECT_EQ(packets, 6);
}

TEST(EncoderTest, MovedFromEncoderIsEmpty)
{
    auto encoder = makeEncoder("mpeg4", 64, 48);
    EXPECT_EQ(encoder.frameWidth(), 64);
    EXPECT_EQ(encoder.frameHeight(), 48);
    // The source is read on purpose after the move: it must report zero sizes and a null handle,
    // and encoding with it must give EndOfFile instead of touching the handle it gave away.
    Encoder other(std::move(encoder));
    EXPECT_EQ(other.frameWidth(), 64);
    EXPECT_EQ(encoder.frameWidth(), 0);
    EXPECT_EQ(encoder.frameHeight(), 0);
    EXPECT_EQ(encoder.nativeHandle(), nullptr);
    const auto result = encoder.encode(mediatool::solid(64, 48, 0xff000000), 0);
    ASSERT_TRUE(result.isLeft());
    EXPECT_EQ(result.left().kind(), Error::EndOfFile);
}

TEST(EncoderTest, UnknownOptionIsDroppedAndInvalidParametersRefused)
{
    const auto id = *EncoderId::fromCodecName("mpeg4");
    const auto yuv = *PixelFormat::make("yuv420p");
    EXPECT_TRUE(Encoder::make(id, {1, 30}, 64, 48, yuv, boost::none, boost::none, {{"no-such-option", "1"}})
                    .isRight());
    // MPEG-1 has a fixed set of frame rates; 7 per second is not one of them.
    const auto mpeg1 = Encoder::make(*EncoderId::fromCodecName("mpeg1video"), {1, 7}, 64, 48, yuv);
    ASSERT_TRUE(mpeg1.isLeft());
    EXPECT_EQ(mpeg1.left().kind(), Error::InvalidCodecParameters);
}
