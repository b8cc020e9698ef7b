/*
 * Checks how a display works with recorded frames: counting, replaying, copying, saving and
 * loading the cine blocks attached to it. Rings are filled with frames whose first byte is the
 * frame number, so a single byte tells a test which frame it was given. ReplayDisplay logs that
 * byte in each Process call, which makes the frames replayed ahead of the wanted one visible. A
 * display may borrow a ring's block or hold a copy, and the copying and removal tests depend on
 * that difference. The loading tests save block files to a scratch folder first and then read them
 * back.
 */
#include "DisplayFixture.h"

#include "platform/FileName.h"
#include "platform/InternationalNames.h"
#include "sysutil/uFileHeader.h"

#include <future>
#include <thread>

using namespace display_test;

namespace {

// A kind with four persistence frames that records the first byte of every
// B frame it processes.
class ReplayDisplay : public TestDisplay {
public:
    // How many earlier frames a replay goes through before the wanted one. Tests may change it
    // between calls.
    int persistence = 4;
    std::vector<int> processed;
    int removals = 0;

    int GetPersistence() override { return persistence; }
    void Process() override
    {
        // Logged before the base class does its work. Without frame data in the first block it
        // stores -1 instead of reading through a null pointer.
        processed.push_back(m_currentFrames[0].data ? m_currentFrames[0].data[0] : -1);
        CDisplay::Process();
    }

protected:
    void OnRemoveCineBlocks() override { ++removals; }
};

// A ring holding frames whose bytes are 0, 1, ..., count - 1 from the oldest on.
void fill(CineRing& ring, int count)
{
    // A second call on the same ring starts again at 0 and adds its frames after those already
    // written.
    for (int i = 0; i < count; ++i)
        ring.write(static_cast<short>(i));
}

// Reads from frame 0, the oldest, and takes one byte per frame, so a comparison covers order and
// content as well as the count.
std::vector<int> bytesOf(CineBlock& block)
{
    std::vector<int> bytes;
    for (int p = 0; p < block.GetFrameCount(); ++p)
        bytes.push_back(block.GetData(static_cast<unsigned>(p))[0]);
    return bytes;
}

} // namespace

TEST(CineReviewTest, TheShortestBlockGivesTheFrameCountAndTheFirstTheCapacity)
{
    // The count is what every block can supply, so 100 and 80 frames give 80. The capacity is that
    // of b because b is added first. With no block attached both are 0.
    CineRing b(120), colour(90);
    fill(b, 100);
    fill(colour, 80);
    TestDisplay display;
    EXPECT_EQ(display.GetFrameCount(), 0);
    EXPECT_EQ(display.GetMaxCineFrames(false), 0);
    display.AddCineBlock(kB, &b.block);
    display.AddCineBlock(kRF, &colour.block);
    EXPECT_EQ(display.GetFrameCount(), 80);
    EXPECT_EQ(display.GetMaxCineFrames(false), static_cast<int>(b.block.GetMaxFrames()));
}

TEST(CineReviewTest, ReplayRebuildsPersistenceFromTheFramesBeforeAndRemembersTheFrame)
{
    CineRing b(30), colour(30);
    fill(b, 20);
    fill(colour, 20);
    ReplayDisplay display;
    display.AddCineBlock(kB, &b.block);
    display.AddCineBlock(kRF, &colour.block);

    // With a persistence of 4 the replay starts at 10 - 4 = 6 and ends with frame 10 itself. The
    // second block must end on frame 10 too, or the two images would come from different moments.
    EXPECT_TRUE(display.ProcessFrame(10, true, true, false));
    EXPECT_EQ(display.processed, (std::vector<int>{6, 7, 8, 9, 10}));
    EXPECT_EQ(display.m_cineFrame, 10);
    EXPECT_EQ(display.m_currentFrames[1].data[0], 10);

    // -1 processes the blocks where they are and forgets nothing.
    display.processed.clear();
    // The blocks still stand on frame 10, so that frame alone is processed and no persistence is
    // rebuilt.
    EXPECT_TRUE(display.ProcessFrame(-1, false, false, false));
    EXPECT_EQ(display.processed, (std::vector<int>{10}));
    EXPECT_EQ(display.m_cineFrame, 10);

    // Near the start only the frames that exist are replayed.
    display.processed.clear();
    // 2 - 4 would be negative, so the replay begins at frame 0.
    display.ProcessFrame(2, true, false, false);
    EXPECT_EQ(display.processed, (std::vector<int>{0, 1, 2}));

    // Without persistence no earlier frame matters, and only the wanted one is processed.
    display.persistence = 0;
    display.processed.clear();
    display.ProcessFrame(12, true, false, false);
    EXPECT_EQ(display.processed, (std::vector<int>{12}));
}

TEST(CineReviewTest, ReplayDoesNothingWithoutFramesPastTheEndOrWhileAnotherThreadProcesses)
{
    ReplayDisplay empty;
    // The result is true although nothing was processed, so it cannot be used to tell whether a
    // frame was shown.
    EXPECT_TRUE(empty.ProcessFrame(0, true, true, false));
    EXPECT_TRUE(empty.processed.empty());
    EXPECT_EQ(empty.m_cineFrame, 0);

    CineRing b(30);
    fill(b, 20);
    ReplayDisplay display;
    display.AddCineBlock(kB, &b.block);
    // Twenty frames are numbered 0 to 19, so 20 is the first number past the end.
    EXPECT_TRUE(display.ProcessFrame(20, true, false, false));
    EXPECT_TRUE(display.processed.empty());

    // The two promises fix the order: this thread goes on once the lock is held, and the holder
    // keeps it until both calls below have returned. The mutex is recursive, so a lock taken on
    // this same thread would not keep the calls out.
    std::promise<void> locked, release;
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> guard(display.m_processMutex);
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    // Must return without waiting for the mutex. The holder lets go only further down, so a call
    // that blocked here would hang the test.
    EXPECT_TRUE(display.ProcessFrame(5, true, false, false));
    const unsigned char* data = reinterpret_cast<const unsigned char*>(1);
    // -7 cannot be a real line size, so finding it afterwards shows that the call left the output
    // alone.
    int lineSize = -7, lineCount = -7;
    display.GetPreProcessFrame(data, 5, 0, lineSize, lineCount);
    release.set_value();
    // Needed before the function ends, since destroying a std::thread that is still joinable
    // terminates the program.
    holder.join();
    EXPECT_TRUE(display.processed.empty());
    EXPECT_EQ(lineSize, -7);
}

TEST(CineReviewTest, PreProcessFrameGivesTheRawFrameAndNothingOutsideTheBlocks)
{
    CineRing b(30);
    fill(b, 20);
    TestDisplay display;
    display.AddCineBlock(kB, &b.block);
    const unsigned char* data = nullptr;
    int lineSize = 0, lineCount = 0;
    display.GetPreProcessFrame(data, 7, 0, lineSize, lineCount);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 7);
    EXPECT_EQ(lineSize, 4);
    EXPECT_EQ(lineCount, 1);

    // The display has one block, so index 0 is the only valid one; 1 lies just past it.
    for (int index : {1, -1, 5}) {
        // Set to 9 before each call, so the zeros found afterwards must have been written by it.
        lineSize = lineCount = 9;
        display.GetPreProcessFrame(data, 7, index, lineSize, lineCount);
        EXPECT_EQ(data, nullptr) << index;
        EXPECT_EQ(lineSize, 0);
        EXPECT_EQ(lineCount, 0);
    }
}

TEST(CineReviewTest, SetupPositionsEveryBlockAndResetsTheCounts)
{
    CineRing b(30), colour(30);
    fill(b, 20);
    fill(colour, 20);
    TestDisplay display;
    display.AddCineBlock(kB, &b.block);
    display.AddCineBlock(kRF, &colour.block);
    // A count other than 0, so that the reset can be seen.
    display.m_dropped = 3;
    // The first argument places both blocks on frame 4; the second turns up as the pending count
    // of the second block.
    display.SetupCineBlocks(4, 2);
    EXPECT_EQ(display.m_dropped, 0);
    EXPECT_EQ(display.m_currentFrames[0].data[0], 4);
    EXPECT_EQ(display.m_currentFrames[1].data[0], 4);
    EXPECT_EQ(display.m_pendingFrames[1], 2);
}

TEST(CineReviewTest, CopyTakesTheRangeOfEveryBlockAndRefusesAnEmptyOne)
{
    CineRing b(30), colour(30);
    fill(b, 20);
    fill(colour, 20);
    TestDisplay source;
    source.AddCineBlock(kB, &b.block);
    source.AddCineBlock(kRF, &colour.block);

    TestDisplay refused;
    // The first frame, 5, lies after the last, 4, so the range is empty. The target is left
    // without any block.
    EXPECT_FALSE(source.CopyCineBlocks(&refused, 5, 4));
    EXPECT_EQ(refused.GetFrameCount(), 0);
    EXPECT_EQ(refused.GetMaxCineFrames(false), 0);

    TestDisplay target;
    // Both ends belong to the range: 3, 4, 5 and 6 make four frames. Source frame 3 becomes frame
    // 0 of each copy.
    ASSERT_TRUE(source.CopyCineBlocks(&target, 3, 6));
    EXPECT_EQ(target.GetFrameCount(), 4);
    // The copies are the target's own: the source's rings may go on.
    fill(b, 25);
    const unsigned char* data = nullptr;
    int lineSize = 0, lineCount = 0;
    target.GetPreProcessFrame(data, 0, 1, lineSize, lineCount);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 3);

    TestDisplay none;
    // A source without blocks has nothing to copy, which counts as success and not as a refusal.
    EXPECT_TRUE(none.CopyCineBlocks(&target, 0, 1));
}

TEST(CineReviewTest, NullBlocksAreIgnoredAndRemovalEmptiesTheDisplay)
{
    CineRing b(30);
    fill(b, 20);
    ReplayDisplay display;
    display.AddCineBlock(kB, nullptr);
    display.TakeCineBlock(kB, nullptr);
    EXPECT_EQ(display.GetFrameCount(), 0);
    EXPECT_FALSE(display.NeedsUpdate());

    display.AddCineBlock(kB, &b.block);
    // This block is a copy of frames 0 to 9, so the shortest block now has 10 frames although b
    // still has 20.
    display.TakeCineBlock(kRF, CineBlock::Duplicate(b.block, 0, 9));
    EXPECT_EQ(display.GetFrameCount(), 10);
    ASSERT_TRUE(display.NeedsUpdate());
    // Detaches the borrowed and the taken block alike and calls OnRemoveCineBlocks once for the
    // whole removal, not once per block.
    display.RemoveCineBlocks();
    EXPECT_EQ(display.GetFrameCount(), 0);
    EXPECT_EQ(display.m_currentFrames[0].data, nullptr);
    EXPECT_EQ(display.removals, 1);
    // The borrowed ring is left alone, cleared only when asked.
    EXPECT_EQ(b.block.GetFrameCount(), 20);
    display.AddCineBlock(kB, &b.block);
    display.ClearCineBlocks();
    EXPECT_EQ(b.block.GetFrameCount(), 0);
}

TEST(CineReviewTest, SavedCopiesAreKeyedByDisplayIdAndBlockAndReplaceEarlierOnes)
{
    CineRing b(30), colour(30);
    fill(b, 5);
    fill(colour, 3);
    TestDisplay display;
    display.Create(info("B 1"), nullptr, nullptr);
    display.AddCineBlock(kB, &b.block);
    display.AddCineBlock(kRF, &colour.block);

    CDisplay::SavedCineBlocks saved;
    display.SaveCineBlocks(saved);
    ASSERT_EQ(saved.size(), 2u);
    // The key is the display id, a dot and the block's index: "B 1" and 0 give "B 1.0". It is
    // checked before it is used, because operator[] on a map would add an empty entry for a
    // missing key.
    ASSERT_EQ(saved.count(L"B 1.0"), 1u);
    EXPECT_EQ(saved[L"B 1.0"].first, kB);
    EXPECT_EQ(bytesOf(*saved[L"B 1.0"].second), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(saved[L"B 1.1"].first, kRF);
    EXPECT_EQ(saved[L"B 1.1"].second->GetFrameCount(), 3);

    // Gives the second ring a fourth frame. The copy saved before holds three, so finding four
    // shows that the entry was replaced.
    colour.write(3);
    display.SaveCineBlocks(saved);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(bytesOf(*saved[L"B 1.1"].second), (std::vector<int>{0, 1, 2, 3}));
}

namespace {

// A B-mode block file's header: one line of four 8-bit samples.
uFileHeader oneLineBHeader()
{
    // These words have to agree with the frames the rings write: 1 line × 4 samples × 8 bits is 4
    // bytes per frame.
    uFileHeader header;
    header.word[uFileHeader::DataType] = static_cast<int32_t>(kB);
    header.word[uFileHeader::Lines] = 1;
    header.word[uFileHeader::Samples] = 4;
    header.word[uFileHeader::BitsPerSample] = 8;
    return header;
}

} // namespace

TEST(CineReviewTest, LoadingStopsAtTheFirstMissingBlockFile)
{
    ScratchFolder folder;
    CineRing b(30);
    fill(b, 6);
    const uFileHeader header = oneLineBHeader();
    const std::wstring prefix = folder.wide(L"/clip_");
    // Files exist for blocks 0 and 2 only. Loading counts up from 0 and ends at the missing 1, so
    // the third file is never reached.
    ASSERT_TRUE(b.block.Save(header, (prefix + L"B 1.0.b8").c_str()));
    ASSERT_TRUE(b.block.Save(header, (prefix + L"B 1.2.b8").c_str()));

    CineRing borrowed(30);
    fill(borrowed, 2);
    TestDisplay display;
    display.Create(info("B 1"), nullptr, nullptr);
    display.AddCineBlock(kB, &borrowed.block);
    std::vector<std::unique_ptr<CineBlock>> loaded;
    // The loaded block takes the place of the borrowed one. Were both attached, the shorter with
    // its 2 frames would set the count, not 6. The caller's vector owns what was loaded.
    display.LoadCineBlocks(prefix, loaded);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(display.GetFrameCount(), 6);
    EXPECT_EQ(bytesOf(*loaded[0]), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    std::vector<std::unique_ptr<CineBlock>> none;
    // No file has this prefix, yet the display is still emptied: the block from the load before is
    // detached as well.
    display.LoadCineBlocks(folder.wide(L"/other_"), none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(display.GetFrameCount(), 0);
}

TEST(CineReviewTest, BlocksLoadFromFoldersAndPrefixesBeyondAscii)
{
    ScratchFolder folder;
    CineRing b(30);
    fill(b, 3);
    const uFileHeader header = oneLineBHeader();
    writeInternationalFiles(folder.path() / "M\xC3\xBCller", "", "x");
    // A name of the block's prefix that sorts first but whose bytes are not
    // UTF-8 is passed over.
    folder.store("M\xC3\xBCller/\xCE\xA9_B 1.0-\xFF", "x");
    const std::wstring prefix = platform::fromPath(folder.path() / "M\xC3\xBCller" / "\xCE\xA9_");
    ASSERT_TRUE(b.block.Save(header, (prefix + L"B 1.0.b8").c_str()));

    TestDisplay display;
    display.Create(info("B 1"), nullptr, nullptr);
    std::vector<std::unique_ptr<CineBlock>> loaded;
    ::testing::internal::CaptureStderr();
    // The error stream is captured around the load, so whatever it prints stays out of the test
    // output. The text itself is not checked.
    display.LoadCineBlocks(prefix, loaded);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(bytesOf(*loaded[0]), (std::vector<int>{0, 1, 2}));
}
