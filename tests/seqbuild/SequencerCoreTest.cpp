/*
 * Checks the parts of the sequencer that work without a complete load: building its tables,
 * reading variables, the geometry of lines and apertures, pulse shapes, the focus cache name and
 * simple driver queries. Most tests set members of the rig's sequencer directly and call one
 * method. The update mask links the variables to loading: reading a changed variable sets bits
 * there that a later load acts on. Several answers depend on the current driver, so tests restart
 * or stop it between calls.
 */
#include "SequencerRig.h"

#include "ecg/EcgTestBench.h"
#include "platform/ScratchFolder.h"
#include "seqbuild/DizeMuxTable.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/RaylineParameterSet.h"
#include "seqbuild/ShootTable.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using SequencerCoreTest = seqbuild_test::SequencerRig;

TEST_F(SequencerCoreTest, CreateNeedsACineMemoryAndThenBuildsEveryTable)
{
    seq.layout = {{udtRF}, {udtColorRF}};
    // Without a cine memory nothing may be half built: tables, probe and data blocks all stay
    // unset, although a layout and a probe were given.
    EXPECT_FALSE(seq.Create(nullptr, nullptr, &probe));
    EXPECT_EQ(seq.m_gainTable, nullptr);
    EXPECT_EQ(seq.m_raylineParams, nullptr);
    EXPECT_EQ(seq.m_focusTable, nullptr);
    EXPECT_EQ(seq.m_shootTable, nullptr);
    EXPECT_EQ(seq.m_dizeMuxTable, nullptr);
    EXPECT_EQ(seq.m_probe, nullptr);
    EXPECT_TRUE(seq.GetDatablocks().empty());

    create();
    EXPECT_EQ(seq.m_probe, &probe);
    EXPECT_EQ(seq.m_dmaController, cine.getDmaController());
    EXPECT_NE(seq.m_dmaController, nullptr);
    ASSERT_NE(seq.m_shootTable, nullptr);
    // The shoot table is built for the revision the receive firmware reports.
    EXPECT_EQ(seq.m_shootTable->getRevision(), driver->getRxFirmwareId());
    EXPECT_NE(seq.m_focusTable, nullptr);
    EXPECT_NE(seq.m_dizeMuxTable, nullptr);
    EXPECT_NE(seq.m_gainTable, nullptr);
    EXPECT_NE(seq.m_raylineParams, nullptr);
    EXPECT_EQ(seq.GetDatablocks().size(), 2u);

    // Another probe without rebuilding keeps the tables.
    const ShootTable* shoots = seq.m_shootTable.get();
    const KvzProbe other = linearProbe(64);
    // The sequencer keeps the address and not a copy, so a probe must live for as long as the
    // sequencer uses it.
    seq.AssignOtherProbe(&other);
    EXPECT_EQ(seq.m_probe, &other);
    EXPECT_EQ(seq.m_shootTable.get(), shoots);
}

TEST_F(SequencerCoreTest, MissingVariablesTakeTheirDefaultsWithoutMarks)
{
    // Bindings that hold none of the sequencer's variables.
    settings.store("sequencer.xml");
    CSequencerVariables bare;
    ASSERT_TRUE(bare.Load(SEQ_IMAGING, store.Sources()));
    seq.SetVariables(&bare);

    // 99 is none of the defaults, so a member that GetVariables() skipped would show up below.
    for (int* member : {&seq.m_power, &seq.m_filterStatus, &seq.m_acousticTestCenter, &seq.m_acousticTestWidth,
                        &seq.m_cwTx, &seq.m_afeStatus[0], &seq.m_afeStatus[7], &seq.m_maxPlusVoltage,
                        &seq.m_bRfDecimation, &seq.m_probeConnector, &seq.m_hpfDigitalValue,
                        &seq.m_biplaneToggleViews, &seq.m_inputSync})
        *member = 99;
    // Falling back to a default must neither add nor clear marks, so the mask starts with an
    // arbitrary pattern.
    seq.m_updateMask = 0x1234;
    EXPECT_TRUE(seq.GetVariables(false));
    EXPECT_EQ(seq.m_updateMask, 0x1234);
    EXPECT_EQ(seq.m_power, 15);
    EXPECT_EQ(seq.m_filterStatus, 1);
    EXPECT_EQ(seq.m_acousticTestCenter, -1);
    EXPECT_EQ(seq.m_acousticTestWidth, 1);
    EXPECT_EQ(seq.m_cwTx, 1);
    EXPECT_EQ(seq.m_afeStatus[0], 1);
    EXPECT_EQ(seq.m_afeStatus[7], 1);
    for (int member : {seq.m_maxPlusVoltage, seq.m_bRfDecimation, seq.m_probeConnector, seq.m_hpfDigitalValue,
                       seq.m_biplaneToggleViews, seq.m_inputSync})
        EXPECT_EQ(member, 0);
}

TEST_F(SequencerCoreTest, OnlyAChangedVariableMarksItsBits)
{
    EXPECT_TRUE(seq.GetVariables(false));
    EXPECT_EQ(seq.m_bRfDecimation, Value("depth"));
    // 0x202 is 0x200, which makes a load send the amplifier settings, plus 0x2, which sends the
    // sync signals and the rayline table.
    EXPECT_EQ(seq.m_updateMask, 0x202);

    seq.m_updateMask = 0;
    EXPECT_TRUE(seq.GetVariables(false));
    EXPECT_EQ(seq.m_updateMask, 0);

    // The variable itself has not changed. The mark comes from comparing it with the member, so a
    // member that was overwritten is noticed and corrected.
    seq.m_bRfDecimation = 3;
    EXPECT_TRUE(seq.GetVariables(false));
    EXPECT_EQ(seq.m_updateMask, 0x202);
}

TEST_F(SequencerCoreTest, VariablesToAssignWriteOnlyTheProbeIds)
{
    // The list starts with an unrelated entry to show that it is replaced and not appended to.
    std::vector<varAssignments> list{{"stale", VARTYPE_FLOAT, ACCESS_WRITE}};
    seq.GetVariablesToAssign(list);
    ASSERT_EQ(list.size(), 34u);
    EXPECT_STREQ(list.front().name, "Probe Connector");
    EXPECT_STREQ(list.back().name, "Biplane Toggle Views");
    for (const auto& a : list) {
        // "Probe ID " is 9 characters long, so name[9] is the first one after it. Names that go on
        // with R are read like the rest. The index is valid because the prefix has matched by
        // then, and at worst it meets the terminating zero.
        const bool written = std::strncmp(a.name, "Probe ID ", 9) == 0 && a.name[9] != 'R';
        EXPECT_EQ(a.access, written ? ACCESS_WRITE : ACCESS_READ) << a.name;
        EXPECT_EQ(a.type, VARTYPE_INTEGER) << a.name;
    }
}

// A line is fired where the scan conversion draws it: line l of n on the
// element l × (elements − 1) / (n − 1), the first on the first element and
// the last on the last.
TEST_F(SequencerCoreTest, ComputeElementAveragesTheBeamCentres)
{
    EXPECT_EQ(seq.ComputeElement(10, 128, 2), 0.0); // no probe yet
    const KvzProbe phased = makeProbe(2, 64, 200, 0, 1.5);
    seq.AssignOtherProbe(&phased);
    // With this probe the line number plays no part: every line is centred on (64 − 1) / 2 = 31.5.
    EXPECT_EQ(seq.ComputeElement(0, 64, 1), 31.5);
    EXPECT_EQ(seq.ComputeElement(40, 64, 3), 31.5);
    seq.AssignOtherProbe(&probe);
    EXPECT_EQ(seq.ComputeElement(10, 128, 2), 10.5);
    EXPECT_EQ(seq.ComputeElement(0, 128, 1), 0.0);
    EXPECT_EQ(seq.ComputeElement(127, 128, 1), 127.0);
    EXPECT_EQ(seq.ComputeElement(0, 64, 1), 0.0);
    EXPECT_EQ(seq.ComputeElement(63, 64, 1), 127.0);
    // 1 × 127 / 254 falls halfway between the first two elements.
    EXPECT_DOUBLE_EQ(seq.ComputeElement(1, 255, 1), 0.5);
    // A single line would make n − 1 zero, so it gets the middle of the probe, 127 / 2.
    EXPECT_EQ(seq.ComputeElement(0, 1, 1), 63.5);
}

TEST_F(SequencerCoreTest, ApertureIsLimitedByTheReceptionFunction)
{
    // Entry 0 limits the ordinary lines and entry 2 the colour lines. The values differ, so
    // picking the wrong entry changes the result.
    seq.m_receptionFunctions[0] = DynamicReceptionFunction(std::vector<int32_t>{10, 20, 30});
    seq.m_receptionFunctions[2] = DynamicReceptionFunction(std::vector<int32_t>{5, 6, 7});
    const struct {
        bool colour;
        int depth;
        unsigned requested;
        bool fixed;
        unsigned expected;
    } cases[] = {
        {false, 150, 15, false, 15},   // below the limit at index 1
        {false, 150, 25, false, 20},   // above it
        {false, 150, 0, false, 20},    // no request: the limit
        {false, 99999, 0, false, 30},  // past the table: its last value
        {true, 0, 9, false, 5},        // colour lines use the third function
        {true, 250, 99, true, 99},     // fixed: as requested
    };
    for (const auto& c : cases)
        EXPECT_EQ(seq.GetAperture(c.colour, c.depth, c.requested, c.fixed), c.expected)
            << c.colour << " " << c.depth << " " << c.requested;
}

TEST_F(SequencerCoreTest, PulseShapeFollowsTheCardGeneration)
{
    const struct {
        int pciVersion;
        LineType type;
        const char* shape;
    } cases[] = {
        {2, LinePW, "-0"},  {3, LinePW, "-0"},    {4, LinePW, "-+"},    {3, LineColor, "+-"},
        {4, LineColor, "-+"}, {4, LineRF, "+-"}, {2, LineMPre, "+-"}, {4, LineBlank, "00"},
    };
    for (const auto& c : cases) {
        // Each row gets a new driver while the sequencer stays the same, so the shape has to
        // follow the driver running at the time of the call.
        startDriver(c.pciVersion, 3);
        EXPECT_EQ(seq.GetPulseShape(c.type), c.shape) << c.pciVersion << " " << c.type;
    }
}

TEST_F(SequencerCoreTest, CineIsSharedEvenlyBetweenBlocks)
{
    seq.layout = {{udtRF}, {udtRF}, {udtColorRF}};
    create();
    seq.SetCinePercentages();
    for (const auto& [type, blocks] : seq.GetDatablocks())
        for (const auto& block : blocks)
            EXPECT_DOUBLE_EQ(block->GetMainPercentage(), 1.0 / 3.0);
}

TEST_F(SequencerCoreTest, FocusCacheFileLiesInTheLutsFolderPerChannelCount)
{
    ScratchFolder luts;
    kvzPath::setPath(kvzPath::Luts, luts.path().wstring() + L"/");
    EXPECT_EQ(seq.GetFocusTableFileName(), luts.path().wstring() + L"/focus_B_64.dat");
    startDriver(3, 3, 32);
    EXPECT_EQ(seq.GetFocusTableFileName(), luts.path().wstring() + L"/focus_B_32.dat");
    // The path is set through a static call and would outlast the test, so the scratch folder is
    // taken out of it again.
    kvzPath::setPath(kvzPath::Luts, L"");
}

TEST_F(SequencerCoreTest, BreastScannerTableGoesOutOnlyForItsProbes)
{
    create();
    // A probe without the flag needs no such table, so this counts as success and not as a failed
    // load.
    EXPECT_TRUE(seq.loadDizeMuxTable(true));
    EXPECT_FALSE(driver->called("loadMuxTable"));

    // The sequencer points at this same probe object, so the change takes effect without assigning
    // it again.
    probe.m_dize = true;
    {
        LogCapture log;
        EXPECT_FALSE(seq.loadDizeMuxTable(true)); // not built: no rows to send
        EXPECT_EQ(countLines(log.stop(), L"loadDizeMuxTables failed with a 384 table size"), 1);
    }
    EXPECT_FALSE(driver->called("loadMuxTable"));
    seq.m_dizeMuxTable->buildDataTableToLoad(384, 1, 1);
    EXPECT_TRUE(seq.loadDizeMuxTable(true));
    EXPECT_EQ(driver->calls.back(), "loadMuxTable 384 1");

    // A refusal by the driver gives the same message as a table that was never built.
    driver->failing.insert("loadMuxTable");
    LogCapture log;
    EXPECT_FALSE(seq.loadDizeMuxTable(true));
    EXPECT_EQ(countLines(log.stop(), L"loadDizeMuxTables failed with a 384 table size"), 1);
}

TEST_F(SequencerCoreTest, DriverQueriesGoToTheCurrentDriverAndAnswerZeroWithoutOne)
{
    EXPECT_EQ(seq.getChannelCount(), 64);
    EXPECT_TRUE(seq.isMlaSupported());
    EXPECT_EQ(seq.GetMinLineDuration(), driver->getMinLineDuration());
    seq.Init3DMotorParams();
    EXPECT_EQ(driver->calls, std::vector<std::string>{"setMotorSweep 0 0 0"});
    // From here on there is no driver, and each query has to cope with that.
    stopDriver();
    EXPECT_EQ(seq.getChannelCount(), 0);
    EXPECT_FALSE(seq.isMlaSupported());
    EXPECT_EQ(seq.GetMinLineDuration(), 0);
    EXPECT_EQ(seq.GetPulseShape(LinePW), "-0");
    create();
    // Creation still succeeds without a driver, with revision 0 in place of the firmware's.
    EXPECT_EQ(seq.m_shootTable->getRevision(), 0);
    seq.Init3DMotorParams();
    // The duration counts steps of 25 ns: 1000 steps are 25 µs, which is 40000 lines a second. A
    // duration of 0 answers 0 and avoids a division by zero.
    EXPECT_EQ(Sequencer::lineDurationToPRFinHz(1000), 40000);
    EXPECT_EQ(Sequencer::lineDurationToPRFinHz(0), 0);
    EXPECT_EQ(Sequencer::PRFinHzToPRPinMicroSec(40000), 25);
}

} // namespace
