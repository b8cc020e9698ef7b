/*
 * Checks the colour sequencer from its settings to the finished tables: the validated colour box,
 * the order of the fired lines, the shoots, the gain curves, the shares of the cine memory and the
 * power levels. Most tests change settings and call calculate, which reads them and rebuilds
 * everything. Others stop after read, or set members by hand and call one step of the calculation
 * directly.
 */
#include "BModeRig.h"

#include "ecg/EcgTestBench.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/SequencerColor.h"
#include "seqbuild/ShootTable.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ColorSequenceTest : public seqbuild_test::BModeRigOf<SequencerColor> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<SequencerColor>::SetUp();
        createB(0x2000000);
        setInt("PW Live", 0);
        // Colour lines of 2600 ticks at 40 MHz (650 of them overhead).
        setInt("Color Sampling Freq", 40000000);
        colorRect(0, 1950, 32, 93); // colour lines 16 to 47
    }

    // The order is top, bottom, left, right, as in the setting's text, and not the left, top order
    // of a Windows RECT.
    void colorRect(int top, int bottom, int left, int right, const char* name = "Color Rect")
    {
        std::wostringstream text;
        text << L"[R] " << top << L", " << bottom << L", " << left << L", " << right;
        setText(name, text.str());
    }

    bool calculate()
    {
        read();
        // Sets every bit of the mask, so that a second calculation in the same test takes in the
        // changed settings.
        seq.m_updateMask = -1;
        return seq.Calculate(true);
    }

    // The pointers lead into seq.m_raylines, so they hold only until the next calculate.
    std::vector<const SeqRLPrms*> colourLines() const
    {
        std::vector<const SeqRLPrms*> result;
        for (const SeqRLPrms& r : seq.m_raylines)
            if (r.lineType == ltColor)
                result.push_back(&r);
        return result;
    }
};

TEST_F(ColorSequenceTest, BoxIsMadeValid)
{
    struct Case {
        int top, bottom, left, right;
        int wantTop, wantBottom, wantLeft, wantRight;
    };
    // A bottom that does not lie below the top, or that comes with a top above the image, ends one
    // sample under the corrected top: -20 to 900 becomes 0 to 1. The right side is treated
    // likewise when there is no width.
    const Case cases[] = {
        {500, 500, 32, 95, 500, 501, 32, 95}, // flat: one sample high
        {-20, 900, 32, 95, 0, 1, 32, 95},     // above the image: from 0, one sample
        {0, 900, 40, 40, 0, 900, 40, 41},     // no width: one column
        {0, 900, 32, 95, 0, 900, 32, 95},
    };
    for (const Case& c : cases) {
        colorRect(c.top, c.bottom, c.left, c.right);
        read();
        EXPECT_EQ(seq.m_colorRect.top, c.wantTop) << c.top;
        EXPECT_EQ(seq.m_colorRect.bottom, c.wantBottom) << c.top;
        EXPECT_EQ(seq.m_colorRect.left, c.wantLeft) << c.left;
        EXPECT_EQ(seq.m_colorRect.right, c.wantRight) << c.left;
    }
}

TEST_F(ColorSequenceTest, GroupsInterleaveLinesWithinTheRepetitionPeriod)
{
    ASSERT_TRUE(calculate());
    // 8000 ticks hold two lines of 2600: each fired every 4000 ticks.
    EXPECT_EQ(seq.m_colorLineDuration, 4000);
    EXPECT_EQ(seq.m_colorLineRect.left, 16);
    EXPECT_EQ(seq.m_colorLineRect.right, 47);
    // The 32 lines from 16 to 47, taken two at a time.
    EXPECT_EQ(seq.m_lineGroups, 16);
    // The 128 B lines come first, then 16 groups of 2 lines fired 8 times, 384 records in all.
    ASSERT_EQ(seq.m_raylines.size(), 128u + 16 * 2 * 8);
    EXPECT_EQ(seq.m_raylines[127].lineType, ltRF);
    const auto colour = colourLines();
    ASSERT_EQ(colour.size(), 256u);
    // Group 0: lines 16 and 17, eight times over; then group 1.
    std::vector<int> order;
    for (size_t i = 0; i < 18; ++i)
        order.push_back(colour[i]->iLine);
    EXPECT_EQ(order, (std::vector<int>{16, 17, 16, 17, 16, 17, 16, 17, 16, 17, 16, 17, 16, 17, 16, 17, 18, 19}));
    // Only the first colour record has a header; the 255 that follow belong to the same colour
    // frame.
    EXPECT_EQ(colour[0]->hasHeader, 1);
    EXPECT_EQ(colour[0]->hdrId, 2);
    for (size_t i = 1; i < colour.size(); ++i)
        ASSERT_EQ(colour[i]->hasHeader, 0) << i;
    for (const SeqRLPrms* r : colour) {
        EXPECT_EQ(r->lineDuration, 4000);
        EXPECT_EQ(r->samples, seq.m_colorLineSamples / 2);
    }
}

TEST_F(ColorSequenceTest, LastGroupPastTheBoxFiresDummies)
{
    colorRect(0, 1950, 32, 91); // lines 16 to 46: 31 lines in groups of two
    ASSERT_TRUE(calculate());
    const auto colour = colourLines();
    ASSERT_EQ(colour.size(), 256u);
    // The last group: line 46 with data, then its partner fired on 46 empty.
    const SeqRLPrms& real = *colour[254];
    const SeqRLPrms& dummy = *colour[255];
    EXPECT_EQ(real.iLine, 46);
    EXPECT_GT(real.samples, 0);
    EXPECT_EQ(dummy.iLine, 46);
    EXPECT_EQ(dummy.samples, 0);
    EXPECT_EQ(dummy.lineDuration, 4000);
}

TEST_F(ColorSequenceTest, DummyLinesLeadEachGroup)
{
    setInt("Color Num of Dummy Lines", 1);
    ASSERT_TRUE(calculate());
    const auto colour = colourLines();
    // Each group gets one extra record before its 16 real ones: 16 * 17 = 272.
    ASSERT_EQ(colour.size(), 16u * (1 + 16));
    // The dummy takes the line that would come before 16 if the alternation ran backwards, so the
    // pattern 17, 16, 17 is unbroken. It has no samples, and the header waits for the first line
    // with data.
    EXPECT_EQ(colour[0]->iLine, 17);
    EXPECT_EQ(colour[0]->samples, 0);
    EXPECT_EQ(colour[1]->iLine, 16);
    EXPECT_EQ(colour[1]->hasHeader, 1);
}

TEST_F(ColorSequenceTest, ShortPeriodIsLoggedAndStillSequenced)
{
    // 50 µs are 2000 ticks at 40 MHz, less than the 2600 a line needs.
    setInt("Color PRP", 50);
    LogCapture log;
    ASSERT_TRUE(calculate());
    EXPECT_EQ(countLines(log.stop(), L"Color PRP 50 is too short for line duration 2600"), 1);
    // With one line a group, the line gets the whole period of 2000 ticks, and the 32 lines are
    // still fired 8 times each.
    EXPECT_EQ(seq.m_colorLineDuration, 2000);
    EXPECT_EQ(colourLines().size(), 32u * 8);
}

TEST_F(ColorSequenceTest, AcousticTestWindowBlanksTheOtherShoots)
{
    struct Case {
        int centre, width;
        int firstColour, lastColour;
    };
    const Case cases[] = {{-1, 1, 16, 47}, {20, 5, 18, 22}, {16, 3, 16, 17}};
    for (const Case& c : cases) {
        setInt("Acoustic Test Center", c.centre);
        setInt("Acoustic Test Width", c.width);
        ASSERT_TRUE(calculate());
        for (int line = 16; line <= 47; ++line) {
            const bool colour = line >= c.firstColour && line <= c.lastColour;
            // An index above 0 means found. Each line of the box has either a colour shoot or a
            // blank one, not both.
            EXPECT_EQ(seq.m_shootTable->find(line, ltColor, 0, 0, 0) > 0, colour) << c.centre << " " << line;
            EXPECT_EQ(seq.m_shootTable->find(line, ltBlank, 0, 0, 0) > 0, !colour) << c.centre << " " << line;
        }
    }
}

TEST_F(ColorSequenceTest, PulseCountZeroFiresTheBPulse)
{
    // The two frequencies differ so that the shoot shows which pulse it took.
    setInt("B Tx Freq", 3000000);
    setInt("Color Tx Freq", 6000000);
    struct Case {
        int pulses;
        int freq;
    };
    for (const Case& c : {Case{0, 3000000}, Case{3, 6000000}}) {
        setInt("PW Num Pulses", c.pulses);
        ASSERT_TRUE(calculate());
        const Shoot* shoot = seq.m_shootTable->getShoot(seq.m_shootTable->find(16, ltColor, 0, 0, 0));
        ASSERT_NE(shoot, nullptr);
        EXPECT_EQ(shoot->getShootInfo().txFreq, c.freq);
        // Zero pulses takes over B's excitation along with its frequency. Three pulses repeat the
        // shape "+0" three times.
        EXPECT_EQ(shoot->getShootInfo().pulseShape, c.pulses == 0 ? seq.m_excitation[0] : "+0+0+0");
    }
}

TEST_F(ColorSequenceTest, PulseShapeSelectorsByGeneration)
{
    struct Case {
        int selector;
        const char* third;
        const char* fourth;
    };
    // The selectors are plain numbers passed as a LineType. 2 gives the same shape as 0, and 5
    // gives the empty shape "00" on both generations.
    const Case cases[] = {{0, "+0", "+0"}, {1, "+-", "-+"}, {2, "+0", "+0"}, {3, "-0", "-+"}, {5, "00", "00"}};
    for (const Case& c : cases) {
        startDriver(3, 3);
        EXPECT_EQ(seq.GetPulseShape(static_cast<LineType>(c.selector)), c.third) << c.selector;
        startDriver(4, 3);
        EXPECT_EQ(seq.GetPulseShape(static_cast<LineType>(c.selector)), c.fourth) << c.selector;
    }
}

TEST_F(ColorSequenceTest, GainEntriesJoinTheLinesAroundThem)
{
    ASSERT_TRUE(calculate());
    const GainTable& gain = *seq.m_gainTable;
    ASSERT_EQ(gain.getNumCurves(), 19);
    const auto first = [&](int e) { return gain.getAnalogTGC(e)->GetPoints().front(); };
    const auto last = [&](int e) { return gain.getAnalogTGC(e)->GetPoints().back(); };
    // If these starting levels were equal, the ties below would hold even for an entry joined to
    // the wrong line.
    ASSERT_NE(first(10), first(14));
    ASSERT_NE(first(11), first(14));
    // Each pair is an entry and the one whose first point its last point must meet. Entry 15, from
    // B into colour, ends where colour's own curve 14 begins.
    const int ties[][2] = {{14, 14}, {15, 14}, {16, 10}, {17, 11}, {18, 14}};
    for (const auto& tie : ties)
        EXPECT_EQ(last(tie[0]), first(tie[1])) << tie[0];

    struct Case {
        LineType type, next;
        int entry;
    };
    // A blank line counts as a colour line on either side: colour to blank gives 14 like colour to
    // colour, and blank to B gives 16 like colour to B.
    const Case cases[] = {
        {ltRF, ltColor, 15},   {ltColor, ltRF, 16},   {ltColor, ltColor, 14}, {ltColor, ltBlank, 14},
        {ltColor, ltPW, 17},   {ltBlank, ltRF, 16},   {ltPW, ltColor, 18},    {ltPW, ltBlank, 18},
        {ltPW, ltPW, 11},      {ltRF, ltPW, 12},      {ltPW, ltRF, 13},       {ltRF, ltRF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(seq.GetTGCLine(20, c.type, c.next, 0), c.entry) << c.type << " " << c.next;
}

// Colour's gain curve, like the spectral one, is laid over the depth B's
// gain curve spans, not over the picture.
TEST_F(ColorSequenceTest, ColourGainAtADepthDoesNotFollowThePicture)
{
    ASSERT_TRUE(calculate());
    seq.m_gainCurveDepth = 120000;
    seq.m_colorAnalogTGC = UCurve(20, 40, 80, 50);
    const double sample = sysutil::GetSampleSize(seq.m_samplingFreq, seq.m_soundVelocity);
    // Changes only the height of the picture and calls CalcTGCTable directly, because a new read
    // could replace the depth and curve set by hand above.
    const auto gainAt = [&](double depthUm) {
        seq.m_imageRect.top = 0;
        seq.m_imageRect.bottom = static_cast<int>(depthUm / sample);
        seq.CalcTGCTable();
        return seq.m_gainTable->getAnalogTGC(14)->GetPoints();
    };
    const std::vector<int32_t> shallow = gainAt(30000), deep = gainAt(120000);
    ASSERT_EQ(shallow.size(), deep.size());
    // The last point is left out, since it is tied to the start of the following line and does not
    // come from the curve.
    for (size_t i = 0; i + 1 < shallow.size(); ++i)
        ASSERT_EQ(shallow[i], deep[i]) << i;
}

TEST_F(ColorSequenceTest, BlocksShareTheCineAndCountTheLines)
{
    LogCapture log;
    ASSERT_TRUE(calculate());
    const auto lines = log.stop();
    EXPECT_EQ(countLines(lines, L"Num of line shooted: Color 256 B 128 Blank 0.  FR = "), 1);
    const DataBlock* b = seq.DataBlockByType(udtRF, 0);
    const DataBlock* colour = seq.DataBlockByType(udtColorRF, 0);
    ASSERT_NE(colour, nullptr);
    EXPECT_DOUBLE_EQ(b->GetMainPercentage(), 0.4);
    EXPECT_DOUBLE_EQ(colour->GetMainPercentage(), 0.6);
    EXPECT_EQ(colour->GetNumLines(), 32u * 8);
    // Two bytes for each sample.
    EXPECT_EQ(colour->GetLineSize(), static_cast<uint32_t>(seq.m_colorLineSamples * 2));
    EXPECT_TRUE(colour->IsActive());
}

TEST_F(ColorSequenceTest, PowerLowersOnlyThePlusLevel)
{
    setInt("Power", 10);
    setInt("Max + Voltage", 20);
    setInt("Max - Voltage", 12);
    read();
    // Works on the settings taken in by read, so no calculation is needed first.
    EXPECT_TRUE(seq.LoadPower());
    // The plus level drops from 20 to 15, while the minus level goes out as set.
    EXPECT_EQ(driver->calls.back(), "setPower 15 12 0 0 0");
    driver->failing.insert("setPower");
    LogCapture log;
    EXPECT_FALSE(seq.LoadPower());
    EXPECT_EQ(countLines(log.stop(), L"Color power refused: plus 15 minus 12"), 1);
}

} // namespace
