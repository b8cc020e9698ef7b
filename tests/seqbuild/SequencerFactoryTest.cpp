/*
 * Checks that the factory turns each mode number into the right sequencer class and that the
 * result can drive the simulated card. One table pairs the modes with the class and constructor
 * flag expected. Every row is then taken through the same path: variables, creation, update,
 * transfer setup, one pass on the board and stop. Cine memory, private memory and variables are
 * shared by all rows, so each one has to leave the driver stopped for the next.
 */
#include "BModeRig.h"

#include "seqbuild/Sequencer4B.h"
#include "seqbuild/SequencerAnatM.h"
#include "seqbuild/SequencerBB.h"
#include "seqbuild/SequencerBBX.h"
#include "seqbuild/SequencerBX.h"
#include "seqbuild/SequencerCC.h"
#include "seqbuild/SequencerColor.h"
#include "seqbuild/SequencerColorM.h"
#include "seqbuild/SequencerFactory.h"
#include "seqbuild/SequencerFibro.h"
#include "seqbuild/SequencerM.h"
#include "seqbuild/SequencerPW.h"
#include "seqbuild/SequencerTriplex.h"
#include "seqbuild/SequencerVecDop.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>

namespace {

struct ModeCase {
    int mode;
    std::type_index type;
    // The constructor flag: continuous wave, biplane; none where the class has none.
    std::optional<bool> flag;
};

// Compares exact types, so a class derived from one of these counts as having no flag. The casts
// are valid because the dynamic type has been established first.
std::optional<bool> flagOf(const Sequencer& seq)
{
    const std::type_index type = typeid(seq);
    if (type == typeid(SequencerPW) || type == typeid(SequencerColor) || type == typeid(SequencerTriplex))
        return static_cast<const SequencerPW&>(seq).m_continuousWave;
    if (type == typeid(SequencerBB))
        return static_cast<const SequencerBB&>(seq).isBiplane();
    return std::nullopt;
}

// Modes 0 to 27 without gaps. Some classes serve two modes that differ just in the flag:
// SequencerPW in 3 and 11, SequencerTriplex in 4 and 14, SequencerBB in 6 and 20.
const ModeCase kModes[] = {
    {0, typeid(SequencerB), {}},           {1, typeid(SequencerM), {}},
    {2, typeid(SequencerColor), false},    {3, typeid(SequencerPW), false},
    {4, typeid(SequencerTriplex), false},  {5, typeid(SequencerB), {}},
    {6, typeid(SequencerBB), false},       {7, typeid(Sequencer4B), {}},
    {8, typeid(SequencerBX), {}},          {9, typeid(SequencerCC), {}},
    {10, typeid(SequencerBBX), {}},        {11, typeid(SequencerPW), true},
    {12, typeid(SequencerColor), false},   {13, typeid(SequencerB), {}},
    {14, typeid(SequencerTriplex), true},  {15, typeid(SequencerColorM), {}},
    {16, typeid(SequencerB), {}},          {17, typeid(SequencerAnatM), {}},
    {18, typeid(SequencerB), {}},          {19, typeid(SequencerVecDop), {}},
    {20, typeid(SequencerBB), true},       {21, typeid(SequencerFibro), {}},
    {22, typeid(SequencerB), {}},          {23, typeid(SequencerB), {}},
    {24, typeid(SequencerB), {}},          {25, typeid(SequencerB), {}},
    {26, typeid(SequencerB), {}},          {27, typeid(SequencerB), {}},
};

using SequencerFactoryTest = seqbuild_test::BModeRig;

TEST_F(SequencerFactoryTest, EveryModeGetsItsClassAndRuns)
{
    ASSERT_TRUE(cine.create(0x1000000, driver->getWinDriverHandle(), static_cast<uint32_t>(driver->getCardHandle())));
    ASSERT_NE(memory.Alloc(0x2000000, 0), nullptr);
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        std::unique_ptr<Sequencer> seq(SequencerFactory::createSequencer(c.mode));
        ASSERT_NE(seq, nullptr);
        const Sequencer& made = *seq;
        EXPECT_EQ(std::type_index(typeid(made)), c.type);
        EXPECT_EQ(flagOf(*seq), c.flag);
        // Continuous wave runs Doppler only; colour M needs colour and M
        // repetitions that leave room for each other.
        const bool continuous = c.mode == 11 || c.mode == 14;
        // The variables keep their values from one row to the next, so all three are set each
        // time, also for modes with no special needs.
        setInt("PW Live", continuous ? 1 : c.mode == 15 ? 0 : 2);
        setInt("Color PRP", c.mode == 15 ? 400 : 200);
        // For mode 15 an M repetition is 16 times the colour repetition of 400.
        setInt("M LRP", c.mode == 15 ? 6400 : 1000);
        // Variables come before Create() and UpdateSequencing(), so that the sequence is built
        // from this row's values.
        seq->SetVariables(&vars);
        ASSERT_TRUE(seq->Create(&cine, &memory, &probe));
        EXPECT_TRUE(seq->UpdateSequencing(true));
        // The update must leave acquisition enabled, or the run below would have nothing to show.
        EXPECT_FALSE(driver->isAcquisitionDisabled());
        seq->SetupForTransfer(true);
        // run() takes a 32-bit address, so the pointer is narrowed.
        const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(seq->GetFirstDMAAddr()));
        ASSERT_TRUE(driver->run(address, false));
        EXPECT_EQ(board->runPasses(1), 1u);
        EXPECT_EQ(board->dmaFaults(), 0u);
        // A sequence cannot be loaded while the driver runs, so the next row depends on this stop.
        EXPECT_TRUE(driver->stop());
    }
}

TEST(SequencerFactoryModes, NumbersOutsideTheTableGiveNothing)
{
    // 28 is the first number past the table.
    for (int mode : {28, -1, 1000})
        EXPECT_EQ(SequencerFactory::createSequencer(mode), nullptr) << mode;
}

} // namespace
