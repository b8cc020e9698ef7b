#include "sysutil/HuffmanCompression.h"

#include "ChainTreeStream.h"
#include "CoderFuzzing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

std::vector<unsigned char> compressed(HuffmanCompression& coder, const std::vector<unsigned char>& data)
{
    unsigned char* out = nullptr;
    int size = -1;
    EXPECT_TRUE(coder.compress(data.data(), static_cast<int>(data.size()), &out, size));
    MallocOutput owned(out);
    return out ? std::vector<unsigned char>(out, out + size) : std::vector<unsigned char>();
}

bool uncompressed(HuffmanCompression& coder, const std::vector<unsigned char>& stream,
                  std::vector<unsigned char>& data)
{
    ExactCopy copy(stream);
    unsigned char* out = nullptr;
    int size = -1;
    const bool ok = coder.uncompress(copy.data(), copy.size(), &out, size);
    MallocOutput owned(out);
    data = ok ? std::vector<unsigned char>(out, out + size) : std::vector<unsigned char>();
    return ok;
}

} // namespace

TEST(HuffmanCodingTest, ThreeBytesGiveTheDocumentedStream)
{
    HuffmanCompression coder;
    const std::vector<unsigned char> abc{0x61, 0x62, 0x63};
    const std::vector<unsigned char> stream = compressed(coder, abc);
    // n = 3, T = 6, the tree {1000, b, a} {1001, 1000, c}, then the codes
    // a = 01, b = 00, c = 1 as the bits 01001 at the top of one word.
    const std::vector<unsigned char> expected{3,    0, 0,    0, 6,    0, 0xE8, 0x03, 0x62, 0, 0x61,
                                              0,    0xE9, 0x03, 0xE8, 0x03, 0x63, 0,    0,    0, 0, 0x48};
    EXPECT_EQ(stream, expected);
    std::vector<unsigned char> back;
    ASSERT_TRUE(uncompressed(coder, stream, back));
    EXPECT_EQ(back, abc);
}

TEST(HuffmanCodingTest, SingleValueTakesOneBitPerByte)
{
    HuffmanCompression coder;
    const std::vector<unsigned char> same(100, 0x7E);
    const std::vector<unsigned char> stream = compressed(coder, same);
    ASSERT_EQ(stream.size(), 6u + 6 + 16);
    EXPECT_EQ(stream[4], 3);
    // The tree {1000, 0x7E, 256}.
    EXPECT_EQ(std::vector<unsigned char>(stream.begin() + 6, stream.begin() + 12),
              (std::vector<unsigned char>{0xE8, 0x03, 0x7E, 0, 0, 1}));
    std::vector<unsigned char> back;
    ASSERT_TRUE(uncompressed(coder, stream, back));
    EXPECT_EQ(back, same);
}

TEST(HuffmanCodingTest, RandomFramesRoundTrip)
{
    HuffmanCompression coder;
    std::mt19937 random(11);
    for (unsigned size : {0u, 1u, 2u, 31u, 4096u, 65536u}) {
        for (unsigned spread : {1u, 16u, 256u}) {
            std::vector<unsigned char> frame(size);
            for (auto& byte : frame)
                byte = static_cast<unsigned char>(random() % spread * (spread == 1 ? 1 : 255 / spread));
            std::vector<unsigned char> back;
            ASSERT_TRUE(uncompressed(coder, compressed(coder, frame), back)) << size << " " << spread;
            EXPECT_EQ(back, frame) << size << " " << spread;
        }
    }
}

TEST(HuffmanCodingTest, CodesLongerThanThirtyTwoBitsAreRefused)
{
    // Fibonacci counts give a tree as deep as it has values: 34 values, codes of 33 bits.
    std::vector<unsigned char> skewed;
    unsigned a = 1;
    unsigned b = 1;
    for (unsigned char value = 0; value < 34; ++value) {
        skewed.insert(skewed.end(), a, value);
        const unsigned next = a + b;
        a = b;
        b = next;
    }
    HuffmanCompression coder;
    unsigned char* out = reinterpret_cast<unsigned char*>(&coder);
    int size = -1;
    EXPECT_FALSE(coder.compress(skewed.data(), static_cast<int>(skewed.size()), &out, size));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(coder.compress(skewed.data(), -1, &out, size));
}

TEST(HuffmanCodingTest, CorruptStreamsFailCleanly)
{
    HuffmanCompression coder;
    std::vector<unsigned char> back;
    const std::vector<std::vector<unsigned char>> broken{
        {},
        {1, 0, 0},
        {1, 0, 0, 0, 0, 0},                                     // a byte promised, no tree
        {1, 0, 0, 0, 4, 0, 0xE8, 3, 1, 0, 2, 0, 0, 0},          // tree words not whole triples
        {1, 0, 0, 0, 3, 0, 0xE8, 3, 0xE8, 3, 1, 0, 0, 0, 0, 0}, // a node that is its own child
        {1, 0, 0, 0, 3, 0, 0xE8, 3, 0x10, 2, 1, 0, 0, 0, 0, 0}, // a child that names no node
        {0xFF, 0xFF, 0xFF, 0x7F, 3, 0, 0xE8, 3, 1, 0, 2, 0, 0, 0, 0, 0}, // far more bytes than bits
    };
    for (const auto& stream : broken)
        EXPECT_FALSE(uncompressed(coder, stream, back)) << stream.size();

    std::mt19937 random(5);
    std::vector<unsigned char> frame(3000);
    for (auto& byte : frame)
        byte = static_cast<unsigned char>(random() % 40);
    const std::vector<unsigned char> stream = compressed(coder, frame);
    for (const auto& mutant : mutatedStreams(stream, 600, 9)) {
        if (uncompressed(coder, mutant, back)) {
            EXPECT_EQ(back.size(), uint32_t{mutant[0]} | uint32_t{mutant[1]} << 8 | uint32_t{mutant[2]} << 16 |
                                       uint32_t{mutant[3]} << 24);
        }
    }
    int size = 0;
    unsigned char* out = nullptr;
    EXPECT_FALSE(coder.uncompress(stream.data(), -1, &out, size));
    ASSERT_TRUE(uncompressed(coder, stream, back));
    EXPECT_EQ(back, frame);
}


TEST(HuffmanCodingTest, TreesDeeperThanTheLongestCodeAreRefused)
{
    HuffmanCompression coder;
    std::vector<unsigned char> back;
    const std::vector<unsigned> positions{0, 31, 5, 17, 30, 0, 1};
    ASSERT_TRUE(uncompressed(coder, chainStream(32, positions), back));
    EXPECT_EQ(back, (std::vector<unsigned char>{0, 31, 5, 17, 30, 0, 1}));
    EXPECT_FALSE(uncompressed(coder, chainStream(33, positions), back));

    // 27 KB of chain, and a count that walks all of it per byte.
    const std::vector<unsigned char> chain = chainStream(4000, std::vector<unsigned>(6, 0));
    ASSERT_GT(chain.size(), 27000u);
    EXPECT_FALSE(uncompressed(coder, chain, back));
}
