/*
 * Pins the byte layout of an encoded command message, with its little-endian fields at fixed
 * offsets, and the rounding of a frame's size in bytes. Messages are filled, encoded and checked
 * byte by byte.
 */
#include "nestavor_old/CommMessage.h"
#include "nestavor_old/nestavorTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(WireFormat, CommandMessageFieldsSitAtTheirOffsetsLittleEndian)
{
    CommMessage m;
    m.id = 13;
    m.setName("B-Gain");
    m.param1 = -2;
    m.param2 = 0x01020304;
    m.param3 = 7;
    m.param4 = 8;
    m.setTextInt(1, 0x11223344);
    const auto b = m.encode();
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[4], 13);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[8])), "B-Gain");
    EXPECT_EQ(b[88], 0xfe);
    EXPECT_EQ(b[91], 0xff);
    EXPECT_EQ(b[92], 0x04);
    EXPECT_EQ(b[95], 0x01);
    EXPECT_EQ(b[96], 7);
    EXPECT_EQ(b[100], 8);
    // Text integers lie four bytes apart from offset 104, so number 1 starts at 104 + 4 = 108.
    EXPECT_EQ(b[108], 0x44);
    EXPECT_EQ(b[111], 0x11);

    const CommMessage back = CommMessage::decode(b.data());
    EXPECT_EQ(back.encode(), b);
    EXPECT_EQ(back.param1, -2);
    EXPECT_EQ(back.textInt(1), 0x11223344);
}

TEST(WireFormat, TextOfEightyBytesOrMoreIsCutAndCarriesNoTerminator)
{
    CommMessage m;
    m.setText(std::string(100, 'x'));
    m.setName("ab");
    const auto b = m.encode();
    // The text field is bytes 104 to 183. With all 80 in use no zero ends it, so a reader must
    // stop at the field's length.
    for (int i = 104; i < 184; ++i)
        ASSERT_EQ(b[i], 'x') << i;
    EXPECT_EQ(b[10], 0);
    EXPECT_EQ(b[87], 0);
}

TEST(ValueTypes, FrameBytesDropTheRemainder)
{
    uDataDesc d;
    EXPECT_EQ(frameBytes(d), 0);
    d.width = 640, d.height = 480, d.bitsPerSample = 8;
    EXPECT_EQ(frameBytes(d), 307200);
    // 3 * 3 * 12 = 108 bits, which is 13.5 bytes and gives 13.
    d.width = 3, d.height = 3, d.bitsPerSample = 12;
    EXPECT_EQ(frameBytes(d), 13);
}
