#include "nestavor_old/CommMessage.h"
#include "nestavor_old/DataStreamFramer.h"
#include "nestavor_old/nestavorTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The test's own packer, written apart from the client's.
void pokeLe(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    out[at] = u & 0xff;
    out[at + 1] = (u >> 8) & 0xff;
    out[at + 2] = (u >> 16) & 0xff;
    out[at + 3] = (u >> 24) & 0xff;
}

std::vector<std::uint8_t> dataMessage(std::int32_t marker, std::int32_t type, std::int32_t size, std::int32_t cine,
                                      std::int32_t frame, std::size_t bodyBytes)
{
    std::vector<std::uint8_t> out(20 + bodyBytes, 0);
    pokeLe(out, 0, marker);
    pokeLe(out, 4, type);
    pokeLe(out, 8, size);
    pokeLe(out, 12, cine);
    pokeLe(out, 16, frame);
    for (std::size_t i = 0; i < bodyBytes; ++i)
        out[20 + i] = static_cast<std::uint8_t>(frame + i);
    return out;
}

struct Received
{
    int type, size, frame;
    bool cine;
    std::uint8_t first;
};
}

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
    d.width = 3, d.height = 3, d.bitsPerSample = 12;
    EXPECT_EQ(frameBytes(d), 13);
}

TEST(DataFraming, ManyMessagesInOneFeedAndOneSplitIntoSingleBytes)
{
    std::vector<Received> got;
    auto deliver = [&](const DataHeader& h, const std::uint8_t* f) {
        got.push_back({h.type, h.size, h.frame, h.fromCine(), f[0]});
    };
    DataStreamFramer framer;
    std::vector<std::uint8_t> three;
    for (int i = 0; i < 3; ++i)
    {
        auto m = dataMessage(1, 4, 5 + i, i == 1 ? 0x100 | 1 : 0x100, 10 + i, 5 + i);
        three.insert(three.end(), m.begin(), m.end());
    }
    ASSERT_TRUE(framer.feed(three.data(), three.size(), deliver));
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(got[i].frame, 10 + i);
        EXPECT_EQ(got[i].size, 5 + i);
        EXPECT_EQ(got[i].first, 10 + i);
        EXPECT_EQ(got[i].cine, i == 1);  // only the lowest byte counts
    }

    got.clear();
    const auto one = dataMessage(1, 2, 9, 0, 77, 9);
    for (std::size_t i = 0; i < one.size(); ++i)
    {
        ASSERT_TRUE(framer.feed(&one[i], 1, deliver));
        EXPECT_EQ(got.size(), i + 1 == one.size() ? 1u : 0u);
    }
    EXPECT_EQ(got[0].frame, 77);
}

TEST(DataFraming, AnUnframableHeaderStopsTheStreamForGood)
{
    struct Case
    {
        std::int32_t marker, size;
    };
    for (const Case c : {Case{2, 4}, Case{1, 0}, Case{1, -5}, Case{1, 6000000}})
    {
        SCOPED_TRACE(c.marker * 100000000 + c.size);
        int delivered = 0;
        auto deliver = [&](const DataHeader&, const std::uint8_t*) { ++delivered; };
        DataStreamFramer framer;
        const auto bad = dataMessage(c.marker, 1, c.size, 0, 1, 0);
        EXPECT_FALSE(framer.feed(bad.data(), bad.size(), deliver));
        const auto good = dataMessage(1, 1, 3, 0, 2, 3);
        EXPECT_FALSE(framer.feed(good.data(), good.size(), deliver));
        EXPECT_EQ(delivered, 0);
        EXPECT_TRUE(framer.failed());
    }
}

TEST(DataFraming, WithSharedMemoryOnlyHeadersTravel)
{
    int delivered = 0;
    DataStreamFramer framer;
    framer.setSharedMemory(true);
    auto two = dataMessage(1, 1, 1000, 0, 1, 0);
    const auto second = dataMessage(1, 1, 1000, 0, 2, 0);
    two.insert(two.end(), second.begin(), second.end());
    ASSERT_TRUE(framer.feed(two.data(), two.size(), [&](const DataHeader&, const std::uint8_t*) { ++delivered; }));
    EXPECT_EQ(delivered, 2);
}
