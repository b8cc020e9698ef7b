#include "BModeRig.h"

#include "seqbuild/SequencerFibro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

class Fibro : public SequencerFibro {
public:
    using Sequencer::DMABlockList;
};

class FibroSequenceTest : public seqbuild_test::BModeRigOf<Fibro> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<Fibro>::SetUp();
        createB(0x2000000);
    }

    bool calculate()
    {
        read();
        seq.m_updateMask = -1;
        return seq.Calculate(true);
    }

    // Ticks from the start of the sequence to the given record.
    int64_t ticksBefore(size_t end) const
    {
        int64_t sum = 0;
        for (size_t i = 0; i < end; ++i)
            sum += seq.m_raylines[i].lineDuration;
        return sum;
    }

    size_t firstOf(LineType type) const
    {
        const auto& r = seq.m_raylines;
        return static_cast<size_t>(
            std::find_if(r.begin(), r.end(), [type](const SeqRLPrms& x) { return x.lineType == type; }) - r.begin());
    }
};

TEST_F(FibroSequenceTest, ObservationLinesBetweenTwoSlowedFrames)
{
    ASSERT_TRUE(calculate());
    EXPECT_EQ(seq.m_obsvPRPTicks, 4000);
    EXPECT_EQ(seq.GetFibroLine(), 64);
    const size_t first = firstOf(ltSDUVRF);
    ASSERT_LT(first, seq.m_raylines.size());
    // The first frame (one line twice) stretched to 10 Hz.
    EXPECT_EQ(ticksBefore(first), 4000000);
    EXPECT_EQ(std::count_if(seq.m_raylines.begin(), seq.m_raylines.begin() + static_cast<long>(first),
                            [](const SeqRLPrms& r) { return r.lineType == ltRF; }),
              129);
    for (size_t i = first; i < first + 4; ++i) {
        const SeqRLPrms& r = seq.m_raylines[i];
        EXPECT_EQ(r.lineType, ltSDUVRF);
        EXPECT_EQ(r.lineDuration, 4000);
        EXPECT_EQ(r.iLine, 64);
        EXPECT_EQ(r.hasHeader, i == first ? 1 : 0);
        EXPECT_EQ(r.samples, seq.m_gateSamples / 2);
    }
    // The whole sequence at 3 Hz.
    EXPECT_EQ(ticksBefore(seq.m_raylines.size()), 13333333);

    const DataBlock* observation = seq.DataBlockByType(udtRF, 1);
    ASSERT_NE(observation, nullptr);
    // Acquired into its own memory: an inactive block gets none, and its
    // lines would land past the end of the cine memory.
    EXPECT_TRUE(observation->IsActive());
    EXPECT_GT(observation->GetSize(), 0u);
    EXPECT_EQ(observation->GetNumLines(), 4u);
    EXPECT_DOUBLE_EQ(seq.DataBlockByType(udtRF, 0)->GetMainPercentage(), 0.6);
    EXPECT_DOUBLE_EQ(observation->GetMainPercentage(), 0.4);
    // The observation block has its own stream: the B stream has one block.
    const auto streams = seq.DMABlockList();
    EXPECT_EQ(streams.at(ltRF).size(), 1u);
    EXPECT_EQ(streams.at(ltSDUVRF).size(), 1u);
}

TEST_F(FibroSequenceTest, GateStartsOnAWholeGroupOfFourSamples)
{
    // 19.25 µm a sample at 1540 m/s.
    struct Case {
        int microns, samples;
    };
    for (const Case& c : {Case{3869, 204}, Case{3850, 200}, Case{0, 0}}) {
        setInt("Fibro Gate Start ", c.microns);
        read();
        EXPECT_EQ(seq.m_gateStartSamples, c.samples) << c.microns;
    }
    std::vector<varAssignments> names;
    seq.GetVariablesToAssign(names);
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [](const varAssignments& a) { return std::strcmp(a.name, "Fibro Gate Start ") == 0; }));
}

TEST_F(FibroSequenceTest, NoEnsembleLeavesTwoFrames)
{
    setInt("Fibro Ensemble", 0);
    ASSERT_TRUE(calculate());
    EXPECT_EQ(firstOf(ltSDUVRF), seq.m_raylines.size());
    EXPECT_EQ(std::count_if(seq.m_raylines.begin(), seq.m_raylines.end(),
                            [](const SeqRLPrms& r) { return r.lineType == ltRF; }),
              129 + 128);
    EXPECT_EQ(ticksBefore(seq.m_raylines.size()), 13333333);
}

TEST_F(FibroSequenceTest, SlowSequenceGetsNoBlankLines)
{
    // Four observations of 100 ms: slower than 3 Hz before the last stretch.
    setInt("Fibro Obsv PRP", 100000);
    ASSERT_TRUE(calculate());
    EXPECT_EQ(seq.m_raylines.back().lineType, ltRF);
}

} // namespace
