/*
 * Checks how the base display reads its parameters and handles cine frames, with a test kind that
 * records instead of drawing. Rings are written by hand, one view in m_frames is filled for each
 * added block, and ProcessNext or ProcessCineFrame then leads to Process, which notes the frame
 * ids and runs the callback. No second thread is started, so each expected id follows from the
 * writes made before it.
 */
#include "LumboFixture.h"

#include "imgchain/prmsFilterB.h"
#include "lumbo/CDisplay.h"
#include "sysutil/kvzMutexHandleLock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumbo_test;

namespace {

// A kind that records the frame views it is asked to process.
class CountingDisplay : public lumbo::CDisplay {
public:
    bool Process() override
    {
        // Held until the return, so the callback too runs under the display's mutex.
        kvzMutexHandleLock lock(m_mutex);
        processed.push_back(m_frames[0].id);
        // An entry is pushed even without a partner, which keeps both lists the same length: equal
        // positions belong to one Process call.
        partners.push_back(m_frames[1].data ? m_frames[1].id : -1);
        CallBack(m_frames[0]);
        return true;
    }
    bool UpdateParams() override { return true; }
    bool Recalculate() override { return true; }
    int GetPersistenceFrames() override { return persistence; }

    using CDisplay::m_frames;
    std::vector<int> processed;
    // The second block's frame beside each (-1: none).
    std::vector<int> partners;
    // How many earlier frames ProcessCineFrame replays before the one asked for; a negative number
    // makes it process none.
    int persistence = 0;
};

struct Called {
    int count = 0;
    int id = 0;
    int extra = 0;
};

void record(void* user, int id, int extra)
{
    // The pointer comes back as SetCallback was given it, so the Called must live as long as the
    // display may call.
    Called* called = static_cast<Called*>(user);
    ++called->count;
    called->id = id;
    called->extra = extra;
}

} // namespace

TEST(DisplayParamReaderTest, AbsentNamesGiveTheDefaultAndReportNothing)
{
    Variables vars({{"Gain", "integer"}});
    CountingDisplay display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);

    bool first = false, second = false;
    // The default 17 differs from the previous value 0, yet no flag is raised: an absent name
    // never counts as a change.
    EXPECT_EQ(display.ReadIntParam("Missing", 17, 0, &first, &second), 17);
    EXPECT_FALSE(first || second);
    EXPECT_TRUE(display.ReadBoolParam("Missing", true));
    EXPECT_EQ(display.ReadRectParam("Missing", URect(1, 2, 3, 4)), URect(1, 2, 3, 4));
    EXPECT_EQ(display.ReadStringParam("Missing", L"off"), L"off");

    // Filled beforehand to show that a miss empties the array rather than leaving the old values;
    // the curve below is likewise reset to 0.
    std::vector<int> array{1, 2, 3};
    display.ReadArrayParam("Missing", &array);
    EXPECT_TRUE(array.empty());
    UGainCurve curve(5);
    display.ReadGainCurveParam("Missing", &curve);
    EXPECT_EQ(curve, UGainCurve(0));

    // A variable of another type is as good as absent.
    EXPECT_EQ(display.ReadStringParam("Gain", L"x"), L"x");
}

TEST(DisplayParamReaderTest, AChangedValueIsReportedIntoBothFlags)
{
    Variables vars({{"Gain", "integer"}, {"Flag", "boolean"}});
    vars.setInt("Gain", 12);
    CountingDisplay display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);

    bool first = false, second = false;
    // The third argument is the value the caller had before: 12 against 12 is no change, 12
    // against 11 raises both flags. Null flags are accepted.
    EXPECT_EQ(display.ReadIntParam("Gain", 0, 12, &first, &second), 12);
    EXPECT_FALSE(first || second);
    EXPECT_EQ(display.ReadIntParam("Gain", 0, 11, &first, &second), 12);
    EXPECT_TRUE(first && second);
    EXPECT_EQ(display.ReadIntParam("Gain", 0, 11, nullptr, nullptr), 12);

    vars.set<bool>("Flag", true);
    bool changed = false;
    EXPECT_TRUE(display.ReadBoolParam("Flag", false, false, &changed));
    EXPECT_TRUE(changed);
}

TEST(DisplayParamReaderTest, AsrGroupReadsEachVariableOrItsDefault)
{
    // Never initialized, so there are no variables to look in and each field gets its default.
    CountingDisplay unbound;
    prmsFilterB defaults;
    unbound.ReadAsrParams(defaults);
    EXPECT_EQ(defaults.m_newAsrTensorSigma, 3);
    EXPECT_EQ(defaults.m_newAsrTensorSize, 7);
    EXPECT_EQ(defaults.m_newAsrIndex, 1);
    EXPECT_EQ(defaults.m_newAsrDecX, 1);
    EXPECT_EQ(defaults.m_newAsrDecY, 1);
    EXPECT_EQ(defaults.m_asrWeight, 0);

    std::vector<Variables::Declaration> declarations;
    for (const auto& row : lumbo::CDisplay::AsrTable())
        declarations.emplace_back(row.name, "integer");
    Variables vars(declarations);
    // Each row gets its own number, 100, 101 and so on, so a value that landed in another row's
    // field would show.
    int value = 100;
    for (const auto& row : lumbo::CDisplay::AsrTable())
        vars.setInt(row.name, value++);
    CountingDisplay display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);
    prmsFilterB filter;
    display.ReadAsrParams(filter);
    value = 100;
    for (const auto& row : lumbo::CDisplay::AsrTable())
        EXPECT_EQ(row.field(filter), value++) << row.name;
    // The loop above looks through the table's own field accessors. These two name the fields
    // directly: the first row holds 100 and the 24th 100 + 23 = 123.
    EXPECT_EQ(filter.m_seedAValue, 123);
    EXPECT_EQ(filter.m_asrSmoothLevel, 100);
}

TEST(DisplayFramesTest, WithoutCineBlocksNothingIsProcessed)
{
    CountingDisplay display;
    EXPECT_FALSE(display.ProcessNext());
    EXPECT_EQ(display.GetDisplayFrameCount(), 0);
    EXPECT_TRUE(display.processed.empty());

    // Preset to -1 to show that the outputs are set to 0 even though the call itself returns 0.
    int width = -1, height = -1;
    EXPECT_EQ(display.GetDimensions(&width, &height), 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST(DisplayFramesTest, TheLastBlockDecidesWhetherFramesWereFetched)
{
    CineRing bRing, colourRing;
    colourRing.write(1);
    CountingDisplay display;
    display.AddCineBlock(&bRing.block);
    display.AddCineBlock(&colourRing.block);

    // Block 0 is still empty and its view gets null data and id -1; the result is true because
    // block 1 has a frame.
    EXPECT_TRUE(display.FetchFrames());
    EXPECT_EQ(display.m_frames[0].data, nullptr);
    EXPECT_EQ(display.m_frames[0].id, -1);
    EXPECT_NE(display.m_frames[1].data, nullptr);

    // Processing steps the colour block past its frame: nothing new after.
    EXPECT_TRUE(display.ProcessNext());
    EXPECT_FALSE(display.ProcessNext());
    EXPECT_EQ(display.processed.size(), 1u);

    // The reverse case: B has a frame and its view is filled, but the colour block has nothing
    // new, so the result is false.
    bRing.write(2);
    EXPECT_FALSE(display.FetchFrames());
    EXPECT_NE(display.m_frames[0].data, nullptr);
}

TEST(DisplayFramesTest, ProcessNextStepsOverTheFetchedBatch)
{
    CineRing ring;
    for (short id = 0; id < 3; ++id)
        ring.write(id);
    CountingDisplay display;
    display.AddCineBlock(&ring.block);
    EXPECT_EQ(display.GetDisplayFrameCount(), 2) << "the newest of frames 0 to 2";

    EXPECT_EQ(display.GetDroppedFrameCount(), 0);
    // Frames 0, 1 and 2 are fetched as one batch. Process sees the first of them, id 0, and the
    // block then moves past all three, which leaves 3 - 1 = 2 dropped.
    EXPECT_TRUE(display.ProcessNext());
    EXPECT_EQ(display.processed, std::vector<int>{0});
    // The two stepped over are counted as dropped, not lost silently.
    EXPECT_EQ(display.GetDroppedFrameCount(), 2);
    EXPECT_FALSE(display.ProcessNext());
    ring.write(3);
    EXPECT_TRUE(display.ProcessNext());
    EXPECT_EQ(display.processed, (std::vector<int>{0, 3}));
    EXPECT_EQ(display.GetDroppedFrameCount(), 2);
}

TEST(DisplayFramesTest, CineFrameIsReplayedWithItsPersistenceHistory)
{
    CineRing ring(12);
    for (short id = 0; id < 10; ++id)
        ring.write(id);
    CountingDisplay display;
    display.AddCineBlock(&ring.block);

    // The -1 below asks for the frame the block stands on, here 4.
    ring.block.SetFrame(4);
    EXPECT_TRUE(display.ProcessCineFrame(-1));
    EXPECT_EQ(display.processed, std::vector<int>{4});

    display.processed.clear();
    // With a history of 3, frame 7 starts the replay at 7 - 3 = 4 and comes last itself.
    display.persistence = 3;
    EXPECT_TRUE(display.ProcessCineFrame(7));
    EXPECT_EQ(display.processed, (std::vector<int>{4, 5, 6, 7}));

    display.processed.clear();
    // The call still returns true, so its result alone does not tell that a frame was processed.
    display.persistence = -1;
    EXPECT_TRUE(display.ProcessCineFrame(7));
    EXPECT_TRUE(display.processed.empty());
}

// A display's rings need not hold the same passes: here the colour ring
// holds none of B's first (it came in late, or was given up sooner) and
// had not yet taken the newest when imaging froze. A cine frame is
// processed with the colour frame of its own pass, told by the hardware
// counter, and one whose pass the colour ring does not hold is refused.
TEST(DisplayFramesTest, ACineFrameTakesEveryBlocksFrameOfItsOwnPass)
{
    // B holds passes 0 to 9 under the same ids. Colour holds passes 1 to 8 as its ids 0 to 7, so
    // pass 8 must be paired with colour id 7, not 8.
    CineRing bRing(12), colourRing(12);
    for (short hwid = 0; hwid < 10; ++hwid) {
        bRing.write(hwid);
        if (hwid > 0 && hwid < 9)
            colourRing.write(hwid);
    }
    CountingDisplay display;
    display.AddCineBlock(&bRing.block);
    display.AddCineBlock(&colourRing.block);
    // Each ring's ids count its own frames: pass 1 is colour's frame 0.
    EXPECT_TRUE(display.ProcessCineFrame(1));
    EXPECT_TRUE(display.ProcessCineFrame(8));
    EXPECT_EQ(display.processed, (std::vector<int>{1, 8}));
    EXPECT_EQ(display.partners, (std::vector<int>{0, 7}));
    // Refused before Process runs: the count of processed frames stays at 2.
    EXPECT_FALSE(display.ProcessCineFrame(0));
    EXPECT_FALSE(display.ProcessCineFrame(9));
    EXPECT_EQ(display.processed.size(), 2u);
}

TEST(DisplayFramesTest, CallbackGetsIdAndExtraWordSignExtended)
{
    CineRing ring;
    // The 9 is the hardware counter, not the id: the ring's first frame has id 0. The extra word
    // 0xFFFE must arrive as -2; widened without its sign it would be 65534.
    ring.write(9, static_cast<short>(0xFFFE));
    CountingDisplay display;
    display.AddCineBlock(&ring.block);
    Called called;
    display.SetCallback(record, &called);

    EXPECT_TRUE(display.ProcessNext());
    EXPECT_EQ(called.count, 1);
    EXPECT_EQ(called.id, 0);
    EXPECT_EQ(called.extra, -2);
}

TEST(DisplayFramesTest, ClearingBlocksEmptiesTheViews)
{
    CineRing ring;
    ring.write(1);
    CountingDisplay display;
    display.AddCineBlock(&ring.block);
    ASSERT_TRUE(display.FetchFrames());
    // The fetched view is emptied along with the block list, so no pointer into the ring stays
    // behind in m_frames.
    display.ClearCineBlocks();
    EXPECT_EQ(display.m_frames[0].data, nullptr);
    EXPECT_FALSE(display.ProcessNext());
}
