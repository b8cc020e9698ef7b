/*
 * Exercises a store of numbered byte blocks that share one line count and one current line.
 * SetLineCount comes first, AddBlock then sizes a block from it, and ShiftData slides the visible
 * window along the block's longer buffer. A pointer from GetBlock names the window only as it
 * stands at that moment, so the tests fetch it again after a shift and measure it against the
 * pointer that AddBlock first returned.
 */
#include "imgchain/SpectrumHolder.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Writes line i of the visible window as bytes of value base + i.
void fillLines(unsigned char* data, int lines, unsigned lineSize, int base)
{
    for (int i = 0; i < lines; ++i)
        std::memset(data + i * lineSize, base + i, lineSize);
}

// One byte per line is enough to identify a line, because fillLines gives all bytes of a line the
// same value.
std::vector<int> firstByteOfEachLine(const unsigned char* data, int lines, unsigned lineSize)
{
    std::vector<int> v;
    for (int i = 0; i < lines; ++i)
        v.push_back(data[i * lineSize]);
    return v;
}
} // namespace

TEST(SpectrumLineStore, BlocksAreKeptUntilTheirShapeChanges)
{
    SpectrumHolder store;
    store.SetLineCount(10);
    unsigned char* a = store.AddBlock(1, 4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(store.AddBlock(1, 4), a);
    EXPECT_EQ(store.GetBlock(1), a);
    EXPECT_EQ(store.GetBlock(2), nullptr);

    store.ResetBlock(1, 0x1A7); // the low byte
    EXPECT_EQ(firstByteOfEachLine(a, 10, 4), std::vector<int>(10, 0xA7));
    // Ten lines of 4 bytes end at index 39; the first-byte check above would miss a reset that
    // stops inside the last line.
    EXPECT_EQ(a[39], 0xA7);

    unsigned char* wider = store.AddBlock(1, 8); // another line size: a new block
    ASSERT_NE(wider, nullptr);
    store.ResetBlock(1, 3);
    EXPECT_EQ(wider[79], 3);

    store.SetCurrentLine(4);
    store.SetLineCount(10); // same count: blocks stay, the current line restarts
    EXPECT_EQ(store.GetBlock(1), wider);
    EXPECT_EQ(store.GetCurrentLine(), 0);
    store.SetLineCount(20);
    // The block keeps its 8-byte lines under the new count, so its last byte is now 159. It is
    // fetched again because wider was obtained for the ten-line shape.
    store.ResetBlock(1, 9);
    EXPECT_EQ(store.GetBlock(1)[20 * 8 - 1], 9);
}

TEST(SpectrumLineStore, AnEmptyBlockHoldsNothingAndIsNoMemoryFailure)
{
    SpectrumHolder store;
    store.SetLineCount(10);
    // A null result alone would not tell an empty block from a failed allocation, so the log must
    // stay silent as well.
    const auto lines = LogLineCapture::during([&] { EXPECT_EQ(store.AddBlock(1, 0), nullptr); });
    EXPECT_TRUE(lines.empty());
    store.ResetBlock(1, 5); // nothing to clear
    EXPECT_EQ(store.GetBlock(1), nullptr);
}

TEST(SpectrumLineStore, CurrentLineWraps)
{
    SpectrumHolder store;
    store.SetLineCount(10);
    // Taken before the line changes, so the pointer must keep showing the live value: 8, then 9,
    // then back to 0 with ten lines.
    const int* watched = store.GetCurrentLinePtr();
    store.SetCurrentLine(8);
    store.IncCurrentLine();
    EXPECT_EQ(*watched, 9);
    store.IncCurrentLine();
    EXPECT_EQ(*watched, 0);
}

TEST(SpectrumLineStore, ShiftMovesTheWindowByWholeLines)
{
    SpectrumHolder store;
    store.SetLineCount(10);
    fillLines(store.AddBlock(0, 2), 10, 2, 100);

    store.ShiftData(3);
    const std::vector<int> shifted = firstByteOfEachLine(store.GetBlock(0), 7, 2);
    EXPECT_EQ(shifted, (std::vector<int>{103, 104, 105, 106, 107, 108, 109}));
    store.ShiftData(-3);
    EXPECT_EQ(firstByteOfEachLine(store.GetBlock(0), 10, 2),
              (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
}

TEST(SpectrumLineStore, ShiftPastTheEndCopiesTheUpperHalfDown)
{
    SpectrumHolder store;
    store.SetLineCount(10);
    unsigned char* base = store.AddBlock(0, 1);
    store.ShiftData(8); // offset 8: the window is buffer lines 8..17
    // Stepping back eight one-byte lines must lead to the start of the buffer; the assertion
    // guards the 20 writes that follow.
    unsigned char* buffer = store.GetBlock(0) - 8;
    ASSERT_EQ(buffer, base);
    for (int i = 0; i < 20; ++i)
        buffer[i] = static_cast<unsigned char>(i);

    store.ShiftData(3);
    EXPECT_EQ(store.GetBlock(0), buffer + 1); // offset 1
    EXPECT_EQ(firstByteOfEachLine(buffer, 10, 1), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 8, 9}));
    // The visible window continues where the old one was: lines 11..17 now at 0..6.
    EXPECT_EQ(firstByteOfEachLine(store.GetBlock(0), 7, 1), (std::vector<int>{11, 12, 13, 14, 15, 16, 17}));
}

TEST(SpectrumLineStore, ShiftsOfAnySizeStayInsideTheBuffer)
{
    SpectrumHolder store;
    store.SetLineCount(6);
    unsigned char* buffer = store.AddBlock(0, 3);
    // The shifts act on one store in turn, so each starts from the offset the last one left.
    for (int n : {-7, 13, -20, 6, -6, 1000001, -1000001}) {
        store.ShiftData(n);
        const unsigned char* data = store.GetBlock(0);
        EXPECT_GE(data, buffer) << n;
        EXPECT_LE(data, buffer + 5 * 3) << n;
        store.ResetBlock(0, n); // the whole window is writable (the address checker watches)
    }
}

TEST(SpectrumLineStore, AverageOfTheTrailingFiveLines)
{
    SpectrumHolder store;
    store.SetLineCount(10);
    unsigned char* s = store.AddBlock(0, 1);
    unsigned char* t = store.AddBlock(1, 1);
    const unsigned char src[10] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    std::memcpy(s, src, 10);
    // The value 0xEE marks target lines that Average must leave alone.
    std::memset(t, 0xEE, 10);

    store.SetCurrentLine(2);
    store.Average(0, 1);
    // Four bytes copied, then lines 4..6 averaged: (10+..+50)/5, (20+..+60)/5, (30+..+70)/5.
    EXPECT_EQ(firstByteOfEachLine(t, 10, 1), (std::vector<int>{10, 20, 30, 40, 30, 40, 50, 0xEE, 0xEE, 0xEE}));

    std::memset(t, 0xEE, 10);
    store.SetCurrentLine(7);
    store.Average(0, 1); // lines 7..9 only, no copy
    EXPECT_EQ(firstByteOfEachLine(t, 10, 1), (std::vector<int>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 60, 70, 80}));

    store.Average(0, 5); // missing target: nothing
}

TEST(SpectrumLineStore, AverageOnAStripShorterThanFourLines)
{
    SpectrumHolder store;
    store.SetLineCount(2);
    store.AddBlock(0, 1);
    store.AddBlock(1, 1);
    store.ShiftData(1); // window at the end of the buffer
    // The shift moved both blocks, so both windows are looked up after it.
    unsigned char* t = store.GetBlock(1);
    std::memset(store.GetBlock(0), 7, 2);
    store.Average(0, 1); // copies what fits, reads and writes nothing past the windows
    EXPECT_EQ(t[0], 7);
    EXPECT_EQ(t[1], 7);
}

TEST(SpectrumLineStore, CopyTakesTheSourcesLineCountAndBlock)
{
    SpectrumHolder source;
    source.SetLineCount(5);
    fillLines(source.AddBlock(3, 2), 5, 2, 40);

    SpectrumHolder target;
    target.SetLineCount(8);
    target.AddBlock(1, 2);
    target.SetCurrentLine(6);

    // Even without a block to copy, the target takes over the line count 5 and restarts its
    // current line, and its own block 1 stays.
    target.CopyBlock(source, 9); // missing in the source
    EXPECT_EQ(target.GetLineCount(), 5);
    EXPECT_EQ(target.GetCurrentLine(), 0);
    EXPECT_EQ(target.GetBlock(9), nullptr);
    EXPECT_NE(target.GetBlock(1), nullptr);

    target.SetCurrentLine(3);
    target.CopyBlock(source, 3);
    EXPECT_EQ(target.GetCurrentLine(), 0);
    ASSERT_NE(target.GetBlock(3), nullptr);
    EXPECT_NE(target.GetBlock(3), source.GetBlock(3));
    EXPECT_EQ(std::memcmp(target.GetBlock(3), source.GetBlock(3), 10), 0);
}
