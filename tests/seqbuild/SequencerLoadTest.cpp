/*
 * Checks what Load() sends to the driver, in which order, and what becomes of the update marks.
 * The tests set bits in m_updateMask or force a complete load, then compare the recorded calls. A
 * successful load ends with setMotorActive and clears the mask; a failed or refused one leaves the
 * mask as it was, so the same work is still due next time. The last tests look at how the
 * arguments for power and amplifier are made up and how data blocks are assigned to DMA streams.
 */
#include "SequencerRig.h"

#include "ecg/EcgTestBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A created sequencer with one RF block planned for DMA, so that a complete
// load can finish.
class SequencerLoadTest : public seqbuild_test::SequencerRig {
protected:
    void SetUp() override
    {
        // The base fixture has to come first, since createLoadable() works on the objects it sets
        // up.
        seqbuild_test::SequencerRig::SetUp();
        createLoadable();
    }

    // The calls that the front-end mark causes: one for each of the eight m_afeStatus entries,
    // then the common switch.
    static Names frontEnd()
    {
        Names names(8, "setCWTransmit");
        names.push_back("setCWTransmitOn");
        return names;
    }
};

TEST_F(SequencerLoadTest, NothingMarkedSendsNothing)
{
    seq.m_updateMask = 0;
    EXPECT_TRUE(seq.Load(false));
    EXPECT_TRUE(driver->calls.empty());
}

TEST_F(SequencerLoadTest, ForcedLoadSendsEveryStepInOrder)
{
    // Failing the alignment makes the load fetch the status, which is why getPhaseAlignStatus is
    // in the list below.
    driver->failing.insert("phaseAlign");
    // One byte per chip, the lowest for chip 0. Bytes 2 and 5 are zero here, and the log names
    // them UA3 and UA6, counting from 1.
    driver->phaseStatus = 0x0101000101000101ull; // chips 2 and 5 not aligned
    seq.m_probeConnector = 2;
    seq.m_afeStatus[3] = 0;
    LogCapture log;
    ASSERT_TRUE(seq.Load(true));
    const auto lines = log.stop();

    Names expected{"setConnectorMode", "activateConnector"};
    const Names front = frontEnd();
    expected.insert(expected.end(), front.begin(), front.end());
    expected.insert(expected.end(), {"phaseAlign", "getPhaseAlignStatus", "setPower", "loadVCA", "loadShootTable",
                                     "loadFocusTables", "loadGainTable", "setSyncSignals", "loadRaylineInfoTable",
                                     "setMotorActive"});
    EXPECT_EQ(driver->names(), expected);
    EXPECT_EQ(driver->calls[1], "activateConnector 2");
    EXPECT_EQ(driver->calls[2], "setCWTransmit 1 255 1");
    // Entry n goes out as the bit 1 << n after the two connector calls, so entry 3, cleared above,
    // is call 5 with bit 8 and value 0.
    EXPECT_EQ(driver->calls[5], "setCWTransmit 8 255 0");
    EXPECT_EQ(driver->calls[9], "setCWTransmit 128 255 1");
    EXPECT_EQ(driver->calls.back(), "setMotorActive 0");
    EXPECT_EQ(seq.m_updateMask, 0);

    // A failed alignment names the chips left unaligned and fails nothing.
    EXPECT_EQ(countLines(lines, L"Phase Align: AFE"), 2);
    EXPECT_EQ(countLines(lines, L"Phase Align: AFE 2 (UA3) failed"), 1);
    EXPECT_EQ(countLines(lines, L"Phase Align: AFE 5 (UA6) failed"), 1);
}

TEST_F(SequencerLoadTest, ProbeActiveOnItsConnectorIsNotSwitchedAgain)
{
    ASSERT_TRUE(driver->activateConnector(0));
    seq.m_probeConnector = 0;
    // The driver read probe 7 from probes.xml, which this Settings folder
    // lacks: it holds a cleared description. Give the sequencer that id.
    probe.m_id = driver->getProbeId();
    // The activation above went through the recorder too and must not count as part of the load.
    driver->calls.clear();
    // The mode is still sent. Just the switching is left out, since both the connector and the
    // probe id already match.
    seq.m_updateMask = Sequencer::kUpdateConnector;
    ASSERT_TRUE(seq.Load(false));
    EXPECT_EQ(driver->names(), (Names{"setConnectorMode", "setMotorActive"}));
}

TEST_F(SequencerLoadTest, EachMarkSendsItsOwnTables)
{
    const struct {
        int mask;
        Names sent;
    } cases[] = {
        {0x100, {"loadShootTable", "loadFocusTables"}},
        {0x4, {"loadShootTable"}},
        {0x8, {"loadFocusTables"}},
        {0x10, {"loadGainTable"}},
        {0x20, {"setPower"}},
        {0x200, {"loadVCA"}},
        {0x2, {"setSyncSignals", "loadRaylineInfoTable"}},
        {0x20000, frontEnd()},
        {0x1 | 0x40 | 0x80 | 0x10000 | 0x400 | 0x8000, {}}, // the modes' own bits and the base's CW loads
    };
    // 0x100 covers shoot and focus tables together, while 0x4 and 0x8 send one of them each. Bits
    // that send nothing here are cleared by the load all the same.
    for (const auto& c : cases) {
        driver->calls.clear();
        seq.m_updateMask = c.mask;
        ASSERT_TRUE(seq.Load(false)) << c.mask;
        Names expected = c.sent;
        expected.push_back("setMotorActive");
        EXPECT_EQ(driver->names(), expected) << std::hex << c.mask;
        EXPECT_EQ(seq.m_updateMask, 0);
    }
}

TEST_F(SequencerLoadTest, CwTransmitSwitchIsReportedOnlyWhereTheDriverTakesIt)
{
    const struct {
        bool debugMode;
        int cwTx;
        const char* call;
        int lines;
        const wchar_t* state;
    } cases[] = {
        {false, 1, "setCWTransmitOn 1", 0, L""},
        {true, 1, "setCWTransmitOn 1", 1, L"ON"},
        {true, 0, "setCWTransmitOn 0", 1, L"OFF"},
    };
    for (const auto& c : cases) {
        driver->debugMode = c.debugMode;
        driver->calls.clear();
        seq.m_cwTx = c.cwTx;
        seq.m_updateMask = Sequencer::kUpdateFrontEnd;
        LogCapture log;
        ASSERT_TRUE(seq.Load(false));
        const auto lines = log.stop();
        // Call 8 is the one after the eight setCWTransmit calls. Outside debug mode the driver
        // refuses the switch, yet the load succeeds and nothing is logged.
        EXPECT_EQ(driver->calls[8], c.call);
        EXPECT_EQ(countLines(lines, L"HWDebug: CW Tx is currently"), c.lines) << c.debugMode << c.cwTx;
        EXPECT_EQ(countLines(lines, std::wstring(L"HWDebug: CW Tx is currently ") + c.state), c.lines);
    }
}

TEST_F(SequencerLoadTest, AFailedStepStopsTheLoadAndKeepsEveryMark)
{
    const struct {
        const char* failing;
        const wchar_t* message;
        const char* lastSent;
    } cases[] = {
        {"setPower", L"Load power failed", "setPower"},
        {"loadVCA", L"Load VCA failed", "loadVCA"},
        {"loadShootTable", L"loadShootTable failed with a 0 table size", "loadShootTable"},
        {"loadFocusTables", L"loadFocusTables failed with a 0 table size", "loadFocusTables"},
        {"loadGainTable", L"Load gain table failed with table size 0", "loadGainTable"},
        {"loadRaylineInfoTable", L"loadRaylineInfoTable failed with", "loadRaylineInfoTable"},
    };
    for (const auto& c : cases) {
        driver->calls.clear();
        // Replaces the whole set, so the failure of the previous row does not carry over.
        driver->failing = {c.failing};
        // Marks every step in the table, so that each row gets as far as its failing step. 0x400
        // and 0x8000 send nothing themselves but must survive the failure too.
        seq.m_updateMask = 0x2 | 0x10 | 0x20 | 0x100 | 0x200 | 0x400 | 0x8000;
        LogCapture log;
        EXPECT_FALSE(seq.Load(false)) << c.failing;
        EXPECT_EQ(countLines(log.stop(), c.message), 1) << c.failing;
        // The recorder logs a call before failing it, so the failing step is the last name and
        // nothing after it was sent.
        EXPECT_EQ(driver->names().back(), c.lastSent);
        EXPECT_FALSE(driver->called("setMotorActive")) << c.failing;
        EXPECT_EQ(seq.m_updateMask, 0x2 | 0x10 | 0x20 | 0x100 | 0x200 | 0x400 | 0x8000) << c.failing;
    }
}

TEST_F(SequencerLoadTest, FinishingTheDmaPlanCanFailTheLoad)
{
    // Removes the block that SetUp() planned. The tables themselves can still be sent, so the
    // failure comes from finishing the plan.
    seq.m_dmaController->reset(); // no blocks left to finish
    seq.m_updateMask = 0x2;
    LogCapture log;
    EXPECT_FALSE(seq.Load(false));
    EXPECT_EQ(countLines(log.stop(), L"Finish DMA failed"), 1);
    EXPECT_EQ(seq.m_updateMask, 0x2);
}

TEST_F(SequencerLoadTest, NothingIsSentWhenTheHardwareCannotTakeIt)
{
    driver->running = true;
    seq.m_updateMask = 0x4;
    LogCapture log;
    // Even a forced load is refused before it touches the mask, which still holds just 0x4
    // afterwards.
    EXPECT_FALSE(seq.Load(true));
    EXPECT_EQ(countLines(log.stop(), L"Cannot load sequence"), 1);
    EXPECT_TRUE(driver->calls.empty());
    EXPECT_EQ(seq.m_updateMask, 0x4);

    driver->running = false;
    // Two further reasons to refuse: first a driver whose hardware is closed, then no driver at
    // all.
    driver->closeHW();
    EXPECT_FALSE(seq.Load(true));
    stopDriver();
    EXPECT_FALSE(seq.Load(true));
    EXPECT_EQ(seq.m_updateMask, 0x4);
}

TEST_F(SequencerLoadTest, PowerLevelsAddTheMaximaAndOffsets)
{
    seq.m_power = 15;
    seq.m_maxPlusVoltage = 40;
    seq.m_maxMinusVoltage = 35;
    EXPECT_TRUE(seq.LoadPower());
    // Full power is 15, and each step below it takes one off both levels. Here plus is 40 − 5 + 2
    // = 37 and minus is 35 − 5 − 1 = 29.
    seq.m_power = 10;
    seq.m_voltageOffsetPlus = 2;
    seq.m_voltageOffsetNegative = -1;
    seq.LoadPower();
    EXPECT_EQ(driver->calls, (Names{"setPower 40 35 0 0 0", "setPower 37 29 0 0 0"}));
}

TEST_F(SequencerLoadTest, AmplifierRecordGoesOutInItsOrder)
{
    // Eight different values, so that two swapped arguments would show in the recorded call.
    seq.m_vcaAmplification = 1;
    seq.m_activeTermination = 2;
    seq.m_lnaInputClamp = 3;
    seq.m_filterStatus = 4;
    seq.m_lnaIntegratorEnable = 5;
    seq.m_pgaIntegratorEnable = 6;
    seq.m_hpfDigitalEnable = 7;
    seq.m_hpfDigitalValue = 8;
    seq.LoadVCA();
    EXPECT_EQ(driver->calls, (Names{"loadVCA 1 2 3 4 5 6 7 8"}));
    stopDriver();
    EXPECT_FALSE(seq.LoadVCA());
    EXPECT_FALSE(seq.LoadPower());
}

TEST_F(SequencerLoadTest, DataBlocksMapToTheirDmaStreams)
{
    seq.layout = {{udtBPre}, {udtRF}, {udtRF}, {udtColorRF}, {udtColorRF}, {udtColorSpectrumRF},
                  {udtMRF},  {udtPWRF}, {udtDAQRF}, {udtBPost}};
    seq.AddImageSpaces();
    // Starts at 8 and grows by each block's size, so every block has an offset of its own by which
    // the lists below can tell it apart.
    unsigned offset = 8;
    for (const auto& [type, blocks] : seq.GetDatablocks())
        for (const auto& block : blocks) {
            block->Init(8, offset, nullptr, nullptr);
            offset += 8;
        }
    // Offsets in data type order: BPre 8, BPost 16, RF 24 and 32, PWRF 40,
    // ColorRF 48 and 56, ColorSpectrumRF 64, MRF 72, DAQRF 80.
    const auto list = seq.DMABlockList();
    // Colour spectrum data joins the colour stream behind the colour blocks. The BPre, BPost and
    // DAQRF blocks appear in no stream.
    const std::map<LineType, std::vector<uint32_t>> expected{
        {ltRF, {24, 32}}, {ltColor, {48, 56, 64}}, {ltM, {72}}, {ltPW, {40}}};
    EXPECT_EQ(list, expected);
}

TEST_F(SequencerLoadTest, PreprocessedBlocksAloneGiveOnlyTheRfStream)
{
    seq.layout = {{udtBPre}, {udtRF}};
    seq.AddImageSpaces();
    seq.DataBlockByType(udtRF, 0)->Init(8, 96, nullptr, nullptr);
    const auto list = seq.DMABlockList();
    // A stream without blocks has no entry at all, not an empty one.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(ltRF), std::vector<uint32_t>{96});
}

} // namespace
