/*
 * Checks how the B-mode sequencer reads its variables, which update bits a change sets, and how
 * Calculate and Load act on those bits. The usual path is createB, then read(), which clears the
 * mask and returns the bits newly set, then Calculate with a mask the test has chosen. Other tests
 * cover the order of the variable list, a calculation that is abandoned and the loading of a motor
 * probe.
 */
#include "BModeRig.h"

#include "ecg/EcgTestBench.h"

#include "seqbuild/DAQSequencer.h"
#include "seqbuild/ShootTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using seqbuild_test::BModeRig;
using MissingBVariables = seqbuild_test::SequencerRigOf<SequencerB>;

// Uses the plain sequencer rig, which does not load the B-mode fixture variables, so the values
// below come from the sequencer's defaults.
TEST_F(MissingBVariables, MissingVariablesTakeTheirDefaults)
{
    seq.m_updateMask = 0;
    ASSERT_TRUE(seq.GetVariables(false));
    // No probe: the line density is that of 128 elements.
    EXPECT_EQ(seq.m_lineDensity, 128);
    EXPECT_EQ(seq.m_focusDepth, 10000);
    EXPECT_EQ(seq.m_focusSpan, 5000);
    EXPECT_EQ(seq.m_focusCount, 1);
    EXPECT_EQ(seq.m_soundVelocity, 1540);
    EXPECT_EQ(seq.m_rxFNumber, 40);
    EXPECT_EQ(seq.m_gainCurveDepth, 20000);
    EXPECT_EQ(seq.m_vcaAmplification, 7);
    EXPECT_EQ(seq.m_framesPerVolume, 32);
    EXPECT_EQ(seq.m_stepsPerFrame, 1);
    EXPECT_EQ(seq.m_daqPRF, 0);
    EXPECT_EQ(seq.m_daqRaylineParams.numSamples, 1024);
    EXPECT_EQ(seq.m_daqRaylineParams.sampling, 40);
    EXPECT_EQ(seq.m_daqSequenceParams.divisor, 15);
    EXPECT_EQ(seq.m_daqSequenceParams.lnaGain, 2);
    // Defaults mark nothing of their own.
    EXPECT_EQ(seq.m_updateMask & 0x10000, 0);
}

TEST_F(BModeRig, ImageRectangleMarksByWhatChanged)
{
    createB();
    read();
    // The first read may mark anything, as everything is new. The second must mark nothing, which
    // gives the cases below a clean start.
    ASSERT_EQ(read(), 0);
    const struct {
        int top, bottom, left, right;
        int bits;
    } cases[] = {
        {0, 1000, 0, 127, 0x52}, // height only
        {0, 1000, 0, 63, 0x6},   // width only
        {100, 1100, 10, 73, 0},  // moved
    };
    // Each rectangle is compared with the one before it, so the order of the cases matters. The
    // last one moves by 100 down and 10 right but keeps its height of 1000 and width of 63, so no
    // bit is set.
    for (const auto& c : cases) {
        setRect(c.top, c.bottom, c.left, c.right);
        EXPECT_EQ(read(), c.bits) << c.top << " " << c.bottom << " " << c.left << " " << c.right;
    }
    // The line rectangle follows on the line grid.
    EXPECT_EQ(seq.m_lineRect.left, 10);
    EXPECT_EQ(seq.m_lineRect.right, 73);
}

TEST_F(BModeRig, MultiLineFactorIsReadOnlyWhereTheBoardSupportsIt)
{
    setInt("MLA", 2);
    read();
    EXPECT_EQ(seq.m_mla, 2);
    // Switches to a board without the feature. The variable still holds 2, so a factor of 1 after
    // the next read shows that it was not taken over.
    startDriver(2, 3);
    seq.m_mla = 1;
    read();
    EXPECT_EQ(seq.m_mla, 1);
}

TEST_F(BModeRig, AssignmentsFollowTheCoreListInOrder)
{
    std::vector<varAssignments> list;
    seq.GetVariablesToAssign(list);
    std::vector<varAssignments> core;
    // The qualified call bypasses the override and yields the core list alone; its size is then
    // the index of the first B-mode entry.
    seq.Sequencer::GetVariablesToAssign(core);
    ASSERT_GT(list.size(), core.size());
    const auto at = [&](const char* name) {
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const varAssignments& a) { return std::string(a.name) == name; });
        EXPECT_NE(it, list.end()) << name;
        return it;
    };
    EXPECT_STREQ(list[core.size()].name, "B Image Rect");
    EXPECT_EQ(list[core.size()].type, VARTYPE_RECTANGLE);
    // Iterator arithmetic checks adjacency: the sequenced depth must directly follow the requested
    // one.
    EXPECT_EQ(at("B Focus Depth Sequenced"), at("B Focus Depth") + 1);
    EXPECT_EQ(at("B Focus Depth Sequenced")->access, ACCESS_WRITE);
    EXPECT_EQ(at("B Focus Boundaries")->type, VARTYPE_ARRAY);
    EXPECT_EQ(at("B Focus Boundaries")->access, ACCESS_WRITE);
    EXPECT_EQ(at("daqRLP_numSamples")->access, static_cast<EVarAccess>(-1));
    EXPECT_EQ(at("daqSqP_divisor")->access, static_cast<EVarAccess>(-1));
    EXPECT_STREQ(list.back().name, "daqTransferMode");
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const varAssignments& a) { return std::string(a.name) == "daqPRF"; }),
              0);
}

TEST_F(BModeRig, CalculateWithNothingMarkedOnlyProgramsTheChannelDataBox)
{
    createB();
    DAQSequencer link;
    link.m_enabled = true;
    link.m_frameCount = 5;
    seq.setDAQSequencer(&link);
    read();
    // Reading has set bits of its own, so they are cleared to leave Calculate nothing to do. The
    // link's count going from 5 to 0 is then the sign that the box was still programmed.
    seq.m_updateMask = 0;
    EXPECT_TRUE(seq.Calculate(false));
    EXPECT_EQ(link.m_frameCount, 0);
    EXPECT_TRUE(seq.m_focusDepths.empty());
    EXPECT_EQ(seq.m_shootTable->getShootCount(), 0);
    EXPECT_TRUE(seq.m_raylines.empty());
    EXPECT_EQ(seq.m_updateMask, 0);
}

TEST_F(BModeRig, CalculateStopsAtFailedFocalZonesOrAPendingUpdate)
{
    createB();
    read();
    // Below 1 kHz there are no whole ticks per sample.
    seq.m_samplingFreq = 500;
    // All bits are set, so every step is due and only the failure can stop the calculation. The
    // mask must survive it, so that the work stays marked.
    seq.m_updateMask = -1;
    EXPECT_FALSE(seq.Calculate(true));
    EXPECT_EQ(seq.m_shootTable->getShootCount(), 0);
    EXPECT_EQ(seq.m_updateMask, -1);

    read();
    // A pending update makes Calculate return true without building anything, so its result alone
    // does not tell that tables exist. Once the status is cleared, the same mask gives the full
    // 128 lines.
    vars.SetUpdateStatus(true);
    seq.m_updateMask = -1;
    EXPECT_TRUE(seq.Calculate(true));
    EXPECT_TRUE(seq.m_focusDepths.empty());
    EXPECT_TRUE(seq.m_raylines.empty());
    vars.SetUpdateStatus(false);
    EXPECT_TRUE(seq.Calculate(true));
    EXPECT_EQ(seq.m_raylines.size(), 128u);
    // Calculate leaves the mask as it was even on success; clearing it is up to the caller.
    EXPECT_EQ(seq.m_updateMask, -1);
}

// Abandoned for a process that is ending, a calculation skips its steps and
// loads nothing into the board; in a process of its own, as it holds for good.
TEST_F(BModeRig, AnAbandonedCalculationSkipsItsStepsAndLoadsNothing)
{
    // In this style the child process runs the test anew from the start, so the abandoned state
    // never reaches the parent or the tests after it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 only if Calculate returned true with nothing
    // built and both loads returned false without a driver call. The call list is cleared
    // beforehand, as creation may already have added to it.
    EXPECT_EXIT(
        {
            createB();
            read();
            SequencerBase::AbandonCalculations();
            seq.m_updateMask = -1;
            driver->calls.clear();
            const bool skipped = seq.Calculate(true) && seq.m_focusDepths.empty() && seq.m_raylines.empty();
            const bool loadedNothing = !seq.Load(true) && !seq.LoadWhileRunning() && driver->calls.empty();
            std::exit(skipped && loadedNothing ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(BModeRig, MotorProbeLoadsItsTableAfterTheCoreLoad)
{
    probe.m_motorSteps = 200;
    createB();
    ASSERT_TRUE(seq.UpdateSequencing(true));
    // Motor off: no table, handed over as none at all.
    EXPECT_TRUE(seq.m_motorTable.empty());
    // Acquisition is enabled again as the very last call, so the motor table has gone to the
    // driver before that.
    EXPECT_EQ(driver->calls.back(), "setAcquisitionDisabled 0");
    EXPECT_NE(std::find(driver->calls.begin(), driver->calls.end(), "loadMotorTable 0 0"), driver->calls.end());

    // The driver now fails this one call, which must make the whole Load fail and log the reason
    // exactly once.
    driver->failing.insert("loadMotorTable");
    LogCapture log;
    EXPECT_FALSE(seq.Load(true));
    EXPECT_EQ(countLines(log.stop(), L"Load motor data failed (size 0)"), 1);
}

} // namespace
