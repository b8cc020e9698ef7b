/*
 * Checks one pass of UpdateSequencing: read the probe codes, compare them with the probe in use,
 * calculate, load the tables and enable acquisition last. A pass that stops early must leave
 * acquisition disabled. The tests provoke a stop at different stages and look at the recorded
 * driver calls, the calculation count and m_updateMask, whose set bits mark what still has to be
 * loaded.
 */
#include "SequencerRig.h"

#include <gtest/gtest.h>

namespace {

// A created sequencer whose loads can finish; the board holds probe 7 on
// connector 0, none on 1 and probe 4 on 2.
class UpdateCycleTest : public seqbuild_test::SequencerRig {
protected:
    void SetUp() override
    {
        seqbuild_test::SequencerRig::SetUp();
        createLoadable();
    }

    // The ids of connectors 0, 1 and 2 go to these three variables in turn; 31 is written where no
    // probe is found.
    void expectProbeIdsWritten(int first, int second, int third)
    {
        EXPECT_EQ(Value("gain"), first);
        EXPECT_EQ(Value("gainB"), second);
        EXPECT_EQ(Value("gainC"), third);
    }
};

TEST_F(UpdateCycleTest, ACompleteCycleLoadsAndEnablesAcquisition)
{
    driver->setAcquisitionDisabled(true);
    EXPECT_TRUE(seq.UpdateSequencing(false)); // a disabled driver marks everything
    EXPECT_EQ(seq.calculations, 1);
    EXPECT_TRUE(driver->called("loadGainTable"));
    EXPECT_TRUE(driver->called("setConnectorMode"));
    EXPECT_FALSE(driver->called("phaseAlign")); // only a forced load aligns
    // Enabling has to be the last call, so that acquisition does not run on half-loaded tables.
    EXPECT_EQ(driver->calls.back(), "setAcquisitionDisabled 0");
    EXPECT_FALSE(driver->isAcquisitionDisabled());
    EXPECT_EQ(seq.m_updateMask, 0);
    expectProbeIdsWritten(7, 31, 4);

    // Nothing changed since: nothing is sent.
    driver->calls.clear();
    EXPECT_TRUE(seq.UpdateSequencing(false));
    // Even an idle pass reads the probe codes and sets the acquisition state again.
    EXPECT_EQ(driver->names(), (std::vector<std::string>{"readProbeCodes", "setAcquisitionDisabled"}));
}

TEST_F(UpdateCycleTest, AnotherProbeOnTheConnectorStopsTheCycleBeforeCalculating)
{
    const struct {
        const char* what;
        int probeId;
        std::optional<int> connector;
    } cases[] = {
        {"another probe", 9, std::nullopt},
        {"an empty connector", 7, 1},
        {"a connector past the three", 7, 3},
        {"a negative connector", 7, -1},
    };
    for (const auto& c : cases) {
        probe.m_id = c.probeId;
        seq.connector = c.connector;
        driver->calls.clear();
        // Enabled before each case, so the check for a disabled driver shows that the refused pass
        // switched it off.
        driver->setAcquisitionDisabled(false);
        // Forcing the load does not get round the probe check. The ids are still written, since
        // the codes are read before the pass stops.
        EXPECT_FALSE(seq.UpdateSequencing(true)) << c.what;
        EXPECT_EQ(seq.calculations, 0) << c.what;
        EXPECT_FALSE(driver->called("loadShootTable")) << c.what;
        EXPECT_TRUE(driver->isAcquisitionDisabled()) << c.what;
        expectProbeIdsWritten(7, 31, 4);
    }
}

TEST_F(UpdateCycleTest, APendingUpdateStopsTheCycleForTheNextRun)
{
    vars.SetUpdateStatus(true);
    EXPECT_FALSE(seq.UpdateSequencing(true));
    EXPECT_EQ(seq.calculations, 0);
    EXPECT_TRUE(driver->isAcquisitionDisabled());
    vars.SetUpdateStatus(false);
    // This run is not forced and still calculates: the stopped pass left acquisition disabled,
    // which marks everything.
    EXPECT_TRUE(seq.UpdateSequencing(false));
    EXPECT_EQ(seq.calculations, 1);
}

TEST_F(UpdateCycleTest, AFailedLoadLeavesAcquisitionDisabled)
{
    driver->failing.insert("loadGainTable");
    EXPECT_FALSE(seq.Reload());
    EXPECT_EQ(seq.calculations, 1);
    EXPECT_TRUE(driver->isAcquisitionDisabled());
    // The calculation succeeded, but after a failed load the whole mask stays set, so the next
    // pass loads everything again.
    EXPECT_EQ(seq.m_updateMask, -1);
}

TEST_F(UpdateCycleTest, WithoutADriverNoProbeIsFound)
{
    stopDriver();
    EXPECT_FALSE(seq.UpdateSequencing(false));
    EXPECT_EQ(seq.m_updateMask, -1);
    EXPECT_EQ(seq.calculations, 0);
    // Without a driver no codes can be read, so all three connectors count as empty.
    expectProbeIdsWritten(31, 31, 31);
}

} // namespace
