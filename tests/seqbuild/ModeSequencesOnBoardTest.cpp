/*
 * Runs planned sequences of several modes on the simulated board for three passes and checks that
 * their bytes reach the right blocks. runSequence applies the settings, creates the sequencer,
 * builds its tables, prepares the transfer and drives the board; expectCounters then reads the
 * frame headers left in cine memory, so it must come second. One template serves the modes, with
 * the sequencer type as its parameter.
 */
#include "BModeRig.h"

#include "seqbuild/Sequencer4B.h"
#include "seqbuild/SequencerBB.h"
#include "seqbuild/SequencerBX.h"
#include "seqbuild/SequencerColor.h"
#include "seqbuild/SequencerColorM.h"
#include "seqbuild/SequencerFibro.h"
#include "seqbuild/SequencerM.h"
#include "seqbuild/SequencerPW.h"
#include "seqbuild/SequencerTriplex.h"
#include "seqbuild/SequencerVecDop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

namespace {

// A mode sequence loaded onto the simulated board and run pass by pass: the
// chain the sequencer planned takes every pass's bytes.
template <typename Seq> class OnBoard : public seqbuild_test::BModeRigOf<Seq> {
protected:
    void runSequence(const std::function<void()>& settings)
    {
        // Settings come before the sequencer is created and its tables are built, so the whole
        // plan already reflects them.
        settings();
        // The base class depends on the template parameter, so its members are found only through
        // this->.
        this->createB(0x2000000);
        ASSERT_TRUE(this->seq.UpdateSequencing(true));
        this->seq.SetupForTransfer(true);
        // The driver takes the start of the DMA chain as a 32-bit address, so the cast keeps the
        // low 32 bits of the pointer.
        const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this->seq.GetFirstDMAAddr()));
        ASSERT_TRUE(this->driver->run(address, false));
        // A full pass count alone would not reveal misplaced data, so mismatches, DMA faults and
        // bytes without a place must be zero as well.
        EXPECT_EQ(this->board->runPasses(3), 3u);
        EXPECT_EQ(this->board->passMismatches(), 0u);
        EXPECT_EQ(this->board->dmaFaults(), 0u);
        EXPECT_EQ(this->board->unplacedBytes(), 0u);
        EXPECT_TRUE(this->driver->stop());
    }

    // Each pass leaves framesPerPass frames in the block, each headed by the
    // next frame counter, which the collector follows slot by slot. A frame
    // that holds several tagged lines takes a counter for each, so its slots'
    // counters step by `stride` from `first` on.
    void expectCounters(uData type, unsigned passes, unsigned index = 0, unsigned stride = 1, unsigned first = 0)
    {
        const DataBlock* block = this->seq.DataBlockByType(type, index);
        ASSERT_NE(block, nullptr);
        const unsigned perPass = block->GetFramesPerSequence();
        // The counter runs from 0 to the maximum index and then starts again, so it has one more
        // value than that index.
        const unsigned counters = static_cast<unsigned>(this->seq.GetMaxFrameIndex()) + 1;
        const unsigned char* base = this->cine.getBase() + block->GetOffset();
        for (unsigned pass = 0; pass < passes; ++pass) {
            for (unsigned f = 0; f < perPass; ++f) {
                uint32_t word = 0;
                // Frames lie in the order they were written: with 15 per pass, frame 3 of pass 2
                // is slot 33. The block has to hold the frames of the passes checked, or later
                // ones would overwrite the first slots.
                const unsigned frame = pass * perPass + f;
                std::memcpy(&word, base + frame * block->GetFrameSize(), 4);
                // The counter is the low 16 bits of the frame's first word. With stride 2 and
                // first 0, slots 0, 1 and 2 must hold 0, 2 and 4.
                ASSERT_EQ(word & 0xFFFFu, (first + frame * stride) % counters) << pass << " " << f;
            }
        }
    }
};

// The rig creates its sequencer without arguments, so this type supplies the constructor's flag.
class ContinuousWaveDoppler : public SequencerPW {
public:
    ContinuousWaveDoppler() : SequencerPW(true) {}
};

// Supplies the constructor argument 1 for the same reason.
class Biplane : public SequencerBB {
public:
    Biplane() : SequencerBB(1) {}
};

using MOnBoard = OnBoard<SequencerM>;
using BiplaneOnBoard = OnBoard<Biplane>;
using QuadOnBoard = OnBoard<Sequencer4B>;
using CompoundOnBoard = OnBoard<SequencerBX>;
using ContinuousWaveOnBoard = OnBoard<ContinuousWaveDoppler>;
using ColorOnBoard = OnBoard<SequencerColor>;
using TriplexOnBoard = OnBoard<SequencerTriplex>;
using ColorMOnBoard = OnBoard<SequencerColorM>;
using FibroOnBoard = OnBoard<SequencerFibro>;
using DopplerOnBoard = OnBoard<SequencerPW>;
using VectorOnBoard = OnBoard<SequencerVecDop>;

TEST_F(MOnBoard, DuplexRuns)
{
    runSequence([this] { setRect(0, 1950, 0, 127); });
    expectCounters(udtMRF, 3);
    expectCounters(udtRF, 3);
}

TEST_F(BiplaneOnBoard, BothPlanesFillTheirBlocks)
{
    runSequence([] {});
    expectCounters(udtRF, 3, 0);
    // The second plane has an RF block of its own, and its counters start from 0 just like those
    // of the first.
    expectCounters(udtRF, 3, 1);
}

TEST_F(QuadOnBoard, ActiveDisplayFillsItsBlock)
{
    runSequence([this] { setInt("Active Display", 2); });
    // The block to look at has the same index as the chosen display, 2.
    expectCounters(udtRF, 3, 2);
}

TEST_F(CompoundOnBoard, RegularAndSideFramesRun)
{
    runSequence([this] {
        setInt("BXIQ Num Angles", 5);
        setInt("BXIQ Num Side Frames", 2);
    });
    expectCounters(udtRF, 3);
}

TEST_F(DopplerOnBoard, DuplexRuns)
{
    runSequence([this] { setRect(0, 2350, 0, 127); });
    expectCounters(udtPWRF, 3);
    expectCounters(udtRF, 3);
}

TEST_F(DopplerOnBoard, InterruptedDuplexRuns)
{
    // The lines are longer than in DuplexRuns, 3850 samples instead of 2350, and the PW PRP is set
    // to 100. Both streams must still arrive with unbroken counters.
    runSequence([this] {
        setRect(0, 3850, 0, 127);
        setInt("PW PRP", 100);
    });
    expectCounters(udtPWRF, 3);
    expectCounters(udtRF, 3);
}

TEST_F(VectorOnBoard, DuplexRuns)
{
    runSequence([this] { setInt("PW PRP", 400); });
    expectCounters(udtPWRF, 3);
    expectCounters(udtRF, 3);
}

TEST_F(ContinuousWaveOnBoard, DopplerOnlyRuns)
{
    runSequence([this] { setInt("PW Live", 1); });
    expectCounters(udtPWRF, 3);
}

TEST_F(ColorOnBoard, DuplexColourRuns)
{
    runSequence([this] { setInt("PW Live", 0); });
    expectCounters(udtColorRF, 3);
    expectCounters(udtRF, 3);
}

TEST_F(TriplexOnBoard, ColourModeRuns)
{
    // Mode 0 is checked for colour and B frames, mode 1 for Doppler alone and mode 2 for the three
    // together.
    runSequence([this] { setInt("Triplex Mode", 0); });
    expectCounters(udtColorRF, 3);
    expectCounters(udtRF, 3);
}

TEST_F(TriplexOnBoard, DopplerModeRuns)
{
    runSequence([this] { setInt("Triplex Mode", 1); });
    expectCounters(udtPWRF, 3);
}

TEST_F(TriplexOnBoard, ActiveTriplexRuns)
{
    runSequence([this] { setInt("Triplex Mode", 2); });
    expectCounters(udtColorRF, 3);
    expectCounters(udtPWRF, 3);
    expectCounters(udtRF, 3);
}

TEST_F(ColorMOnBoard, Runs)
{
    runSequence([this] {
        setInt("PW Live", 0);
        setInt("Color PRP", 400);
        setInt("M LRP", 6400);
    });
    // Four streams share a pass, and the counters in each of their blocks must run from 0 without
    // a gap.
    expectCounters(udtMRF, 3);
    expectCounters(udtColorSpectrumRF, 3);
    expectCounters(udtColorRF, 3);
    expectCounters(udtRF, 3);
}

TEST_F(FibroOnBoard, Runs)
{
    runSequence([] {});
    // The first block's frames hold two tagged lines each.
    expectCounters(udtRF, 3, 0, 2);
    // Frames of the second block advance the counter by one, so the default stride applies.
    expectCounters(udtRF, 3, 1);
}

} // namespace
