#include "sysutil/CCircularBuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

std::vector<unsigned char> sequence(unsigned char first, unsigned n)
{
    std::vector<unsigned char> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

std::vector<unsigned char> held(const CCircularBuffer& ring)
{
    std::vector<unsigned char> bytes(ring.GetNumValidBytes());
    EXPECT_TRUE(ring.Read(bytes.data(), static_cast<unsigned>(bytes.size())));
    return bytes;
}

} // namespace

TEST(ByteRingTest, OverflowKeepsTheNewestCapacityMinusOneBytes)
{
    CCircularBuffer ring(8);
    EXPECT_TRUE(ring.Write(sequence(1, 7).data(), 7));
    EXPECT_EQ(ring.GetNumValidBytes(), 7u);
    EXPECT_TRUE(ring.Write(sequence(8, 3).data(), 3));
    EXPECT_EQ(ring.GetNumValidBytes(), 7u);
    EXPECT_EQ(held(ring), sequence(4, 7));
}

TEST(ByteRingTest, WriteOfCapacityBytesStoresNothing)
{
    CCircularBuffer ring(8);
    ring.Write(sequence(1, 2).data(), 2);
    EXPECT_FALSE(ring.Write(sequence(10, 8).data(), 8));
    EXPECT_EQ(held(ring), sequence(1, 2));
    EXPECT_TRUE(ring.Write(nullptr, 0));
}

TEST(ByteRingTest, ReadLeavesBytesAndConsumeRemovesThem)
{
    CCircularBuffer ring(8);
    ring.Write(sequence(1, 3).data(), 3);
    unsigned char out[4] = {};
    EXPECT_FALSE(ring.Read(out, 4));
    EXPECT_TRUE(ring.Read(out, 3));
    EXPECT_EQ(std::vector<unsigned char>(out, out + 3), sequence(1, 3));
    EXPECT_EQ(ring.GetNumValidBytes(), 3u);
    EXPECT_FALSE(ring.Consume(4));
    EXPECT_TRUE(ring.Consume(2));
    EXPECT_EQ(held(ring), sequence(3, 1));

    CCircularBuffer empty(8);
    EXPECT_TRUE(empty.Consume(0));
    EXPECT_FALSE(empty.Consume(8));
}

TEST(ByteRingTest, BytesAcrossTheEndComeBackInOrder)
{
    CCircularBuffer ring(8);
    ring.Write(sequence(1, 5).data(), 5);
    ring.Consume(5);
    ring.Write(sequence(20, 6).data(), 6);
    EXPECT_EQ(held(ring), sequence(20, 6));
    ring.Consume(1);
    ring.Write(sequence(26, 2).data(), 2);
    EXPECT_EQ(held(ring), sequence(21, 7));
}

TEST(ByteRingTest, ConsumeValidMovesEverything)
{
    CCircularBuffer target(8);
    CCircularBuffer source(16);
    EXPECT_TRUE(target.ConsumeValid(source));
    EXPECT_EQ(target.GetNumValidBytes(), 0u);

    target.Write(sequence(1, 3).data(), 3);
    source.Write(sequence(50, 5).data(), 5);
    EXPECT_TRUE(target.ConsumeValid(source));
    EXPECT_EQ(source.GetNumValidBytes(), 0u);
    EXPECT_EQ(held(target), (std::vector<unsigned char>{2, 3, 50, 51, 52, 53, 54}));

    // More than the target can ever hold stays where it is.
    source.Write(sequence(60, 9).data(), 9);
    EXPECT_FALSE(target.ConsumeValid(source));
    EXPECT_EQ(held(source), sequence(60, 9));
}

TEST(ByteRingTest, ZeroCapacityRefusesEverything)
{
    CCircularBuffer ring(0);
    unsigned char byte = 1;
    EXPECT_EQ(ring.GetNumValidBytes(), 0u);
    EXPECT_FALSE(ring.Write(&byte, 0));
    EXPECT_FALSE(ring.Read(&byte, 0));
    EXPECT_FALSE(ring.Consume(0));
    CCircularBuffer standard;
    std::vector<unsigned char> big(2047, 9);
    EXPECT_TRUE(standard.Write(big.data(), 2047));
    EXPECT_FALSE(standard.Write(big.data(), 2048));
}
