/*
 * Pins down the small value types of the av layer: error texts, the two-sided result, packet
 * ownership and pixel format lookup. The packet tests fill buffers with FFmpeg's own allocator and
 * compare data pointers, which tells a deep copy from a handover.
 */
#include "av/Error.h"
#include "av/Packet.h"
#include "av/PixelFormat.h"
#include "av/Registration.h"
#include "utility/Either.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using kvz::av::Error;
using kvz::av::Packet;
using kvz::av::video::PixelFormat;

// The table follows the numeric order of Error::Kind, 0 to 10, so a kind inserted in the middle
// shifts the texts after it. The value 11 is the first one past the table and must fall back to
// the general text.
TEST(ErrorTest, EveryKindHasItsTextAndOthersAreUnknown)
{
    const char* texts[] = {"end of file",
                           "unsupported image format",
                           "failure",
                           "read error",
                           "write error",
                           "muxer does not support codec",
                           "could not open URL",
                           "could not find stream information",
                           "unknown format",
                           "more data is needed to produce output",
                           "invalid codec parameters"};
    for (int kind = 0; kind < 11; ++kind)
        EXPECT_EQ(Error(static_cast<Error::Kind>(kind)).message(), texts[kind]) << kind;
    EXPECT_EQ(Error(static_cast<Error::Kind>(11)).message(), "unknown error");
}

// Asking for the side that is not held throws boost::bad_get instead of returning a default, so
// callers have to test isLeft or isRight first.
TEST(EitherTest, HoldsOneSideAndRefusesTheOther)
{
    const kvz::Either<Error, int> value(7);
    EXPECT_TRUE(value.isRight());
    EXPECT_EQ(value.right(), 7);
    EXPECT_THROW(value.left(), boost::bad_get);

    const kvz::Either<Error, int> failure{Error(Error::WriteError)};
    EXPECT_TRUE(failure.isLeft());
    EXPECT_EQ(failure.left().kind(), Error::WriteError);
    try {
        failure.right();
        FAIL() << "no exception";
    } catch (const boost::bad_get& e) {
        EXPECT_STREQ(e.what(), "boost::bad_get: failed value get using boost::get");
    }
}

TEST(PacketTest, DefaultAndItsCopyAreEmptyWithTimeBaseZeroOverOne)
{
    Packet packet;
    // Copying a packet without data must work too and give another empty one, not fail on the
    // missing buffer.
    const Packet copy(packet);
    for (const Packet* p : {static_cast<const Packet*>(&packet), &copy}) {
        EXPECT_EQ(p->nativeHandle()->data, nullptr);
        EXPECT_EQ(p->nativeHandle()->size, 0);
        EXPECT_EQ(p->timeBase(), boost::rational<int>(0, 1));
    }
}

TEST(PacketTest, CopyOwnsItsDataAndTimeBase)
{
    Packet packet;
    ASSERT_EQ(av_new_packet(packet.nativeHandle(), 4), 0);
    std::memcpy(packet.nativeHandle()->data, "abcd", 4);
    packet.timeBase(boost::rational<int>(1, 30));

    Packet copy(packet);
    ASSERT_NE(copy.nativeHandle()->data, nullptr);
    // Different pointers show that the copy has its own buffer; the write through the copy then
    // must not reach the original's 'a'.
    EXPECT_NE(copy.nativeHandle()->data, packet.nativeHandle()->data);
    copy.nativeHandle()->data[0] = 'z';
    EXPECT_EQ(packet.nativeHandle()->data[0], 'a');
    EXPECT_EQ(copy.nativeHandle()->size, 4);
    EXPECT_EQ(copy.timeBase(), boost::rational<int>(1, 30));
}

TEST(PacketTest, MovedFromPacketOwnsNothing)
{
    Packet packet;
    ASSERT_EQ(av_new_packet(packet.nativeHandle(), 8), 0);
    const uint8_t* data = packet.nativeHandle()->data;
    Packet moved(std::move(packet));
    // A moved-from packet gives a null handle, not an empty packet, so its handle must not be
    // dereferenced. The unchanged data pointer shows that the buffer was handed over and not
    // copied.
    EXPECT_EQ(packet.nativeHandle(), nullptr);
    EXPECT_EQ(moved.nativeHandle()->data, data);

    Packet assigned;
    assigned = std::move(moved);
    EXPECT_EQ(moved.nativeHandle(), nullptr);
    EXPECT_EQ(assigned.nativeHandle()->data, data);
}

TEST(PixelFormatTest, NamesAndLookups)
{
    const auto yuv = PixelFormat::make("yuv420p");
    ASSERT_TRUE(yuv);
    EXPECT_EQ(yuv->nativeHandle(), AV_PIX_FMT_YUV420P);
    EXPECT_EQ(yuv->name(), "yuv420p");
    EXPECT_FALSE(PixelFormat::make("no-such-format"));
    // A number that names no format is accepted by the constructor and shows up only as an empty
    // name.
    EXPECT_TRUE(PixelFormat(100000).name().isEmpty());
    EXPECT_TRUE(PixelFormat::list().empty());
}

// Qt keeps these 32-bit pixels as 0xAARRGGBB words, which on a little-endian machine lie in memory
// as B, G, R, A. That is why a format named RGB maps to BGRA.
TEST(PixelFormatTest, ImageFormatsMapToTheSameMemoryLayout)
{
    const struct {
        QImage::Format image;
        int pixel;
    } table[] = {{QImage::Format_RGB32, AV_PIX_FMT_BGRA},
                 {QImage::Format_ARGB32, AV_PIX_FMT_BGRA},
                 {QImage::Format_Mono, AV_PIX_FMT_MONOWHITE}};
    for (const auto& row : table) {
        const auto mapped = kvz::av::video::toPixelFormat(row.image);
        ASSERT_TRUE(mapped) << row.image;
        EXPECT_EQ(mapped->nativeHandle(), row.pixel) << row.image;
    }
    // Formats without a counterpart give an empty result, which the caller has to check before
    // use.
    for (const auto format : {QImage::Format_RGB16, QImage::Format_Indexed8, QImage::Format_ARGB32_Premultiplied})
        EXPECT_FALSE(kvz::av::video::toPixelFormat(format)) << format;
}
