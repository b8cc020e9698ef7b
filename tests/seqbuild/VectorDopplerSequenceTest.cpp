/*
 * Checks how SequencerVecDop lays out a Doppler pair: two PW lines, n and n + 1, steered to
 * opposite sides of one sample volume. The tests set parameters and build the B image with
 * createB(), then run calculate() and inspect the resulting focus table, shoot table and raylines.
 * The parameters matter afterwards too, since the sequencer writes adjusted values back to them.
 */
#include "BModeRig.h"

#include "ecg/EcgTestBench.h"
#include "seqbuild/Focus.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/SequencerVecDop.h"
#include "seqbuild/ShootTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A sample volume centred about 20 mm deep (1039 samples of 19.25 um).
class VectorDopplerSequenceTest : public seqbuild_test::BModeRigOf<SequencerVecDop> {
protected:
    void SetUp() override
    {
        // The base rig goes first, so the depth and size set below stand over whatever it sets.
        seqbuild_test::BModeRigOf<SequencerVecDop>::SetUp();
        setInt("M SV Start", 20000);
        setInt("M SV Size", 0);
    }

    // The Doppler line at the given beam on a line per element.
    void atLine(int line) { setInt("M Horizontal Line Pos", line); }

    bool calculate()
    {
        read();
        // Sets every update bit, where the pair's recalculation further down sets 0x100 alone.
        seq.m_updateMask = -1;
        return seq.Calculate(true);
    }

    // Looks the line up among the PW foci, so it needs a successful calculate() before it.
    double centreOf(int line) const
    {
        const int position = seq.FindFocus(line, ltPW, nullptr, 0, 0);
        return seq.m_focusTable->getFocus(static_cast<unsigned>(position))->getFocusInfo().centreElement;
    }
};

// The limit comes down to a whole degree: atan(3150 / 20000) is 8.95°, giving 8000. The other two
// cases allow about 43° and 31°, so the requested 23000 stands.
TEST_F(VectorDopplerSequenceTest, AngleLimitedByTheNearerEndOfTheArray)
{
    struct Case {
        int elements;
        int line;
        int angle;
    };
    const Case cases[] = {
        {128, 117, 8000},  // 10.5 elements (3150 um) to the end over 20 mm
        {128, 64, 23000},  // the middle leaves room
        {192, 150, 23000}, // 41.5 elements to the end of this probe's array
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        probe = linearProbe(c.elements);
        setInt("B Line Density", c.elements);
        setRect(0, 2077, 0, c.elements - 1);
        // Set anew for each case, because the first one leaves the parameter at the limited 8000.
        setInt("VEC Receive angle", 23000);
        createB();
        atLine(c.line);
        ASSERT_TRUE(calculate());
        EXPECT_NEAR(seq.SampleVolumeDepth(), 20000.0, 1.0);
        EXPECT_EQ(seq.m_receiveAngle, c.angle);
        EXPECT_EQ(Value("VEC Receive angle"), c.angle);
    }
}

TEST_F(VectorDopplerSequenceTest, PairShiftsByOppositeSteeredOffsets)
{
    createB();
    atLine(117);
    ASSERT_TRUE(calculate());
    const double c = 117.0; // line 117 of 128 lies on element 117
    // The sideways reach at the sample volume in 300 um elements: tan 8° × 20000 / 300 is about
    // 9.37, so the centres fall near 107.63 and 126.37, still within the 128 elements.
    const double shift = std::tan(8.0 * std::numbers::pi / 180.0) * seq.SampleVolumeDepth() / 300.0;
    EXPECT_NEAR(centreOf(117), c - shift, 1e-9);
    EXPECT_NEAR(centreOf(118), c + shift, 1e-9);
    EXPECT_EQ(seq.m_focusTable->getFocus(static_cast<unsigned>(seq.FindFocus(117, ltPW, nullptr, 0, 0)))
                  ->getFocusInfo()
                  .steeringAngle,
              -8000);
    const int shoots = seq.m_shootTable->getShootCount();
    // The pair takes the table's last two entries, minus line first.
    EXPECT_EQ(seq.FindShoot(117, ltPW, 0, 0, nullptr, 0), shoots - 2);
    EXPECT_EQ(seq.FindShoot(118, ltPW, 0, 0, nullptr, 0), shoots - 1);
    // Recalculating the pair replaces it and keeps the B entries.
    seq.m_updateMask = 0x100;
    ASSERT_TRUE(seq.Calculate(false));
    // Appending instead of replacing would give shoots + 2.
    EXPECT_EQ(seq.m_shootTable->getShootCount(), shoots);
}

TEST_F(VectorDopplerSequenceTest, PairOnlyIsTwoLinesWithTheHeaderOnTheFirst)
{
    createB();
    setInt("PW Live", 1);
    setInt("PW Decimation", 3);
    ASSERT_TRUE(calculate());
    // The 3 set above does not survive the calculation.
    EXPECT_EQ(Value("PW Decimation"), 1);
    ASSERT_EQ(seq.m_raylines.size(), 2u);
    EXPECT_EQ(seq.m_raylines[0].iLine, 64);
    EXPECT_EQ(seq.m_raylines[1].iLine, 65);
    EXPECT_EQ(seq.m_raylines[0].hasHeader, 1);
    EXPECT_EQ(seq.m_raylines[1].hasHeader, 0);
    EXPECT_EQ(seq.m_raylines[0].maxCounter, 15999);
    EXPECT_EQ(seq.GetMaxFrameIndex(), 15999);
    EXPECT_EQ(seq.DataBlockByType(udtPWRF, 0)->GetNumLines(), 2u);
    EXPECT_FALSE(seq.DataBlockByType(udtRF, 0)->IsActive());
}

TEST_F(VectorDopplerSequenceTest, DuplexHeadersOpenEachPairOnItsMinusLine)
{
    createB(0x2000000);
    setInt("PW PRP", 400);
    ASSERT_TRUE(calculate());
    ASSERT_EQ(seq.m_bLinesPerPW, 1);
    int headers = 0;
    for (const SeqRLPrms& r : seq.m_raylines) {
        if (r.lineType == ltPW && r.hasHeader) {
            ++headers;
            // A header on the pair's second line, 65, would fail here.
            EXPECT_EQ(r.iLine, 64);
        }
    }
    EXPECT_EQ(headers, seq.m_linesBeforeSkip);
}

TEST_F(VectorDopplerSequenceTest, InterruptedDuplexNeedsAWholePeriodInTheMLrp)
{
    createB();
    setInt("PW PRP", 100);
    setInt("M LRP", 50);
    LogCapture log;
    EXPECT_FALSE(calculate());
    int refusals = 0;
    // The message states the period as 4000 for the 100 set, 40 to one.
    for (const std::wstring& line : log.stop())
        refusals += line.find(L"PW PRP 4000 is too short for line duration") != std::wstring::npos;
    // At least one, as the refusal may be logged more than once.
    EXPECT_GE(refusals, 1);
}

} // namespace
