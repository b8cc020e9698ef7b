/*
 * Tests a byte ring with a read and a write position. Equal positions mean that nothing is
 * waiting, so a ring written exactly full reads as empty. Writes continue at the start when they
 * pass the end and leave the read position alone, even when they overwrite unread samples. The
 * same object also holds an off-screen picture, made by GetDcReady and given up by ReleaseDC.
 */
#include "Zones/CBuffer.h"

#include "platformgui/DrawingProbe.h"
#include "platformgui/QtTestApp.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

std::vector<unsigned char> ramp(unsigned char from, unsigned long n)
{
    std::vector<unsigned char> bytes(n);
    std::iota(bytes.begin(), bytes.end(), from);
    return bytes;
}

TEST(EcgRingTest, ARingStartsFlatAndAWriteOfTheRemainingSpaceEndsAtZero)
{
    CBuffer ring;
    EXPECT_EQ(ring.Create(0), 0);
    EXPECT_EQ(ring.WriteData(ramp(1, 3).data(), 3), 0u) << "no data";
    ASSERT_EQ(ring.Create(10), 1);
    EXPECT_EQ(ring.GetBufferValue(9), CBuffer::kFlat);
    EXPECT_EQ(ring.WriteData(ramp(1, 6).data(), 6), 6u);
    EXPECT_EQ(ring.GetWritePtr(), 6u);
    EXPECT_EQ(ring.WriteData(ramp(7, 4).data(), 4), 4u);
    EXPECT_EQ(ring.GetWritePtr(), 0u);
    // The second write put 7 to 10 at positions 6 to 9.
    EXPECT_EQ(ring.GetBufferValue(9), 10);
    // Read = write: nothing to read, even though the ring is full of samples.
    EXPECT_EQ(ring.GetSizeToRead(), 0u);
    EXPECT_FALSE(ring.IsDataReady());
    std::vector<unsigned char> out(10, 0);
    EXPECT_EQ(ring.ReadData(out.data(), 10), 0u);
    EXPECT_EQ(ring.GetNextByte(), 0);
    EXPECT_EQ(ring.GetBufferValue(10), 0) << "outside the ring";
    // -1 becomes the largest unsigned long, so an index that fell below zero is answered like one
    // past the end.
    EXPECT_EQ(ring.GetBufferValue(static_cast<unsigned long>(-1)), 0);
}

TEST(EcgRingTest, ReadsWrapAndFollowTheWrites)
{
    CBuffer ring;
    ring.Create(8);
    ring.SetReadWritePtrs(6);
    ring.WriteData(ramp(20, 5).data(), 5);
    // From 6 the five bytes fill 6, 7, 0, 1 and 2, so the next write goes to (6 + 5) % 8 = 3.
    EXPECT_EQ(ring.GetWritePtr(), 3u);
    EXPECT_EQ(ring.GetSizeToRead(), 5u);
    EXPECT_EQ(ring.GetNextByte(), 20);
    std::vector<unsigned char> out(8, 0);
    EXPECT_EQ(ring.ReadData(out.data(), 8), 4u);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 4), ramp(21, 4));
    EXPECT_EQ(ring.GetReadPtr(), 3u);
    // More than a ring's worth overwrites unread samples.
    ring.WriteData(ramp(40, 10).data(), 10);
    EXPECT_EQ(ring.GetWritePtr(), 5u);
    // The read position stayed at 3 and the write position is (3 + 10) % 8 = 5, so 2 are counted
    // though 10 were written.
    EXPECT_EQ(ring.GetSizeToRead(), 2u);
    ring.CatchUp();
    EXPECT_FALSE(ring.IsDataReady());
    ring.SetReadWritePtrs(8);
    EXPECT_EQ(ring.GetReadPtr(), 0u);

    CBuffer copy;
    copy.Create(8);
    copy.CopyInit(ring);
    EXPECT_EQ(copy.GetWritePtr(), ring.GetWritePtr());
    for (unsigned long i = 0; i < 8; ++i)
        EXPECT_EQ(copy.GetBufferValue(i), ring.GetBufferValue(i)) << i;
    CBuffer small;
    small.Create(4);
    small.CopyInit(ring);
    EXPECT_EQ(small.GetSize(), 4u) << "too small: left as it was";

    ring.Reset(1);
    EXPECT_EQ(ring.GetBufferValue(2), CBuffer::kFlat);
    EXPECT_EQ(ring.GetWritePtr(), 0u);
    EXPECT_EQ(ring.Destroy(), 1);
    EXPECT_EQ(ring.GetSize(), 0u);
    EXPECT_EQ(ring.GetSizeToRead(), 0u);
}

TEST(EcgRingTest, WritesOfEveryShortLengthLandByteForByteAtEveryPosition)
{
    constexpr unsigned long kSize = 11;
    // Up to 23 bytes into 11 places covers writes that fit, that fill the ring and that go round
    // twice. Where bytes share a place the later one stays: from start 10, bytes 0 and 11 both
    // land on place 10, which ends as 12.
    for (unsigned long length = 1; length <= 2 * kSize + 1; ++length) {
        for (unsigned long start = 0; start < kSize; ++start) {
            CBuffer ring;
            ring.Create(kSize);
            ring.SetReadWritePtrs(start);
            const std::vector<unsigned char> bytes = ramp(1, length);
            std::vector<unsigned char> expected(kSize, CBuffer::kFlat);
            for (unsigned long i = 0; i < length; ++i)
                expected[(start + i) % kSize] = bytes[i];
            ASSERT_EQ(ring.WriteData(bytes.data(), length), length);
            EXPECT_EQ(ring.GetWritePtr(), (start + length) % kSize) << length << " at " << start;
            for (unsigned long i = 0; i < kSize; ++i)
                ASSERT_EQ(ring.GetBufferValue(i), expected[i]) << length << " at " << start << ", byte " << i;
        }
    }
}

TEST(EcgRingTest, ARingThatCopiedAnEmptyOneTakesNoWrites)
{
    CBuffer empty;
    CBuffer ring;
    ring.Create(8);
    // Copying an empty ring takes over its size of 0, so the 8 places from Create can no longer be
    // written.
    ring.CopyInit(empty);
    EXPECT_EQ(ring.GetSize(), 0u);
    EXPECT_EQ(ring.WriteData(ramp(1, 4).data(), 4), 0u);
    EXPECT_EQ(ring.WriteCaughtUp(ramp(1, 4).data(), 4), 0u);
}

TEST(EcgRingTest, TheDisplayRingsPictureIsMadeOnceAndResetToBlack)
{
    qtTestApp();
    CBuffer ring;
    ring.Create(20);
    DrawingProbe screen(20, 10);
    ASSERT_TRUE(ring.GetDcReady(&screen.dc, CRect(0, 0, 20, 10), nullptr));
    ring.OffscreenDC().FillSolidRect(CRect(0, 0, 20, 10), RGB(9, 9, 9));
    // Pixel (19, 9) lies outside the 5 x 5 asked for here, so its colour would be lost if the
    // picture were made anew at that size.
    EXPECT_TRUE(ring.GetDcReady(&screen.dc, CRect(0, 0, 5, 5), nullptr));
    EXPECT_EQ(ring.OffscreenDC().GetPixel(19, 9), RGB(9, 9, 9)) << "the same picture";
    ring.Reset(0);
    EXPECT_EQ(ring.OffscreenDC().GetPixel(19, 9), RGB(0, 0, 0));
    ring.ReleaseDC();
    EXPECT_FALSE(ring.IsDcReady());
}

} // namespace
