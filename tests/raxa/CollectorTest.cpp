#include "RaxaRig.h"

#include "hwdriver/KvzDriverBase.h"
#include "raxa/Collector.h"
#include "raxa/RecordTranslation.h"
#include "seqbuild/ProbeDescription.h"
#include "seqbuild/SequencerCustom.h"
#include "sysutil/CineBlock.h"
#include "sysutil/DataBlock.h"
#include "sysutil/KvzProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using raxa_test::RaxaRig;

// What one callback saw.
struct Seen {
    const char* data;
    int frameId;
    bool lockedAgainstOthers;
};

// The SDK's collector over a custom sequence of four lines that the test
// builds on the collector's memories, with the SDK's driver; the slots'
// tags are written by hand.
class RaxaCollectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rig.init(), 1);
        KvzDriverBase* driver = KvzDriverFactory::getInstance();
        ASSERT_TRUE(collector.initMemory(driver->getWinDriverHandle(),
                                         static_cast<std::uint32_t>(driver->getCardHandle()), 16u << 20, 4u << 20));
        ASSERT_TRUE(ProbeDescription::Read(rig.folder.file("probes.xml"), 1, probe, ProbeDescription::kSequenceSdk));
        ASSERT_TRUE(seq.Create(&collector.dmaMemory(), &collector.cineMemory(), &probe));
        ASSERT_TRUE(seq.AddTGC(0.5));
        ASSERT_TRUE(seq.BeginSequence(true));
        for (int i = 0; i < 4; ++i) {
            const raxaTransmitParams tp = raxaTestTransmitAt(i);
            const raxaReceiveParams rp = raxaTestReceiveAt(i);
            Focus::focusInfo focus = raxa::FocusFromReceive(rp);
            customOutputInfo out;
            ASSERT_TRUE(seq.AddCustomLine(0, focus, raxa::ShootFromTransmit(tp), raxa::LineFromRecords(tp, rp), out));
        }
        ASSERT_GT(seq.EndSequence(0), 0);
        ASSERT_TRUE(collector.attach(&seq));
        collector.setCallback(&RaxaCollectorTest::record, this);
    }

    // The collecting thread reads the sequencer, which goes first.
    void TearDown() override { collector.stop(); }

    static void record(void* user, const char* data, int frameId)
    {
        auto* self = static_cast<RaxaCollectorTest*>(user);
        CineBlock* cine = self->rf().GetCineBlock();
        bool othersLocked = false;
        std::thread([&] {
            othersLocked = !cine->GetCriticalSection().native()->tryEnter();
            if (!othersLocked)
                cine->GetCriticalSection().native()->leave();
        }).join();
        self->seen.push_back({data, frameId, othersLocked});
    }

    DataBlock& rf() const { return *seq.DataBlockByType(udtRF, 0); }
    unsigned char* slot(int n) const { return rf().GetBegin() + n * rf().GetFrameSize(); }
    void writeSlot(int n, std::uint16_t counter, std::uint16_t extra = 0)
    {
        const std::uint32_t tag = counter | std::uint32_t{extra} << 16;
        std::memcpy(slot(n), &tag, 4);
        slot(n)[4] = static_cast<unsigned char>(counter);
    }
    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (const Seen& s : seen)
            out.push_back(s.frameId);
        return out;
    }

    RaxaRig rig;
    raxa::Collector collector;
    KvzProbe probe;
    SequencerCustom seq;
    std::vector<Seen> seen;
};

TEST_F(RaxaCollectorTest, FramesAreWrittenOnceTheNextBegins)
{
    const int slots = rf().GetMaxFrames();
    ASSERT_GE(slots, 4);
    ASSERT_EQ(seq.GetMaxFrameIndex(), 16000);

    // Slot 0 is complete once slot 1 shows counter 1; a tag's low half goes
    // out sign-extended.
    writeSlot(0, 0xFFFE, 7);
    collector.collect();
    EXPECT_TRUE(seen.empty());
    writeSlot(1, 1);
    collector.collect();
    ASSERT_EQ(ids(), (std::vector<int>{-2}));
    EXPECT_EQ(rf().m_collectorCounter, 2);
    EXPECT_EQ(rf().GetReadBuffer(), slot(2));
    EXPECT_TRUE(seen[0].lockedAgainstOthers);
    // The copy in the ring, after the tag.
    EXPECT_EQ(seen[0].data, reinterpret_cast<const char*>(rf().GetCineBlock()->GetFrame(0).data));
    EXPECT_EQ(std::memcmp(seen[0].data, slot(0) + 4, rf().GetFrameSize() - 4), 0);
    EXPECT_EQ(rf().GetCineBlock()->GetFrameCount(), 1);

    // Each counter seen at the read position writes the frame before it;
    // the expected counter wraps from 16000 to 0.
    rf().m_collectorCounter = 16000;
    writeSlot(2, 16000);
    writeSlot(3, 0);
    collector.collect();
    EXPECT_EQ(ids(), (std::vector<int>{-2, 1, 16000}));
    EXPECT_EQ(rf().m_collectorCounter, 1);
    EXPECT_EQ(seen[2].data[0], static_cast<char>(16000 & 0xFF));

    // Back at the block's begin, the frame before is the last slot.
    rf().SetReadBuffer(slot(0));
    rf().m_collectorCounter = 9;
    writeSlot(slots - 1, 8, 3);
    writeSlot(0, 9);
    writeSlot(1, 0);
    collector.collect();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].frameId, 8);
    EXPECT_EQ(seen[3].data[0], 8);
}

TEST_F(RaxaCollectorTest, ABlockWithoutCineRingAdvancesWithoutCallback)
{
    rf().CreateCineBlock(nullptr, 0);
    writeSlot(0, 0);
    writeSlot(1, 1);
    writeSlot(2, 2);
    collector.collect();
    collector.collect();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(rf().GetReadBuffer(), slot(3));
    EXPECT_EQ(rf().m_collectorCounter, 3);
}

TEST_F(RaxaCollectorTest, ResetForgetsTheReadPositionsAndClearsTheMemories)
{
    writeSlot(0, 0);
    writeSlot(1, 1);
    collector.collect();
    ASSERT_NE(rf().GetReadBuffer(), nullptr);
    collector.reset();
    EXPECT_EQ(rf().GetReadBuffer(), nullptr);
    EXPECT_EQ(slot(1)[0], 0);
    // Without callback nothing is told, but frames are still collected.
    collector.setCallback(nullptr, this);
    writeSlot(0, 0);
    writeSlot(1, 1);
    collector.collect();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_NE(rf().GetReadBuffer(), nullptr);
}

} // namespace

#include "FrameRecorder.h"

namespace {

// The collecting thread stops between two passes: once stopped, no ring's
// lock is held and no frame comes any more, however many the board makes.
TEST_F(RaxaCollectorTest, StoppingWhileFramesArriveLeavesNoLockHeld)
{
    raxa_test::FrameRecorder recorder;
    collector.setCallback(&raxa_test::FrameRecorder::record, &recorder);
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    seq.EnableDriver(true);
    seq.SetupForTransfer(true);
    ASSERT_TRUE(driver->run(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(seq.GetFirstDMAAddr())), true));
    collector.start();
    EXPECT_TRUE(collector.running());
    std::thread board([&] { rig.board->runPasses(40); });
    ASSERT_TRUE(recorder.waitFor(3));
    collector.stop();
    EXPECT_FALSE(collector.running());
    board.join();
    const std::size_t taken = recorder.calls().size();

    bool locked = false;
    std::thread([&] {
        CineBlock* cine = rf().GetCineBlock();
        locked = cine->GetCriticalSection().native()->tryEnter();
        if (locked)
            cine->GetCriticalSection().native()->leave();
    }).join();
    EXPECT_TRUE(locked);
    rig.board->runPasses(3);
    EXPECT_EQ(recorder.calls().size(), taken);
    EXPECT_TRUE(driver->stop());

    // Started again, it runs until stopped.
    collector.start();
    EXPECT_TRUE(collector.running());
    collector.stop();
    EXPECT_FALSE(collector.running());
}

} // namespace
