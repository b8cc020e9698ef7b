/*
 * Sequences one B-mode frame and compares four regions of the simulated board's memory, read from
 * address 0, with the tables the sequencer built for them. It then checks the reported frame rate
 * against the board's own sequence period. UpdateSequencing must succeed first, since both sides
 * of each comparison depend on it.
 */
#include "BModeRig.h"

#include "seqbuild/FocusTable.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/RaylineParameterSet.h"
#include "seqbuild/ShootTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Memory = simulators::PciSimulatedBoard::Memory;
using seqbuild_test::BModeRig;

template <typename Word>
std::vector<uint32_t> words(const Word* data, size_t count)
{
    return std::vector<uint32_t>(data, data + count);
}

// The B-mode fixture sequenced onto the simulated board's 128-element
// linear probe: the board holds what the sequencer built and runs a frame
// in the time the sequencer reports.
TEST_F(BModeRig, SequencedFrameReachesTheBoard)
{
    createB();
    ASSERT_TRUE(seq.UpdateSequencing(true));

    const ShootTable& shoots = *seq.m_shootTable;
    const auto shootWords = static_cast<size_t>(shoots.getTableSize());
    // An empty table would equal an empty read, so a zero size has to fail here rather than pass
    // below.
    ASSERT_GT(shootWords, 0u);
    EXPECT_EQ(board->memory(Memory::Transmit, 0, shootWords), words(shoots.getData(), shootWords));

    const FocusTable& foci = *seq.m_focusTable;
    const auto focusWords = static_cast<size_t>(foci.getSize());
    ASSERT_GT(focusWords, 0u);
    EXPECT_EQ(board->memory(Memory::Delay, 0, focusWords), words(foci.getFocusData()[0], focusWords));

    const GainTable& gains = *seq.m_gainTable;
    const int last = gains.getNumCurves() - 1;
    // The extent is the last curve's base address plus its size, so the comparison covers the
    // curves before it too.
    const auto gainWords = static_cast<size_t>(gains.getTGCBaseAddr(last) + gains.getTGCSize(last));
    ASSERT_GT(gainWords, 0u);
    EXPECT_EQ(board->memory(Memory::Coefficient, 0, gainWords), words(gains.getTGCData(), gainWords));

    const RaylineParameterSet& rays = *seq.m_raylineParams;
    const auto rayWords = static_cast<size_t>(rays.m_bytesPerLine * rays.m_lineCount);
    ASSERT_GT(rayWords, 0u);
    EXPECT_EQ(board->memory(Memory::Rayline, 0, rayWords), words(rays.m_buffer.data(), rayWords));

    // The period is in nanoseconds and a tick is 25 ns, so 1e9 / (25 * ticks) is frames per
    // second.
    const double ticks = static_cast<double>(board->sequencePeriod().count()) / 25.0;
    EXPECT_DOUBLE_EQ(seq.GetFR(false), 1e9 / (25.0 * ticks));
}

} // namespace
