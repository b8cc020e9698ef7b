#include "BModeRig.h"

#include "seqbuild/FocusTable.h"
#include "seqbuild/Sequencer4B.h"
#include "seqbuild/SequencerBB.h"
#include "seqbuild/ShootTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class BiplaneB : public SequencerBB {
public:
    BiplaneB() : SequencerBB(1) {}
};

class DualB : public SequencerBB {
public:
    DualB() : SequencerBB(0) {}
};

template <typename Seq> class MultiImageRig : public seqbuild_test::BModeRigOf<Seq> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<Seq>::SetUp();
        this->setInt("B Focus Count", 2);
        this->setInt("B Focus Span", 10000);
    }

    bool calculate()
    {
        this->read();
        this->seq.m_updateMask = -1;
        return this->seq.Calculate(true);
    }

    std::vector<int> boundaries(const char* name)
    {
        std::vector<int> value;
        int mask = 0;
        this->vars.getVarValue(name, value, mask, 0);
        return value;
    }

    std::vector<bool> activeBlocks() const
    {
        std::vector<bool> active;
        for (unsigned i = 0; const DataBlock* block = this->seq.DataBlockByType(udtRF, i); ++i)
            active.push_back(block->IsActive());
        return active;
    }

    const Shoot* shootOf(const SeqRLPrms& record) const
    {
        return this->seq.m_shootTable->getShoot(record.txId);
    }
};

using BiplaneSequenceTest = MultiImageRig<BiplaneB>;
using DualBSequenceTest = MultiImageRig<DualB>;
using QuadBSequenceTest = MultiImageRig<Sequencer4B>;

TEST_F(BiplaneSequenceTest, BothPlanesInOneFrameEachIntoItsBlock)
{
    this->createB(0x2000000);
    ASSERT_TRUE(calculate());
    const auto& records = seq.m_raylines;
    const auto plane1 = std::find_if(records.begin(), records.end(), [](const SeqRLPrms& r) { return r.tag == 1; });
    ASSERT_NE(plane1, records.end());
    const auto half = static_cast<size_t>(plane1 - records.begin());
    // Two zones per line, the lines 0 to 127 of each plane.
    ASSERT_EQ(half, 256u);
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const SeqRLPrms& r) { return r.tag == 1; }), 256);
    for (size_t i = 0; i < half; ++i) {
        const SeqRLPrms& a = records[i];
        const SeqRLPrms& b = records[i + half];
        ASSERT_EQ(a.hdrId, 0);
        ASSERT_EQ(b.hdrId, 1);
        ASSERT_EQ(a.iLine, b.iLine);
        ASSERT_EQ(a.hasHeader, b.hasHeader);
        ASSERT_DOUBLE_EQ(shootOf(b)->getShootInfo().centreElement, shootOf(a)->getShootInfo().centreElement + 128);
        ASSERT_DOUBLE_EQ(seq.m_focusTable->getFocus(static_cast<unsigned>(b.rxId))->getFocusInfo().centreElement,
                         seq.m_focusTable->getFocus(static_cast<unsigned>(a.rxId))->getFocusInfo().centreElement + 128);
    }
    EXPECT_EQ(records.front().hasHeader, 1);
    EXPECT_EQ(activeBlocks(), (std::vector<bool>{true, true}));
    // The one boundary of two zones reaches both images.
    EXPECT_EQ(boundaries("B Focus Boundaries").size(), 1u);
    EXPECT_EQ(boundaries("Dual: B Focus Boundaries"), boundaries("B Focus Boundaries"));
    EXPECT_EQ(seq.m_zoneCounts[0], 2);
    EXPECT_EQ(seq.m_zoneCounts[1], 2);
}

TEST_F(DualBSequenceTest, ActiveDisplayReadsTheOtherImage)
{
    setText("Dual: BW Image Rect", L"[R] 0, 1500, 0, 127");
    setInt("Dual: B Image Depth", 29000);
    this->createB(0x2000000);
    ASSERT_TRUE(calculate());
    EXPECT_EQ(activeBlocks(), (std::vector<bool>{true, false}));
    EXPECT_EQ(seq.m_imageRect.bottom, 2077);

    setInt("Active Display", 1);
    EXPECT_EQ(read() & 0x56, 0x56);
    EXPECT_EQ(seq.m_imageRect.bottom, 1500);
    EXPECT_EQ(seq.m_imageDepth, 29000);
    seq.m_updateMask = -1;
    ASSERT_TRUE(seq.Calculate(true));
    EXPECT_EQ(activeBlocks(), (std::vector<bool>{false, true}));
    EXPECT_EQ(boundaries("Dual: B Focus Boundaries").size(), 1u);
    // Only the live image's block is given memory.
    EXPECT_GT(seq.DataBlockByType(udtRF, 1)->GetSize(), 0u);
    EXPECT_EQ(seq.DataBlockByType(udtRF, 0)->GetSize(), 0u);
}

TEST_F(QuadBSequenceTest, ThirdDisplayBuildsFromItsOwnVariables)
{
    setInt("Active Display", 2);
    this->createB(0x2000000);
    ASSERT_TRUE(calculate());
    EXPECT_EQ(seq.m_imageRect.bottom, 1500);
    EXPECT_EQ(seq.m_imageDepth, 29000);
    EXPECT_EQ(boundaries("Quad1: B Focus Boundaries").size(), 1u);
    EXPECT_EQ(seq.m_quad1ZoneCount, 2);
    EXPECT_EQ(activeBlocks(), (std::vector<bool>{false, false, true, false}));
    // Plain B tables: one receive entry per line, every shoot of plane 0.
    EXPECT_EQ(seq.m_focusTable->getFocusCount(), 128);
    for (const SeqRLPrms& r : seq.m_raylines)
        ASSERT_EQ(r.hdrId, 0);
    EXPECT_EQ(seq.m_raylines.size(), 256u);
}

TEST_F(QuadBSequenceTest, UnknownDisplayIsTheFirst)
{
    setInt("Active Display", 5);
    this->createB(0x2000000);
    ASSERT_TRUE(calculate());
    EXPECT_EQ(seq.m_imageRect.bottom, 2077);
    EXPECT_EQ(activeBlocks(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(boundaries("B Focus Boundaries").size(), 1u);
}

TEST_F(QuadBSequenceTest, SwitchToDisplayOfOtherHeightResequences)
{
    this->createB(0x2000000);
    read();
    setInt("Active Display", 3);
    EXPECT_EQ(read() & 0x52, 0x52);
    EXPECT_EQ(seq.m_imageRect.bottom, 1000);
}

TEST_F(QuadBSequenceTest, FrameIndexIgnoresTheMotor)
{
    probe.m_motorSteps = 200;
    this->createB(0x2000000);
    read();
    EXPECT_EQ(seq.GetMaxFrameIndex(), 16000);
    EXPECT_LT(seq.SequencerB::GetMaxFrameIndex(), 16000);
}

} // namespace
