/*
 * Checks a byte ring buffer: its usable size, what overflow discards, which requests it refuses
 * and how bytes move from one buffer to another. Reading leaves the bytes in place and only
 * consuming removes them, so the tests can look at the content between steps.
 */
#include "utility/CircularBuffer.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Returns the oldest bytes without removing them. The length must not exceed the number of valid
// bytes, or the read fails and the expectation with it.
std::string peek(const kvz::CircularBuffer& buffer, unsigned length)
{
    std::string bytes(length, '\0');
    EXPECT_TRUE(buffer.read(bytes.data(), length));
    return bytes;
}

} // namespace

TEST(CircularBuffer, HoldsAtMostCapacityMinusOneAndKeepsTheNewestOnOverflow)
{
    kvz::CircularBuffer buffer(8);
    ASSERT_TRUE(buffer.write("1234567", 7));
    EXPECT_EQ(buffer.numValidBytes(), 7u);
    EXPECT_EQ(peek(buffer, 7), "1234567");

    // 7 + 3 bytes are three more than fit, so the oldest three, "123", make way.
    ASSERT_TRUE(buffer.write("abc", 3));
    EXPECT_EQ(buffer.numValidBytes(), 7u);
    EXPECT_EQ(peek(buffer, 7), "4567abc");
}

TEST(CircularBuffer, TransfersOfCapacityOrMoreAndOverReadsFail)
{
    kvz::CircularBuffer buffer(8);
    char bytes[8] = {};
    EXPECT_FALSE(buffer.write("12345678", 8));
    EXPECT_EQ(buffer.numValidBytes(), 0u);
    ASSERT_TRUE(buffer.write("123", 3));
    EXPECT_FALSE(buffer.read(bytes, 8));
    // Only three bytes are valid, so asking for four fails outright instead of giving a partial
    // result.
    EXPECT_FALSE(buffer.read(bytes, 4));
    EXPECT_FALSE(buffer.consume(4));
    EXPECT_EQ(buffer.numValidBytes(), 3u);
    EXPECT_TRUE(buffer.consume(0));
    EXPECT_EQ(peek(buffer, 3), "123");
}

TEST(CircularBuffer, ReadAcrossTheEndOfStorageKeepsWriteOrder)
{
    kvz::CircularBuffer buffer(8);
    ASSERT_TRUE(buffer.write("123456", 6));
    ASSERT_TRUE(buffer.consume(5));
    // With 6 + 4 = 10 bytes written into 8 bytes of storage, the data has to wrap round to the
    // start.
    ASSERT_TRUE(buffer.write("abcd", 4));
    EXPECT_EQ(buffer.numValidBytes(), 5u);
    EXPECT_EQ(peek(buffer, 5), "6abcd");
}

TEST(CircularBuffer, ZeroCapacityRefusesEverything)
{
    kvz::CircularBuffer buffer(0);
    char byte = 0;
    EXPECT_EQ(buffer.numValidBytes(), 0u);
    EXPECT_FALSE(buffer.write("x", 1));
    // Without capacity even a request for zero bytes fails, unlike consume(0) on an ordinary
    // buffer.
    EXPECT_FALSE(buffer.read(&byte, 0));
    EXPECT_FALSE(buffer.consume(0));
}

TEST(CircularBuffer, ConsumeValidMovesEveryByte)
{
    kvz::CircularBuffer source(8);
    kvz::CircularBuffer target(16);
    EXPECT_TRUE(target.consumeValid(source));
    EXPECT_EQ(target.numValidBytes(), 0u);

    ASSERT_TRUE(target.write("ab", 2));
    ASSERT_TRUE(source.write("cdef", 4));
    EXPECT_TRUE(target.consumeValid(source));
    EXPECT_EQ(source.numValidBytes(), 0u);
    EXPECT_EQ(peek(target, 6), "abcdef");

    // A move that does not fit the target leaves the source untouched.
    kvz::CircularBuffer small(4);
    ASSERT_TRUE(source.write("12345", 5));
    EXPECT_FALSE(small.consumeValid(source));
    EXPECT_EQ(source.numValidBytes(), 5u);
}
