/*
 * Checks the sequencer that interleaves B, colour and Doppler lines on a simulated B-mode rig.
 * Tests set named variables, and calculate reads them into the sequencer and builds the rayline
 * table. In active triplex, mode 2, that table is a run of equal periods: a silent lead-in, one
 * Doppler line, then k lines of colour or B. The tests compare the period arithmetic, the table
 * checker's messages, the refusals, and the power and amplifier settings sent to the driver.
 */
#include "BModeRig.h"
#include "BrokenSequences.h"

#include "seqbuild/SequencerTriplex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The base SetUp and createB come first; the settings after them give a geometry whose line
// durations the tests below count on.
class TriplexSequenceTest : public seqbuild_test::BModeRigOf<SequencerTriplex> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<SequencerTriplex>::SetUp();
        createB(0x2000000);
        // B lines of 1650 ticks, a short Doppler gate, a shallow colour box.
        setRect(0, 1000, 0, 127);
        setInt("M SV Size", 5000);
        setText("Color Rect", L"[R] 0, 500, 32, 95");
        setInt("Triplex Mode", 2);
    }

    // Reads the variables again on each call, so a test can change settings and recalculate. The
    // mask of -1 has every bit set, which marks everything as changed.
    bool calculate()
    {
        read();
        seq.m_updateMask = -1;
        return seq.Calculate(true);
    }
};

TEST_F(TriplexSequenceTest, PeriodsFollowTheShorterRepetitionPeriod)
{
    struct Case {
        int pw, colour;
        int period, colourPeriods, dopplerPeriods;
    };
    // A repetition period of 200 is 8000 ticks, so one unit is 40 ticks. The shorter of the two
    // sets the period and the longer spans several: 100 and 400 give 4000 ticks, with colour
    // repeating every 4 periods.
    const Case cases[] = {
        {200, 200, 8000, 1, 1},
        {100, 400, 4000, 4, 1},
        {400, 200, 8000, 1, 2},
    };
    for (const Case& c : cases) {
        // Shows the case as one number, 100400 for 100 and 400.
        SCOPED_TRACE(c.pw * 1000 + c.colour);
        setInt("PW PRP", c.pw);
        setInt("Color PRP", c.colour);
        ASSERT_TRUE(calculate());
        EXPECT_EQ(seq.m_period, c.period);
        EXPECT_EQ(seq.m_colorPeriods, c.colourPeriods);
        EXPECT_EQ(seq.m_dopplerPeriods, c.dopplerPeriods);
        ASSERT_GE(seq.m_bLinesPerPW, 1);
        // Each period: the silent lead-in, the Doppler slot, k lines of L.
        const int k = seq.m_bLinesPerPW;
        int64_t period = 0;
        // The first k + 2 lines are one whole period, so their durations must add up to it
        // exactly.
        for (int i = 0; i < k + 2; ++i)
            period += seq.m_raylines[static_cast<size_t>(i)].lineDuration;
        EXPECT_EQ(period, c.period);
        EXPECT_TRUE(seq.raylineTableCorrect(seq.m_raylines));
        EXPECT_EQ(Value("Frames Before Skip"), seq.m_linesBeforeSkip);
        EXPECT_EQ(seq.m_raylines.size(), static_cast<size_t>(seq.m_linesBeforeSkip * c.dopplerPeriods * (k + 2)));
    }
}

TEST_F(TriplexSequenceTest, ActiveSequenceKeepsBothPeriods)
{
    ASSERT_TRUE(calculate());
    // 8000 ticks in halves: the Doppler part and two lines of 2000.
    EXPECT_EQ(seq.m_bLinesPerPW, 2);
    EXPECT_EQ(seq.m_colorLineDuration, 2000);
    // The lead-in and the Doppler line share the first half: with the shortest line taking
    // m_minLineDuration, the other gets the rest of the 4000 ticks.
    EXPECT_EQ(seq.m_pwLineValue, 4000 - seq.m_minLineDuration);
    // 33 colour lines in 17 groups of 2, 8 times; then 128 B lines in 64 periods.
    EXPECT_EQ(seq.m_linesBeforeSkip, 17 * 8 + 64);
    const std::vector<SeqRLPrms>& r = seq.m_raylines;
    // The lead-in is itself a PW line, but with 0 samples it stores nothing. The line after it
    // looks along the Doppler line and carries the header.
    EXPECT_EQ(r[0].lineType, ltPW);
    EXPECT_EQ(r[0].samples, 0);
    EXPECT_EQ(r[1].iLine, seq.GetDopplerLine());
    EXPECT_EQ(r[1].hasHeader, 1);
    EXPECT_EQ(r[2].lineType, ltColor);
    EXPECT_EQ(r[2].iLine, 16);
    EXPECT_EQ(r[2].hasHeader, 1);

    const DataBlock* pw = seq.DataBlockByType(udtPWRF, 0);
    const DataBlock* colour = seq.DataBlockByType(udtColorRF, 0);
    EXPECT_TRUE(pw->IsActive());
    EXPECT_TRUE(colour->IsActive());
    // Each of the 200 periods holds one Doppler line with a header, so each is a Doppler frame.
    EXPECT_EQ(pw->GetFramesPerSequence(), static_cast<unsigned>(seq.m_linesBeforeSkip));
    // The three shares of active triplex add up to 1.
    EXPECT_DOUBLE_EQ(seq.DataBlockByType(udtRF, 0)->GetMainPercentage(), 0.4);
    EXPECT_DOUBLE_EQ(pw->GetMainPercentage(), 0.1);
    EXPECT_DOUBLE_EQ(colour->GetMainPercentage(), 0.5);
}

TEST_F(TriplexSequenceTest, CheckNamesEachFault)
{
    ASSERT_TRUE(calculate());
    // The unbroken table from which the broken ones are made. Index 1 is the Doppler line, 2 the
    // first colour line, and adding period moves to the same place one period later.
    const std::vector<SeqRLPrms> good = seq.m_raylines;
    const size_t k = static_cast<size_t>(seq.m_bLinesPerPW);
    const size_t period = k + 2;
    size_t lastOf16 = 0;
    for (size_t i = 0; i < good.size(); ++i)
        if (good[i].lineType == ltColor && good[i].iLine == 16)
            lastOf16 = i;
    const std::vector<seqbuild_test::BrokenSequence> cases = {
        {"colour samples", [](auto& r) { r[2].samples += 2; }, L"Incorrect Color samples"},
        // The second firing of the first group in another order.
        {"colour period", [&](auto& r) { std::swap(r[period + 2].iLine, r[period + 3].iLine); },
         L"Incorrect Color PRP: expected 8000, sequenced 6000 at line 17"},
        {"header", [](auto& r) { r[1].hasHeader = 0; }, L"PW line missing header at 1"},
        {"Doppler samples", [](auto& r) { r[1].samples += 2; }, L"Incorrect PW samples"},
        {"Doppler period", [&](auto& r) { r[r.size() - period - 1].lineDuration += 8; },
         L"Incorrect PW PRP: expected 8000, sequenced 8008"},
        {"type", [](auto& r) { r[3].lineType = ltM; }, L"Erroneous line type sequenced: M Pre"},
        {"ensemble", [&](auto& r) { r[lastOf16].samples = 0; },
         L"Incorrect color ensemble: expected 8, sequenced 7 for line 16"},
    };
    seqbuild_test::expectEachFaultNamed(good, cases, [this](const auto& r) { return seq.raylineTableCorrect(r); });
}

TEST_F(TriplexSequenceTest, NoRoomForBIsRefused)
{
    // A period of 50 is 2000 ticks. One B line takes 1650 of them, and the rest is too short for
    // the Doppler part.
    setInt("PW PRP", 50);
    setInt("Color PRP", 50);
    LogCapture log;
    EXPECT_FALSE(calculate());
    const auto lines = log.stop();
    EXPECT_EQ(countLines(lines, L"PRP 2000 is too short for line duration B 1650 D "), 1);
    EXPECT_EQ(countLines(lines, L"Could not sequence active triplex with no room for B (or TEE probe)"), 1);
    // After a refusal the counts hold these fixed values, not those of an earlier calculation.
    EXPECT_EQ(seq.m_bLinesPerPW, 0);
    EXPECT_EQ(seq.m_linesBeforeSkip, 1);
}

TEST_F(TriplexSequenceTest, TransoesophagealProbeRefusesActiveTriplexOnly)
{
    // This flag is what marks the probe as transoesophageal for the sequencer.
    probe.m_tempAngleSensor = true;
    LogCapture log;
    EXPECT_FALSE(calculate());
    EXPECT_EQ(countLines(log.stop(), L"Could not sequence active triplex with no room for B (or TEE probe)"), 1);

    // The same probe is accepted in mode 1, where the Doppler block alone is active instead of all
    // three.
    setInt("Triplex Mode", 1);
    ASSERT_TRUE(calculate());
    EXPECT_EQ(seq.m_framesSkipped, 5);
    EXPECT_EQ(Value("Frames Skipped"), 5);
    EXPECT_EQ(Value("Frames Before Skip"), 1000 / 200);
    EXPECT_TRUE(seq.DataBlockByType(udtPWRF, 0)->IsActive());
    EXPECT_FALSE(seq.DataBlockByType(udtRF, 0)->IsActive());
    EXPECT_FALSE(seq.DataBlockByType(udtColorRF, 0)->IsActive());
}

TEST_F(TriplexSequenceTest, PowerByModeAndPeriod)
{
    // The five voltages all differ, so each number in the recorded call can be traced to its
    // variable.
    setInt("PW Max Voltage 1", 1);
    setInt("PW Max Voltage 2", 2);
    setInt("PW Max Voltage 3", 3);
    setInt("Max + Voltage", 4);
    setInt("Max - Voltage", 6);
    struct Case {
        int mode, prp;
        bool fourth;
        const char* call;
    };
    // In mode 2 the second number follows the Doppler period: 100, 150 and 200 pick voltages 1, 2
    // and 3. With driver version 4 that voltage also replaces the first number, giving 3 3. Mode 0
    // sends 4 and 6 on either driver.
    const Case cases[] = {
        {2, 100, false, "setPower 4 1 0 0 0"}, {2, 150, false, "setPower 4 2 0 0 0"},
        {2, 200, false, "setPower 4 3 0 0 0"}, {0, 150, false, "setPower 4 6 0 0 0"},
        {2, 200, true, "setPower 3 3 0 0 0"},  {0, 200, true, "setPower 4 6 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        setInt("Triplex Mode", c.mode);
        setInt("PW PRP", c.prp);
        read();
        if (c.fourth)
            driver->driverVersion = 4;
        EXPECT_TRUE(seq.LoadPower());
        EXPECT_EQ(driver->calls.back(), c.call);
        // Drops the version override, so the next case starts without it.
        driver->driverVersion.reset();
    }
    // Two separate failures: here the driver is open but rejects the call, while after stopDriver
    // there is none and a message is logged.
    driver->failing.insert("setPower");
    EXPECT_FALSE(seq.LoadPower());
    stopDriver();
    LogCapture log;
    EXPECT_FALSE(seq.LoadPower());
    EXPECT_EQ(countLines(log.stop(), L"Could not load power, driver is not open"), 1);
}

TEST_F(TriplexSequenceTest, TriplexFrontEndSettingsWin)
{
    setInt("B VCA Amplification", 7);
    setInt("VCA Amp Triplex", 9);
    setInt("VCA Active Termination Triplex", 2);
    read();
    EXPECT_EQ(seq.m_vcaAmplification, 9);
    EXPECT_EQ(seq.m_activeTermination, 2);
    ASSERT_TRUE(seq.LoadVCA());
    // Position 0 makes this a test for how the call begins. The space after 9 keeps a value such
    // as 90 from matching; the remaining arguments are left open.
    EXPECT_EQ(driver->calls.back().rfind("loadVCA 9 ", 0), 0u) << driver->calls.back();
}

} // namespace
