/*
 * Writes small AVI files with AviWriter and checks them through ffprobe and ffmpeg, and the
 * uncompressed one also by header fields read from its bytes. openStream() keeps the order the
 * writer needs: open, createStream, makeCompressed for a codec with an encoder, then setFormat;
 * frames and close follow. The frames come from bitmap(), and topDown() puts them into the row
 * order a decoder returns.
 */
#include "platform/avi/AviWriter.h"

#include "platform/ScratchFolder.h"
#include "platform/VideoProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using platform::avi::AviStreamInfo;
using platform::avi::AviWriter;
using platform::avi::findCompressor;

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 8;

// Reads a little-endian value, the byte order of AVI files: E8 03 00 00 gives 232 + 3 * 256 =
// 1000. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the
// higher bits.
uint32_t u32At(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (unsigned b = 0; b < 4; ++b)
        value |= uint32_t{static_cast<unsigned char>(bytes[at + b])} << (8 * b);
    return value;
}

// A bottom-up bitmap whose pixels tell frame, row and column apart.
std::vector<uint32_t> bitmap(uint32_t frame)
{
    // Red holds the frame, green 20 per row and blue 10 per column; they reach 140 and 150 at
    // most, so neither spills into the next channel.
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[y * kWidth + x] = 0xFF000000u | frame << 16 | uint32_t(y * 20) << 8 | uint32_t(x * 10);
    return pixels;
}

// The bottom-up bitmap as top-down BGRA bytes, as a decoder gives it back.
std::string topDown(const std::vector<uint32_t>& pixels)
{
    std::string bytes;
    // On a little-endian machine 0xAARRGGBB already lies in memory as B, G, R, A, so only the
    // order of the rows has to change.
    for (int y = kHeight - 1; y >= 0; --y)
        bytes.append(reinterpret_cast<const char*>(&pixels[y * kWidth]), kWidth * 4);
    return bytes;
}

bool openStream(AviWriter& writer, const std::string& path, const char* codec, uint32_t rate)
{
    AviStreamInfo info;
    // Frames per second are rate / scale: 12500 / 1000 is 12.5, which ffprobe prints as 25/2.
    info.scale = 1000;
    info.rate = rate;
    info.suggestedBufferSize = kWidth * kHeight * 4;
    info.width = kWidth;
    info.height = kHeight;
    if (!writer.open(path) || !writer.createStream(info))
        return false;
    // Uncompressed is a known name with a null encoder, so it skips makeCompressed.
    const auto* compressor = findCompressor(codec);
    if (compressor && compressor->encoder && !writer.makeCompressed(*compressor, 10000))
        return false;
    return writer.setFormat(kWidth, kHeight, 32);
}

} // namespace

TEST(AviWriterTest, RegistryKnowsExactNamesOnly)
{
    ASSERT_NE(findCompressor("XVID"), nullptr);
    EXPECT_STREQ(findCompressor("XVID")->encoder, "mpeg4");
    ASSERT_NE(findCompressor("Uncompressed"), nullptr);
    EXPECT_EQ(findCompressor("Uncompressed")->encoder, nullptr);
    for (const char* unknown : {"uncompressed", "xvid", "DIVX", ""})
        EXPECT_EQ(findCompressor(unknown), nullptr) << unknown;
}

TEST(AviWriterTest, RawFramesDecodeBackWithTheStreamsTiming)
{
    ScratchFolder folder;
    const std::string path = (folder.path() / "raw.avi").string();
    {
        AviWriter writer;
        ASSERT_TRUE(openStream(writer, path, "Uncompressed", 12500));
        // For raw frames write() returns the bytes stored, 16 * 8 * 4 = 512.
        for (uint32_t f = 0; f < 3; ++f)
            EXPECT_EQ(writer.write(f, bitmap(f).data(), kWidth * kHeight * 4), kWidth * kHeight * 4);
        ASSERT_TRUE(writer.close());
    }
    EXPECT_EQ(videoprobe::stream(path, "codec_name"), "rawvideo");
    EXPECT_EQ(videoprobe::stream(path, "width"), "16");
    EXPECT_EQ(videoprobe::stream(path, "height"), "8");
    EXPECT_EQ(videoprobe::stream(path, "r_frame_rate"), "25/2");
    EXPECT_EQ(videoprobe::stream(path, "nb_read_frames"), "3");
    EXPECT_EQ(videoprobe::decodedBgra(path), topDown(bitmap(0)) + topDown(bitmap(1)) + topDown(bitmap(2)));

    // The stream header keeps the scale and rate it was made with, and the
    // bitmap header a positive height: rows stored bottom-up.
    const std::string bytes = readFileBytes(path);
    const size_t strh = bytes.find("strh");
    ASSERT_NE(strh, std::string::npos);
    // A chunk's data starts 8 bytes after its tag, behind the tag and the size. Within the stream
    // header, scale, rate and suggested buffer size lie at 20, 24 and 36.
    EXPECT_EQ(u32At(bytes, strh + 8 + 20), 1000u);
    EXPECT_EQ(u32At(bytes, strh + 8 + 24), 12500u);
    EXPECT_EQ(u32At(bytes, strh + 8 + 36), uint32_t(kWidth * kHeight * 4));
    const size_t strf = bytes.find("strf");
    ASSERT_NE(strf, std::string::npos);
    // The height is signed, and a negative one would mean rows stored top-down.
    EXPECT_EQ(static_cast<int32_t>(u32At(bytes, strf + 8 + 8)), kHeight);
    EXPECT_EQ(u32At(bytes, strf + 8 + 16), 0u); // BI_RGB
}

TEST(AviWriterTest, XvidFramesAreAllKeyFramesUnderTheXvidTag)
{
    ScratchFolder folder;
    const std::string path = (folder.path() / "xvid.avi").string();
    {
        AviWriter writer;
        ASSERT_TRUE(openStream(writer, path, "XVID", 30000));
        // Encoded sizes depend on the encoder, so the test asks only for more than one byte.
        for (uint32_t f = 0; f < 4; ++f)
            EXPECT_GT(writer.write(f, bitmap(f).data(), kWidth * kHeight * 4), 1);
        ASSERT_TRUE(writer.close());
    }
    EXPECT_EQ(videoprobe::stream(path, "codec_name"), "mpeg4");
    EXPECT_EQ(videoprobe::stream(path, "codec_tag_string"), "XVID");
    EXPECT_EQ(videoprobe::stream(path, "r_frame_rate"), "30/1");
    // One flag per decoded frame, so this also shows that all four frames were written.
    EXPECT_EQ(videoprobe::keyFrames(path), "1111");
}

TEST(AviWriterTest, RefusesOutOfOrderUseAndShortFrames)
{
    ScratchFolder folder;
    const std::string path = (folder.path() / "order.avi").string();
    const std::vector<uint32_t> frame = bitmap(0);
    AviWriter writer;
    EXPECT_EQ(writer.write(0, frame.data(), frame.size() * 4), -1);
    EXPECT_FALSE(writer.createStream(AviStreamInfo{1000, 1000, 0, kWidth, kHeight}));
    // A failed open leaves the writer usable, as the next open shows.
    EXPECT_FALSE(writer.open((folder.path() / "missing" / "x.avi").string()));
    ASSERT_TRUE(writer.open(path));
    EXPECT_FALSE(writer.createStream(AviStreamInfo{1000, 0, 0, kWidth, kHeight}));
    // 30000 * 20000 * 4 is 2400000000 bytes, above 2^31 = 2147483648.
    EXPECT_FALSE(writer.createStream(AviStreamInfo{1000, 1000, 0, 30000, 20000})) << "frames beyond 2 GiB";
    ASSERT_TRUE(writer.createStream(AviStreamInfo{1000, 1000, 0, kWidth, kHeight}));
    // A refused format counts as none, so the write after it fails as well.
    EXPECT_FALSE(writer.setFormat(kWidth, kHeight, 24));
    EXPECT_EQ(writer.write(0, frame.data(), frame.size() * 4), -1);
    ASSERT_TRUE(writer.setFormat(kWidth, kHeight, 32));
    // One byte short of the 512 a frame needs.
    EXPECT_EQ(writer.write(0, frame.data(), frame.size() * 4 - 1), -1);
    EXPECT_GT(writer.write(1, frame.data(), frame.size() * 4), 0);
    // Frame numbers have to rise, and 1 has just been written.
    EXPECT_EQ(writer.write(1, frame.data(), frame.size() * 4), -1);
    EXPECT_TRUE(writer.close());
    // The refused frame 0 is left empty, so frame 1 keeps its time.
    EXPECT_EQ(videoprobe::stream(path, "nb_frames"), "2");
    // The empty frame has an entry in the file but no picture to decode, hence one less than
    // above.
    EXPECT_EQ(videoprobe::stream(path, "nb_read_frames"), "1");
}
