/*
 * Checks that the records shared with the controller match its bytes and that owned frames manage
 * their pixels correctly. The simulated controller produces raw bytes, which are copied into the
 * records and read back field by field. Further tests cover copying, moving and assigning owned
 * frames, and empty or negative lengths. The last one sends a parameter block the other way and
 * checks its byte offsets.
 */
#include "simulators/OaLinkSimulated.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the bytes into a record instead of casting the pointer, which avoids alignment and
// aliasing trouble. The size is checked with EXPECT because ASSERT cannot be used in a function
// that returns a value.
oaImageInfo recordOf(const COALinkSimulated::Frame& frame)
{
    const std::vector<uint8_t> bytes = COALinkSimulated::imageInfoBytes(frame);
    oaImageInfo info;
    EXPECT_EQ(bytes.size(), sizeof(oaImageInfo));
    std::memcpy(&info, bytes.data(), sizeof(oaImageInfo));
    return info;
}

} // namespace

TEST(FrameRecordTest, DefaultFrameHasFlagsOneAndNoPixels)
{
    const oaFrameData frame;
    EXPECT_EQ(frame.info.flags, 1);
    EXPECT_EQ(int32_t{frame.info.length}, 0);
    EXPECT_FALSE(frame.hasBits());
}

TEST(FrameRecordTest, ControllerBytesReadBackThroughTheRecord)
{
    COALinkSimulated::Frame sent;
    sent.width = -1;
    sent.height = -1;
    sent.bitsPerPixel = 32;
    sent.flags = OA_IMAGE_COMBINED | OA_IMAGE_HAEMOGLOBIN;
    // Needs more than 32 bits, so a field cut to 32 bits would show up.
    sent.frameId = 0x123456789A;
    sent.replayId = 77;
    sent.energyShort = 1.5f;
    sent.energyLong = 2.25f;
    sent.temperature = 36.5f;
    sent.frameRate = 10.0f;
    sent.tag = -3;
    sent.pixels = {9, 8, 7};

    const oaImageInfo info = recordOf(sent);
    // The length was never set in the sent frame; it follows from its three pixels.
    EXPECT_EQ(int32_t{info.length}, 3);
    EXPECT_EQ(int32_t{info.width}, -1);
    EXPECT_EQ(int32_t{info.height}, -1);
    EXPECT_EQ(int32_t{info.bitsPerPixel}, 32);
    EXPECT_EQ(info.flags, OA_IMAGE_COMBINED | OA_IMAGE_HAEMOGLOBIN);
    EXPECT_EQ(int64_t{info.frameId}, 0x123456789A);
    EXPECT_EQ(int32_t{info.replayId}, 77);
    EXPECT_FLOAT_EQ(float{info.energyShort}, 1.5f);
    EXPECT_FLOAT_EQ(float{info.energyLong}, 2.25f);
    EXPECT_FLOAT_EQ(float{info.temperature}, 36.5f);
    EXPECT_FLOAT_EQ(float{info.frameRate}, 10.0f);
    EXPECT_EQ(info.tag, -3);

    std::vector<uchar> pixels = sent.pixels;
    const oaFrameData frame(&info, pixels.data());
    ASSERT_TRUE(frame.hasBits());
    // The owned copy takes as many bytes as the length says. The size of -1 by -1 is carried along
    // and plays no part in it.
    const OAData copy(frame.info, frame.bits);
    EXPECT_EQ(int32_t{copy.info.width}, -1);
    ASSERT_NE(copy.bits, nullptr);
    EXPECT_EQ(std::vector<uchar>(copy.bits.get(), copy.bits.get() + 3), sent.pixels);
}

TEST(FrameRecordTest, SystemInformationBytesReadBackThroughTheRecord)
{
    // The float values differ from one another, so two swapped fields would be noticed, and both
    // pulse counts are too large for 16 bits.
    COALinkSimulated::SystemInfo sent;
    sent.energyShort = 20.5f;
    sent.energyLong = 30.25f;
    sent.temperature = 25.0f;
    sent.waterFlow = 1.75f;
    sent.pulsesShort = 100000;
    sent.pulsesLong = 200000;
    sent.switches = 0x00B5;
    sent.gain = 12.0f;
    sent.attenuatorShort = 0.5f;
    sent.attenuatorLong = 0.75f;
    sent.laserState = "READY";

    const std::vector<uint8_t> bytes = COALinkSimulated::systemInfoBytes(sent);
    // Has to stop the test on a mismatch, as the copy below reads the full size of the record.
    ASSERT_EQ(bytes.size(), sizeof(oaSystemInfo));
    oaSystemInfo info;
    std::memcpy(&info, bytes.data(), sizeof(info));
    EXPECT_FLOAT_EQ(float{info.energyShort}, 20.5f);
    EXPECT_FLOAT_EQ(float{info.energyLong}, 30.25f);
    EXPECT_FLOAT_EQ(float{info.temperature}, 25.0f);
    EXPECT_FLOAT_EQ(float{info.waterFlow}, 1.75f);
    EXPECT_EQ(uint32_t{info.pulsesShort}, 100000u);
    EXPECT_EQ(uint32_t{info.pulsesLong}, 200000u);
    EXPECT_EQ(info.switches, 0x00B5);
    EXPECT_FLOAT_EQ(float{info.gain}, 12.0f);
    EXPECT_FLOAT_EQ(float{info.attenuatorShort}, 0.5f);
    EXPECT_FLOAT_EQ(float{info.attenuatorLong}, 0.75f);
    EXPECT_STREQ(info.laserState, "READY");
}

TEST(FrameRecordTest, OwnedFrameCopiesMovesAndAssignsItsPixels)
{
    oaImageInfo info;
    info.length = 4;
    info.frameId = 42;
    const uchar pixels[4] = {1, 2, 3, 4};
    OAData original(info, pixels);

    OAData copy(original);
    ASSERT_NE(copy.bits, nullptr);
    // A copy has its own buffer; sharing one would free it twice.
    EXPECT_NE(copy.bits.get(), original.bits.get());
    EXPECT_EQ(copy.bits[3], 4);

    OAData moved(std::move(copy));
    // The moved-from frame is looked at on purpose: it must have given up its pixels.
    EXPECT_EQ(copy.bits, nullptr);
    EXPECT_EQ(moved.bits[0], 1);

    oaImageInfo otherInfo;
    otherInfo.length = 1;
    const uchar otherPixel = 99;
    OAData assigned(otherInfo, &otherPixel);
    // The target held one pixel and now needs four, so its old buffer cannot be reused.
    assigned = original;
    EXPECT_EQ(int64_t{assigned.info.frameId}, 42);
    EXPECT_EQ(int32_t{assigned.info.length}, 4);
    EXPECT_NE(assigned.bits.get(), original.bits.get());
    EXPECT_EQ(assigned.bits[2], 3);
    // Through a reference, as Clang takes a plain self-assignment for a slip: here it is the case tested.
    const OAData& same = assigned;
    // Assigning a frame to itself must not free the pixels before they are copied.
    assigned = same;
    EXPECT_EQ(assigned.bits[2], 3);

    OAData target(otherInfo, &otherPixel);
    // Remembers the address to prove that the move hands over the buffer itself and copies
    // nothing. The source is left with no pixels and length 0.
    const uchar* kept = original.bits.get();
    target = std::move(original);
    EXPECT_EQ(target.bits.get(), kept);
    EXPECT_EQ(original.bits, nullptr);
    EXPECT_EQ(int32_t{original.info.length}, 0);
}

TEST(FrameRecordTest, EmptyOrNegativeLengthGivesAnEmptyCopy)
{
    const uchar pixels[2] = {5, 6};
    // A negative length is stored as 0, so -5 never reaches an allocation or a copy as a huge
    // unsigned size.
    for (int32_t length : {0, -5}) {
        oaImageInfo info;
        info.length = length;
        const OAData data(info, pixels);
        EXPECT_EQ(data.bits, nullptr) << length;
        EXPECT_EQ(int32_t{data.info.length}, 0) << length;
        const OAData copy(data);
        EXPECT_EQ(copy.bits, nullptr) << length;
    }
    oaImageInfo withoutPixels;
    // A length of 8 without pixels also becomes 0, which keeps length and buffer in agreement for
    // whoever reads the frame later.
    withoutPixels.length = 8;
    const OAData data(withoutPixels, nullptr);
    EXPECT_EQ(data.bits, nullptr);
    EXPECT_EQ(int32_t{data.info.length}, 0);
}

TEST(FrameRecordTest, ParameterBlockCopiesAllBytes)
{
    OAParams params;
    params.setting = 3;
    // Fills the rest of the name with zeros, so those bytes are defined when the blocks are
    // compared.
    std::strncpy(params.probeName, "L8-3 OA", sizeof(params.probeName));
    params.settings[9] = 11;
    params.shortSetting = -2;
    params.lastSetting = 0x01020304;
    OAParams copy;
    copy = params;
    EXPECT_EQ(std::memcmp(&copy, &params, sizeof(OAParams)), 0);

    ASSERT_EQ(COALinkSimulated::instance()->setParams(&params), 0);
    const std::vector<uint8_t> bytes = COALinkSimulated::instance()->lastParamBytes();
    // The block has no padding: ten integers from offset 52 end at 92, a two-byte field follows,
    // and the last integer starts at 94 and ends at 98.
    ASSERT_EQ(bytes.size(), 98u);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[4], 'L');
    EXPECT_EQ(bytes[52 + 9 * 4], 11);
    // -2 in two little-endian bytes is FE FF.
    EXPECT_EQ(bytes[92], 0xFE);
    EXPECT_EQ(bytes[93], 0xFF);
    EXPECT_EQ(bytes[94], 0x04);
    EXPECT_EQ(bytes[97], 0x01);
}
