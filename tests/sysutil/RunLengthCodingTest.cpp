#include "sysutil/RLEEncoder.h"

#include "CoderFuzzing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

std::vector<unsigned char> encoded(RLEEncoder& coder, std::vector<unsigned char> frame, int channel = 0)
{
    unsigned char* out = nullptr;
    int size = -1;
    EXPECT_TRUE(coder.encode(frame.data(), static_cast<int>(frame.size()), &out, size, channel));
    MallocOutput owned(out);
    return out ? std::vector<unsigned char>(out, out + size) : std::vector<unsigned char>();
}

bool decoded(RLEEncoder& coder, const std::vector<unsigned char>& stream, std::vector<unsigned char>& data)
{
    ExactCopy copy(stream);
    unsigned char* out = nullptr;
    int size = -1;
    const bool ok = coder.decode(copy.data(), copy.size(), &out, size);
    MallocOutput owned(out);
    data = ok ? std::vector<unsigned char>(out, out + size) : std::vector<unsigned char>();
    return ok;
}

uint32_t wordAt(const std::vector<unsigned char>& stream, size_t at)
{
    return uint32_t{stream[at]} | uint32_t{stream[at + 1]} << 8 | uint32_t{stream[at + 2]} << 16 |
           uint32_t{stream[at + 3]} << 24;
}

} // namespace

TEST(RunLengthCodingTest, LongRunsSplitAtTheLongestToken)
{
    RLEEncoder coder;
    const std::vector<unsigned char> frame(2000, 0x41);
    const std::vector<unsigned char> stream = encoded(coder, frame);
    ASSERT_EQ(stream.size(), 12u);
    EXPECT_EQ(wordAt(stream, 0), 2000u);
    // 0, 1023, 0x41 then 0, 977, 0x41: 38 bits over two words.
    const uint64_t bits = (uint64_t{(1023u << 8) | 0x41} << 19 | ((977u << 8) | 0x41)) << (64 - 38);
    EXPECT_EQ(wordAt(stream, 4), static_cast<uint32_t>(bits >> 32));
    EXPECT_EQ(wordAt(stream, 8), static_cast<uint32_t>(bits));
    std::vector<unsigned char> back;
    ASSERT_TRUE(decoded(coder, stream, back));
    EXPECT_EQ(back, frame);
}

TEST(RunLengthCodingTest, SingleBytesTakeNineBits)
{
    RLEEncoder coder;
    const std::vector<unsigned char> stream = encoded(coder, {1, 2, 2});
    ASSERT_EQ(stream.size(), 8u);
    const uint32_t expected = ((0x101u << 19) | (2u << 8) | 2u) << 4;
    EXPECT_EQ(wordAt(stream, 4), expected);
}

TEST(RunLengthCodingTest, ChannelsCodeTheDifferenceToTheirLastFrame)
{
    RLEEncoder coder;
    std::mt19937 random(3);
    std::vector<unsigned char> first(3000);
    for (auto& byte : first)
        byte = static_cast<unsigned char>(random() % 4);
    std::vector<unsigned char> back;
    ASSERT_TRUE(decoded(coder, encoded(coder, first, 5), back));
    EXPECT_EQ(back, first);

    // The same frame again: an all-zero difference in runs of 1023.
    const std::vector<unsigned char> again = encoded(coder, first, 5);
    EXPECT_EQ(again.size(), 4u + 8);
    ASSERT_TRUE(decoded(coder, again, back));
    EXPECT_EQ(back, std::vector<unsigned char>(3000, 0));

    // Another channel has its own history; a changed size starts afresh.
    ASSERT_TRUE(decoded(coder, encoded(coder, first, 6), back));
    EXPECT_EQ(back, first);
    std::vector<unsigned char> changed = first;
    changed[100] ^= 0x80;
    ASSERT_TRUE(decoded(coder, encoded(coder, changed, 5), back));
    for (size_t i = 0; i < back.size(); ++i)
        back[i] ^= first[i];
    EXPECT_EQ(back, changed);
    const std::vector<unsigned char> shorter(first.begin(), first.begin() + 10);
    ASSERT_TRUE(decoded(coder, encoded(coder, shorter, 5), back));
    EXPECT_EQ(back, shorter);
}

TEST(RunLengthCodingTest, ChannelOutsideTheSixteenIsRefused)
{
    RLEEncoder coder;
    unsigned char byte = 1;
    unsigned char* out = nullptr;
    int size = 0;
    for (int channel : {16, -1})
        EXPECT_FALSE(coder.encode(&byte, 1, &out, size, channel)) << channel;
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(coder.encode(&byte, -1, &out, size, 0));
}

TEST(RunLengthCodingTest, EmptyFrameIsALengthWordAlone)
{
    RLEEncoder coder;
    const std::vector<unsigned char> stream = encoded(coder, {});
    EXPECT_EQ(stream, (std::vector<unsigned char>{0, 0, 0, 0}));
    std::vector<unsigned char> back{1};
    ASSERT_TRUE(decoded(coder, stream, back));
    EXPECT_TRUE(back.empty());
}

TEST(RunLengthCodingTest, CorruptStreamsFailCleanly)
{
    RLEEncoder coder;
    std::vector<unsigned char> back;
    const std::vector<std::vector<unsigned char>> broken{
        {},
        {5, 0, 0},
        {5, 0, 0, 0},                                   // bytes promised, no tokens
        {0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0, 0, 0},        // far more bytes than tokens can give
        {2, 0, 0, 0, 0x00, 0x00, 0x06, 0x00},           // a run of 3 where 2 bytes are promised
    };
    for (const auto& stream : broken)
        EXPECT_FALSE(decoded(coder, stream, back)) << stream.size();

    std::mt19937 random(1);
    std::vector<unsigned char> frame(4000);
    for (auto& byte : frame)
        byte = static_cast<unsigned char>(random() % 3 == 0 ? random() : 0);
    const std::vector<unsigned char> stream = encoded(coder, frame, 2);
    for (const auto& mutant : mutatedStreams(stream, 1000, 4)) {
        if (decoded(coder, mutant, back)) {
            EXPECT_EQ(back.size(), wordAt(mutant, 0));
        }
    }
    unsigned char* out = nullptr;
    int size = 0;
    EXPECT_FALSE(coder.decode(nullptr, 8, &out, size));
}
