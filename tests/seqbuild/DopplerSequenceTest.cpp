#include "BModeRig.h"

#include "ecg/EcgTestBench.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/SequencerPW.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DopplerSequenceTest : public seqbuild_test::BModeRigOf<SequencerPW> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<SequencerPW>::SetUp();
        // Room for a Doppler frame of 128 lines of a few thousand bytes.
        createB(0x2000000);
    }

    // B lines of the given ticks at 40 MHz sampling (650 of them overhead).
    void bLine(int ticks) { setRect(0, ticks - 650, 0, 127); }

    // Every table built, then the Doppler line made to last the given
    // unpadded ticks and the sequence built again.
    bool sequence(int dopplerTicks)
    {
        read();
        seq.m_pwDecimation = 0;
        seq.m_updateMask = -1;
        seq.Calculate(true);
        seq.m_pwSamples += dopplerTicks - seq.CalcOriginalPWDuration();
        EXPECT_EQ(seq.CalcOriginalPWDuration(), dopplerTicks);
        seq.m_updateMask = 0x2;
        return seq.Calculate(true);
    }

    std::vector<std::pair<LineType, int>> plan(size_t count) const
    {
        std::vector<std::pair<LineType, int>> result;
        for (size_t i = 0; i < count && i < seq.m_raylines.size(); ++i)
            result.emplace_back(seq.m_raylines[i].lineType, seq.m_raylines[i].lineDuration);
        return result;
    }
};

TEST_F(DopplerSequenceTest, DuplexHoldsOneBLinePerRepetitionPeriod)
{
    bLine(3000);
    ASSERT_TRUE(sequence(2000));
    EXPECT_EQ(seq.m_bLinesPerPW, 1);
    EXPECT_EQ(seq.m_blankFill, 3000);
    EXPECT_EQ(seq.m_framesSkipped, 0);
    EXPECT_EQ(Value("Frames Before Skip"), 128);
    EXPECT_EQ(Value("Frames Skipped"), 0);
    ASSERT_EQ(seq.m_raylines.size(), 256u);
    EXPECT_EQ(plan(4), (std::vector<std::pair<LineType, int>>{{ltPW, 5000}, {ltRF, 3000}, {ltPW, 5000}, {ltRF, 3000}}));
    EXPECT_EQ(seq.m_raylines[3].iLine, 1);
    EXPECT_EQ(seq.m_raylines[0].iLine, 64);
    EXPECT_EQ(seq.m_raylines[0].hasHeader, 1);
    EXPECT_EQ(seq.m_raylines[0].samples, seq.m_pwSamples / 2);
    EXPECT_EQ(seq.GetMaxFrameIndex(), 16000);
    EXPECT_TRUE(seq.DataBlockByType(udtPWRF, 0)->IsActive());
    EXPECT_EQ(seq.DataBlockByType(udtPWRF, 0)->GetFramesPerSequence(), 128u);
}

TEST_F(DopplerSequenceTest, InterruptedDuplexFillsTheGapWithBLines)
{
    setInt("PW PRP", 100);
    setInt("M LRP", 1000);
    bLine(4500);
    ASSERT_TRUE(sequence(2000));
    EXPECT_EQ(seq.m_framesSkipped, 10);
    EXPECT_EQ(seq.m_bLinesPerPW, 8);
    EXPECT_EQ(seq.m_duplexBLineDuration, 4877);
    EXPECT_EQ(seq.m_blankFill, 984);
    EXPECT_EQ(Value("Frames Skipped"), 10);
    // The displays bridge a gap after each group's ten Doppler frames; the
    // data block holds all sixteen groups' frames.
    EXPECT_EQ(Value("Frames Before Skip"), 10);
    EXPECT_EQ(seq.DataBlockByType(udtPWRF, 0)->GetFramesPerSequence(), 10u * 16);
    EXPECT_EQ(seq.GetMaxFrameIndex(), 15999);
    // A group: the silent fill, ten Doppler lines, eight B lines; 16 groups.
    ASSERT_EQ(seq.m_raylines.size(), 16u * 19);
    EXPECT_EQ(seq.m_raylines[0].lineType, ltPW);
    EXPECT_EQ(seq.m_raylines[0].lineDuration, 984);
    EXPECT_EQ(seq.m_raylines[0].samples, 0);
    EXPECT_EQ(seq.m_raylines[0].hasHeader, 0);
    for (size_t i = 1; i <= 10; ++i)
        EXPECT_EQ(seq.m_raylines[i].lineDuration, 4000) << i;
    EXPECT_EQ(seq.m_raylines[11].lineType, ltRF);
    EXPECT_EQ(seq.m_raylines[11].lineDuration, 4877);
}

TEST_F(DopplerSequenceTest, PeriodsNoPlanCanBeBuiltOnAreRefused)
{
    struct Case {
        int live;
        int prp;
        int lrp;
        const wchar_t* error;
    };
    const Case cases[] = {
        {2, 100, 50, L"PW PRP 4000 is too short for line duration 4500"}, // M LRP below the
                                                                          // PRP
        {2, 0, 1000, L"PW PRP 0 is too short for line duration 2000"},
    };
    bLine(4500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prp);
        setInt("PW Live", c.live);
        setInt("PW PRP", c.prp);
        setInt("M LRP", c.lrp);
        LogCapture log;
        EXPECT_FALSE(sequence(2000));
        EXPECT_GE(countLines(log.stop(), c.error), 1);
        EXPECT_TRUE(seq.m_raylines.empty());
    }
}

// A period shorter than the Doppler line would fire the next pulse before
// the gate's echoes are in: it is refused, alone and in duplex, and the
// sequence built before stays as it was.
TEST_F(DopplerSequenceTest, PeriodShorterThanTheDopplerLineIsRefused)
{
    struct Case {
        int live;
        const wchar_t* error;
    };
    const Case cases[] = {
        {1, L"PW PRP 1600 is too short for line duration 2000"},
        {2, L"PW PRP 1600 is too short for line duration 2250"},
    };
    bLine(4500);
    setInt("PW PRP", 40);
    setInt("M LRP", 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live);
        setInt("PW Live", c.live);
        read();
        seq.m_pwDecimation = 0;
        seq.m_updateMask = -1;
        ASSERT_TRUE(seq.Calculate(true));
        const auto before = plan(seq.m_raylines.size());
        seq.m_pwSamples += 2000 - seq.CalcOriginalPWDuration();
        seq.m_updateMask = 0x2;
        LogCapture log;
        EXPECT_FALSE(seq.Calculate(true));
        EXPECT_EQ(countLines(log.stop(), c.error), 1);
        EXPECT_EQ(plan(seq.m_raylines.size()), before);
    }
}

TEST_F(DopplerSequenceTest, PulseCountFollowsTheRepetitionFrequency)
{
    struct Case {
        int prp;
        int svSize;
        size_t pulses;
    };
    // 12500 Hz allows five; a sample volume of a few cycles still gets four.
    const Case cases[] = {{80, 20000, 5}, {80, 600, 4}, {200, 20000, 15}};
    for (const Case& c : cases) {
        setInt("PW PRP", c.prp);
        setInt("M SV Size", c.svSize);
        read();
        seq.CalcExcitations();
        EXPECT_EQ(seq.m_pulseShapes[0],
                  [&] {
                      std::string s;
                      for (size_t i = 0; i < c.pulses; ++i)
                          s += "-0";
                      return s;
                  }())
            << c.prp << " " << c.svSize;
    }
}

TEST_F(DopplerSequenceTest, LiveModeZeroSequencesTheBImageAlone)
{
    setInt("PW Live", 0);
    ASSERT_TRUE(sequence(2000));
    EXPECT_EQ(seq.m_raylines.size(), 128u);
    for (const SeqRLPrms& r : seq.m_raylines)
        EXPECT_EQ(r.lineType, ltRF);
    EXPECT_FALSE(seq.DataBlockByType(udtPWRF, 0)->IsActive());
    EXPECT_TRUE(seq.DataBlockByType(udtRF, 0)->IsActive());
}

TEST_F(DopplerSequenceTest, DopplerOnlyFiresOneLinePerPeriod)
{
    setInt("PW Live", 1);
    ASSERT_TRUE(sequence(2000));
    ASSERT_EQ(seq.m_raylines.size(), 1u);
    EXPECT_EQ(seq.m_raylines[0].lineType, ltPW);
    EXPECT_EQ(seq.m_raylines[0].lineDuration, 8000);
    EXPECT_FALSE(seq.DataBlockByType(udtRF, 0)->IsActive());
}

TEST_F(DopplerSequenceTest, DopplerOnlyOnATransoesophagealProbeSkipsFrames)
{
    probe.m_tempAngleSensor = true;
    setInt("PW Live", 1);
    setInt("M LRP", 1000);
    ASSERT_TRUE(sequence(2000));
    // M LRP / PW PRP Doppler lines, then the five sensor lines past the image.
    EXPECT_EQ(seq.m_framesSkipped, 5);
    EXPECT_EQ(Value("Frames Skipped"), 5);
    EXPECT_EQ(Value("Frames Before Skip"), 5);
    ASSERT_EQ(seq.m_raylines.size(), 10u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(seq.m_raylines[i].iLine, 64) << i;
        EXPECT_EQ(seq.m_raylines[i].teeMode, 0) << i;
        EXPECT_EQ(seq.m_raylines[i].samples, seq.m_pwSamples / 2) << i;
    }
    for (size_t i = 5; i < 10; ++i) {
        EXPECT_EQ(seq.m_raylines[i].teeMode, static_cast<int>(i) - 4) << i;
        EXPECT_EQ(seq.m_raylines[i].samples, 0) << i;
        EXPECT_EQ(seq.m_raylines[i].hasHeader, 0) << i;
    }
    EXPECT_EQ(seq.DataBlockByType(udtPWRF, 0)->GetFramesPerSequence(), 5u);
}

TEST_F(DopplerSequenceTest, ActiveDuplexTakesItsOwnBGainOffset)
{
    setInt("B General gain offset (optional, per mode)", 3);
    setInt("B Gain Offset in Active Duplex", 7);
    setInt("PW Live", 0);
    read();
    EXPECT_EQ(seq.m_generalGainOffset, 3);
    setInt("PW Live", 2);
    EXPECT_NE(read() & 0x10, 0);
    EXPECT_EQ(seq.m_generalGainOffset, 7);
}

TEST_F(DopplerSequenceTest, LineBeyondTheImageIsSilent)
{
    read();
    seq.m_pwLineValue = 4000;
    std::vector<SeqRLPrms> records;
    seq.AddPWLine(records, 128);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].iLine, 127);
    EXPECT_EQ(records[0].samples, 0);
    EXPECT_EQ(records[0].hasHeader, 0);
}

TEST_F(DopplerSequenceTest, TimingCheckNamesWhatIsWrong)
{
    bLine(3000);
    ASSERT_TRUE(sequence(2000));
    const std::vector<SeqRLPrms> good = seq.m_raylines;
    EXPECT_TRUE(seq.raylineTableCorrectDuplex(good));
    EXPECT_TRUE(seq.raylineTableCorrectDuplex({}));
    // The first two Doppler lines: the one at time 0 sets no spacing.
    std::vector<SeqRLPrms> firstTwo = {good[0], good[0]};
    firstTwo[0].lineDuration = 123;
    EXPECT_TRUE(seq.raylineTableCorrectDuplex(firstTwo));

    struct Case {
        const char* what;
        void (*breakIt)(std::vector<SeqRLPrms>&);
        std::wstring error;
    };
    const Case cases[] = {
        {"header", [](std::vector<SeqRLPrms>& r) { r[2].hasHeader = 0; }, L"PW line missing header at 2"},
        {"samples", [](std::vector<SeqRLPrms>& r) { r[2].samples += 2; }, L"Incorrect PW samples"},
        {"period", [](std::vector<SeqRLPrms>& r) { r[3].lineDuration += 8; },
         L"Incorrect PW PRP: expected 8000, sequenced 8008"},
        {"type", [](std::vector<SeqRLPrms>& r) { r[1].lineType = ltColor; }, L"Erroneous line type sequenced: Color"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SeqRLPrms> broken = good;
        c.breakIt(broken);
        LogCapture log;
        EXPECT_FALSE(seq.raylineTableCorrectDuplex(broken));
        int found = 0;
        for (const std::wstring& line : log.stop())
            found += line.find(c.error) != std::wstring::npos;
        EXPECT_EQ(found, 1);
    }
}

TEST_F(DopplerSequenceTest, GainEntriesFollowTheLineAndTheNext)
{
    bLine(3000);
    ASSERT_TRUE(sequence(2000));
    EXPECT_EQ(seq.m_gainTable->getNumCurves(), 14);
    struct Case {
        LineType type;
        LineType next;
        int entry;
    };
    const Case cases[] = {{ltPW, ltRF, 13},    {ltPW, ltPW, 11},    {ltPW, ltBlank, 11},
                          {ltRF, ltPW, 12},    {ltRF, ltRF, 0},     {ltRF, ltBlank, 0},
                          {ltRF, ltColor, 11}, {ltBlank, ltPW, 12}, {ltBlank, ltRF, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(seq.GetTGCLine(5, c.type, c.next, 0), c.entry) << c.type << " " << c.next;
    // The rayline table asks per record: a Doppler line before a B line.
    EXPECT_EQ(seq.m_raylines[0].tgcId, -1);
    // Each entry ends on the first gain of the line that follows it.
    const auto first = [&](int e) { return seq.m_gainTable->getAnalogTGC(e)->GetPoints().front(); };
    const auto last = [&](int e) { return seq.m_gainTable->getAnalogTGC(e)->GetPoints().back(); };
    ASSERT_NE(first(10), first(11));
    EXPECT_EQ(last(10), first(10));
    EXPECT_EQ(last(11), first(11));
    EXPECT_EQ(last(13), first(10));
}

// The Doppler gain curves span the depth B's gain curve spans: a gate is
// given the same gain at the same depth in a shallow picture as in a deep
// one. A picture deeper than that curve stretches them over itself.
TEST_F(DopplerSequenceTest, DopplerGainAtADepthDoesNotFollowThePicture)
{
    bLine(3000);
    ASSERT_TRUE(sequence(2000));
    seq.m_gainCurveDepth = 120000;
    const double sample = sysutil::GetSampleSize(seq.m_samplingFreq, seq.m_soundVelocity);
    const auto gainAt = [&](int entry, double depthUm) {
        seq.m_imageRect.top = 0;
        seq.m_imageRect.bottom = static_cast<int>(depthUm / sample);
        seq.CalcTGCTable();
        return seq.m_gainTable->getAnalogTGC(entry)->GetPoints();
    };
    seq.m_pwAnalogTGC = UCurve(10, 50, 90, 50);
    const std::vector<int32_t> shallow = gainAt(11, 40000), deep = gainAt(11, 120000), deeper = gainAt(11, 160000);
    ASSERT_EQ(shallow.size(), deep.size());
    ASSERT_GT(shallow.size(), 100u);
    // The last point meets the next line's gain; the rest is the curve.
    for (size_t i = 0; i + 1 < shallow.size(); ++i)
        ASSERT_EQ(shallow[i], deep[i]) << i;
    EXPECT_LT(shallow[shallow.size() / 4], shallow[shallow.size() * 3 / 4]);
    EXPECT_GT(deeper.size(), deep.size() * 5 / 4);
}

TEST_F(DopplerSequenceTest, PowerFollowsThePeriodAndTheBoardLimits)
{
    setInt("PW Max Voltage 1", 1);
    setInt("PW Max Voltage 2", 2);
    setInt("PW Max Voltage 3", 3);
    struct Case {
        int prp;
        int moduleVersion;
        std::string call;
    };
    // Power 15 by default: the settings themselves are the indexes.
    const Case cases[] = {
        {100, 3, "setPower 4 1 0 0 0"},
        {150, 3, "setPower 4 2 0 0 0"},
        {200, 3, "setPower 4 3 0 0 0"},
        {200, 4, "setPower 8 8 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prp * 10 + c.moduleVersion);
        startDriver(3, c.moduleVersion);
        setInt("PW PRP", c.prp);
        read();
        seq.m_maxPlusVoltage = 4;
        EXPECT_TRUE(seq.LoadPower());
        ASSERT_FALSE(driver->calls.empty());
        EXPECT_EQ(driver->calls.back(), c.call);
    }
    driver->failing.insert("setPower");
    LogCapture log;
    EXPECT_FALSE(seq.LoadPower());
    EXPECT_EQ(countLines(log.stop(), L"PW power refused: plus 8 minus 8"), 1);
}

} // namespace
