/*
 * Checks sequences that a caller builds line by line, from the gain entries to a run on the
 * simulated board. The order of calls is fixed: AddTGC, BeginSequence, one AddCustomLine per line,
 * then EndSequence, which works out the frame size and loads the tables. The fixture keeps one
 * shoot, one focus and one line description that tests change before adding a line. Refusals are
 * judged by the return value together with the exact text written to stderr.
 */
#include "BModeRig.h"

#include "platform/ScratchFolder.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/RaylineParameterSet.h"
#include "seqbuild/SequencerCustom.h"
#include "seqbuild/ShootTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The depth of 3850 um at 1540 m/s is 200 samples of 19.25 um at 40 MHz, the figure behind most
// sizes and durations expected below.
class CustomSequenceTest : public seqbuild_test::BModeRigOf<SequencerCustom> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<SequencerCustom>::SetUp();
        createB(0x2000000);
        shoot.focusDistance = 20000;
        shoot.centreElement = 64;
        shoot.halfApt = 16;
        shoot.txFreq = 5000000;
        shoot.pulseShape = "+-";
        focus.centreElement = 64;
        focus.focusDistance = 30000;
        focus.halfApt = 32;
        line.acquisitionDepth = 3850;
        line.soundVelocity = 1540;
    }

    // A sequence of count lines, each creating its own entries.
    void begin(int count)
    {
        // BeginSequence refuses to start without a gain entry, so this comes first. A failed
        // ASSERT leaves only this helper, and the calling test still goes on. With a count of 0
        // the sequence is open but empty.
        ASSERT_TRUE(seq.AddTGC(0.5));
        ASSERT_TRUE(seq.BeginSequence(true));
        for (int i = 0; i < count; ++i) {
            customOutputInfo out;
            ASSERT_TRUE(seq.AddCustomLine(0, focus, shoot, line, out));
        }
    }

    // These are read when AddCustomLine is called, so a test has to change them before begin to
    // affect the lines begin adds.
    Shoot::shootInfo shoot;
    Focus::focusInfo focus;
    customSequenceInfo line;
};

TEST_F(CustomSequenceTest, GainEntriesComeBeforeTheSequence)
{
    ASSERT_TRUE(seq.AddTGC(0.5));
    const GainTable& gain = *seq.m_gainTable;
    ASSERT_EQ(gain.getNumCurves(), 1);
    // Without this check a curve with no points would pass the loop below untested.
    ASSERT_FALSE(gain.getAnalogTGC(0)->GetPoints().empty());
    for (int32_t point : gain.getAnalogTGC(0)->GetPoints())
        ASSERT_EQ(point, 511);
    EXPECT_TRUE(seq.BeginSequence(true));

    // Clearing the entries takes away what BeginSequence needs, even though it succeeded a moment
    // ago.
    seq.ClearTGCs();
    CaptureStderr();
    EXPECT_FALSE(seq.BeginSequence(true));
    EXPECT_EQ(GetCapturedStderr(), "SequencerCustom::BeginSequence() No gain table entries available\n");
}

TEST_F(CustomSequenceTest, LineDurationFromDepthsOrALongerRequest)
{
    begin(0);
    // 200 samples of 3850 um plus 250 ticks.
    const struct {
        int requestedNs, expectedTicks;
        const char* message;
    } cases[] = {
        {0, 450, ""},
        {10000, 450, "Specified line duration is too short (10000 ns), reverting to acquisition depth duration\n"},
        {20000, 800, ""},
    };
    for (const auto& c : cases) {
        line.lineDuration = c.requestedNs;
        customOutputInfo out;
        CaptureStderr();
        ASSERT_TRUE(seq.AddCustomLine(0, focus, shoot, line, out));
        EXPECT_EQ(GetCapturedStderr(), c.message);
        EXPECT_EQ(out.lineDuration, c.expectedTicks);
        // The size follows the depth alone, 200 samples of two bytes, so a longer line doesn't
        // grow.
        EXPECT_EQ(out.lineSize, 400);
    }
}

TEST_F(CustomSequenceTest, LineSizeByDataType)
{
    // Types 0 and 3 take two bytes a sample and type 2 takes one, while types 1 and 4 store
    // nothing. Each shift halves the samples: type 2 with a shift of 1 keeps 100 of 200, so 100
    // bytes.
    const struct {
        int type, shift, bytes;
    } cases[] = {{0, 0, 400}, {3, 0, 400}, {2, 0, 200}, {0, 1, 200}, {2, 1, 100}, {1, 0, 0}, {4, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SequencerCustom::GetLineSize(c.type, 3850, c.shift, 1540), c.bytes) << c.type << " " << c.shift;
    // 199.5 samples round up to a whole group of four.
    EXPECT_EQ(SequencerCustom::GetLineSize(2, 3840, 0, 1540), 200);
}

TEST_F(CustomSequenceTest, ZeroCurveFocusUsesTheDefaultCurve)
{
    begin(0);
    // AddFocus writes the reception curve and the channel count into the structure it is given, so
    // each call gets its own copy.
    Focus::focusInfo plain = focus;
    Focus::focusInfo standard = focus;
    ASSERT_TRUE(seq.AddFocus(plain, 4000, true, UCurve(0, 0, 0, 70)));
    ASSERT_TRUE(seq.AddFocus(standard, 4000, true, UCurve(10, 50, 100, 50)));
    EXPECT_EQ(plain.receptionFunction->GetPoints(), standard.receptionFunction->GetPoints());
    EXPECT_EQ(plain.receptionFunction->GetPoints().size(), 40u);
    EXPECT_EQ(plain.numChannels, seq.getChannelCount());
}

TEST_F(CustomSequenceTest, CreatedEntriesAndRaylineRecord)
{
    // The optional fields are filled in before begin, because the records are made while the lines
    // are added.
    line.channelMask0 = 0xF;
    line.delayLineTempo = 5000;
    line.startDepth = 770;
    line.sync = 1;
    line.repeat = 2;
    begin(3);
    ASSERT_EQ(seq.raylines().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const SeqRLPrms& r = seq.raylines()[static_cast<size_t>(i)];
        EXPECT_EQ(r.txId, i);
        EXPECT_EQ(r.rxId, i);
        EXPECT_EQ(r.iLine, i);
        EXPECT_EQ(r.lineType, LineRF);
        EXPECT_EQ(r.countL2L, r.lineDuration);
        EXPECT_EQ(r.iFocus, 0);
        // Only the first line carries a header, as the whole sequence forms one frame.
        EXPECT_EQ(r.hasHeader, i == 0 ? 1 : 0);
        // The record holds the mask inverted: the four bits set in the request come out clear, and
        // the second word, left at its default, comes out all ones.
        EXPECT_EQ(r.channelMask[0], ~0xFu);
        EXPECT_EQ(r.channelMask[1], ~0u);
        EXPECT_EQ(r.tbdl, 112);
        // The start depth in samples: 770 um / 19.25 um is 40.
        EXPECT_EQ(r.tbsave, 40);
        EXPECT_EQ(r.samples, 100);
        EXPECT_EQ(r.maxCounter, 16000);
        EXPECT_EQ(r.tinhib, 120);
        EXPECT_EQ(r.sync, 1);
        EXPECT_EQ(r.repeatShoot, 2);
    }
    EXPECT_EQ(seq.m_shootTable->getShootCount(), 3);
    EXPECT_EQ(seq.m_focusTable->getFocusCount(), 3);
}

TEST_F(CustomSequenceTest, IndexOutsideItsTableIsRefused)
{
    // One line leaves a single entry in each table, so 0 is the only index that can be reused.
    // Each case below breaks just one of the three indexes.
    begin(1);
    const struct {
        int shootIndex, focusIndex, gainEntry;
        const char* message;
    } cases[] = {
        {1, 0, 0, "No shoot available for the line (1)\n"},
        {0, 5, 0, "No focus available for the line (5)\n"},
        {0, 0, 1, "Invalid TGC selection\n"},
        {-2, 0, 0, "No shoot available for the line (-2)\n"},
    };
    for (const auto& c : cases) {
        line.shootIndex = c.shootIndex;
        line.focusIndex = c.focusIndex;
        line.gainEntry = c.gainEntry;
        customOutputInfo out;
        CaptureStderr();
        EXPECT_FALSE(seq.AddCustomLine(0, focus, shoot, line, out));
        EXPECT_EQ(GetCapturedStderr(), c.message);
    }
    // A refused line adds no rayline, so the one from begin is still alone.
    EXPECT_EQ(seq.raylines().size(), 1u);
}

TEST_F(CustomSequenceTest, EndSequenceRefusesAnEmptySequence)
{
    ASSERT_TRUE(seq.AddTGC(0.5));
    ASSERT_TRUE(seq.BeginSequence(true));
    CaptureStderr();
    EXPECT_EQ(seq.EndSequence(4), -1);
    EXPECT_EQ(GetCapturedStderr(), "SequencerCustom::EndSequence() No raylines added\n");

    customOutputInfo out;
    // Data type 1 has no bytes to store, so the line itself is accepted and the empty frame only
    // shows when the sequence is ended.
    ASSERT_TRUE(seq.AddCustomLine(1, focus, shoot, line, out));
    EXPECT_EQ(out.lineSize, 0);
    CaptureStderr();
    EXPECT_EQ(seq.EndSequence(4), -1);
    EXPECT_EQ(GetCapturedStderr(), "SequencerCustom::EndSequence() Frame size is null\n");
}

TEST_F(CustomSequenceTest, EndSequenceLoadsOntoTheBoard)
{
    begin(4);
    // Forgets the earlier calls, so that the loads looked for below are those of EndSequence.
    driver->calls.clear();
    // Four lines of 400 bytes make the frame. The data block treats it as a single line of 1600
    // bytes.
    EXPECT_EQ(seq.EndSequence(0), 1600);
    EXPECT_EQ(seq.GetFrameSize(), 1600);
    const DataBlock* block = seq.DataBlockByType(udtRF, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->IsActive());
    EXPECT_EQ(block->GetNumLines(), 1u);
    EXPECT_EQ(block->GetLineSize(), 1600u);
    EXPECT_GT(seq.GetFrameCount(), 2);
    // The frame count is however many whole frames fit between the block's start and its actual
    // end.
    EXPECT_EQ(static_cast<long>(seq.GetFrameCount()),
              (block->GetActualEnd() - block->GetBegin()) / static_cast<long>(block->GetFrameSize()));
    EXPECT_EQ(seq.m_updateMask, 0);
    for (const char* load : {"loadShootTable", "loadFocusTables", "loadGainTable", "loadRaylineInfoTable"})
        EXPECT_TRUE(driver->called(load)) << load;
    // A frame lasts 4 lines of 450 ticks of 25 ns, or 45000 ns, which gives about 22222 frames a
    // second.
    EXPECT_DOUBLE_EQ(seq.GetFR(false), 1e9 / (4 * 450 * 25.0));

    // The table the board was given holds the four lines, a later and
    // shorter sequence only its own.
    const RaylineParameterSet& rays = *seq.m_raylineParams;
    EXPECT_EQ(rays.m_lineCount, 4);
    EXPECT_GT(rays.m_bytesPerLine, 0);
    // Beginning again drops the earlier lines, so the frame is 2 * 400 bytes and not six lines
    // long.
    begin(2);
    EXPECT_EQ(seq.EndSequence(0), 800);
    EXPECT_EQ(rays.m_lineCount, 2);

    // The transfer is set up before its first DMA address is read, and that address is what starts
    // the board.
    seq.EnableDriver(true);
    seq.SetupForTransfer(true);
    const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(seq.GetFirstDMAAddr()));
    ASSERT_TRUE(driver->run(address, false));
    EXPECT_EQ(board->runPasses(2), 2u);
    EXPECT_EQ(board->dmaFaults(), 0u);
    EXPECT_TRUE(driver->stop());
}

TEST_F(CustomSequenceTest, MotorTableOfTwoFramesPerVolume)
{
    seq.SetupMotor(true, 2, 5);
    begin(10);
    ASSERT_TRUE(seq.loadMotorControlTable());
    // Each group has six values, and there are two groups per direction. The second direction
    // repeats the first with bit 0x80 cleared in the leading value, 0xC5 becoming 0x45.
    const std::vector<int> expected = {0xC5, 4, 0, 20, 0, 80, 0xC5, 0, 4, 0, 8, 80,
                                       0x45, 4, 0, 20, 0, 80, 0x45, 0, 4, 0, 8, 80};
    EXPECT_EQ(seq.motorTable(), expected);
    seq.SetupMotor(true, 4, 5);
    ASSERT_TRUE(seq.loadMotorControlTable());
    EXPECT_EQ(seq.motorTable().size(), 48u); // two middle groups per direction
    // A volume of zero frames has no table, and the load is refused.
    seq.SetupMotor(true, 0, 5);
    EXPECT_FALSE(seq.loadMotorControlTable());
}

TEST_F(CustomSequenceTest, DelayReadBackWhileOpen)
{
    ScratchFolder scratch;
    const std::string path = (scratch.path() / "delays.txt").string();
    ASSERT_TRUE(seq.SetDelayReadBack(path.c_str()));
    begin(2);
    // Closing comes before the third line, which must leave no record, and before the file is read
    // back.
    seq.CloseDelayReadBack();
    customOutputInfo out;
    ASSERT_TRUE(seq.AddCustomLine(0, focus, shoot, line, out));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    size_t records = 0;
    for (size_t at = text.str().find("el:"); at != std::string::npos; at = text.str().find("el:", at + 1))
        ++records;
    // One record per shoot added while the file was open.
    EXPECT_EQ(records, 2u);
    // A file that can't be created, here because its folder doesn't exist, is reported by the
    // return value.
    EXPECT_FALSE(seq.SetDelayReadBack((scratch.path() / "missing" / "x.txt").string().c_str()));
}

} // namespace
