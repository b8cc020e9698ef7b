/*
 * Checks that a virtualFILE keeps the bytes that fit its capacity and reports a cut write as
 * failed, and that only a changed capacity clears it.
 */
#include "daq/virtualFILE.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ChannelFileTest, WritesStopAtTheCapacity)
{
    daq::virtualFILE file;
    file.resize(8);
    const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(file.write(bytes, 6));
    EXPECT_FALSE(file.write(bytes, 6));  // only two bytes fit
    EXPECT_EQ(file.position(), 8u);
    EXPECT_EQ(std::memcmp(file.buffer(), "\1\2\3\4\5\6\1\2", 8), 0);
    // Past the end, where even a single byte is refused.
    file.seek(20);
    EXPECT_FALSE(file.write(bytes, 1));

    file.seek(4);
    EXPECT_TRUE(file.write(bytes + 5, 1));
    EXPECT_EQ(file.buffer()[4], 6);
    file.resize(8);  // same capacity: content kept
    EXPECT_EQ(file.buffer()[4], 6);
    file.resize(16);
    EXPECT_EQ(file.buffer()[4], 0);
    EXPECT_EQ(file.position(), 0u);
}

} // namespace
