/*
 * Checks how the sequencer derives time stamps from its rayline table. The tests fill m_raylines
 * by hand, so a line's start is the sum of the durations before it, and a line with a header opens
 * a frame of its type. Frame numbers run on past the end of the table, each further pass adding
 * the length of the whole sequence. The last test covers the separate step that sorts colour
 * stamps by beam.
 */
#include "SequencerRig.h"

#include "ecg/EcgTestBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Stamps = std::vector<unsigned>;

// Durations are in ticks. A line with 0 samples takes up time but stores nothing.
SeqRLPrms line(LineType type, int beam, int duration, int header = 0, int samples = 64)
{
    SeqRLPrms r;
    r.lineType = type;
    r.iLine = beam;
    r.lineDuration = duration;
    r.hasHeader = header;
    r.samples = samples;
    return r;
}

// Two B frames of two beams in two zones each, with a blank line and a PW
// line in the first frame: 1050 ticks in all.
std::vector<SeqRLPrms> twoBFrames()
{
    return {
        line(LineRF, 0, 100, 1), line(LineRF, 0, 100), line(LineRF, 1, 100), line(LineRF, 1, 100),
        line(LineBlank, 0, 50), line(LinePW, 0, 200),
        line(LineRF, 0, 100, 1), line(LineRF, 0, 100), line(LineRF, 1, 100), line(LineRF, 1, 100),
    };
}

TEST(TimeStampTest, StampsOfAFrameFollowItsLinesAndRepetitions)
{
    seqbuild_test::TestSequencer seq;
    seq.m_raylines = twoBFrames();
    // The first frame starts at 0 and the second at 400 + 50 + 200 = 650. RF stamps every line and
    // udtBPre the first zone of each beam, hence 0 and 200. The two post types list the frame
    // starts of the whole sequence that holds the frame.
    const struct {
        uData type;
        unsigned frame;
        Stamps stamps;
    } cases[] = {
        {udtRF, 0, {0, 100, 200, 300}},
        {udtRF, 1, {650, 750, 850, 950}},
        // Frame 3 is the second frame of the second sequence.
        {udtRF, 3, {1050 + 650, 1050 + 750, 1050 + 850, 1050 + 950}},
        {udtBPre, 2, {1050, 1050 + 200}},
        {udtBPost, 1, {0, 650}},
        {udtBPost32, 2, {1050, 1050 + 650}},
        {udtMPre, 0, {}}, // frame starts, but no stamps of its own
    };
    for (const auto& c : cases) {
        // Stale values, so the checks below show that both outputs are overwritten even when there
        // are no stamps.
        Stamps stamps{42};
        unsigned group = 9;
        if (c.type == udtMPre) {
            // The table has no M line, and without one the call would fail. The first line, which
            // carries a header, is retyped for this one call and put back for the cases after it.
            seq.m_raylines[0].lineType = LineMPre;
            EXPECT_TRUE(seq.getTimeStamps(c.type, c.frame, stamps, group));
            seq.m_raylines[0].lineType = LineRF;
        } else {
            EXPECT_TRUE(seq.getTimeStamps(c.type, c.frame, stamps, group)) << c.type;
        }
        EXPECT_EQ(stamps, c.stamps) << c.type << " frame " << c.frame;
        EXPECT_EQ(group, 0u);
    }
}

TEST(TimeStampTest, SequenceWithoutFramesOfTheTypeFails)
{
    seqbuild_test::TestSequencer seq;
    Stamps stamps{1};
    unsigned group = 1;
    LogCapture log;
    // The table is still empty here. This call and the one for PW each log the message once, which
    // makes the count of 2.
    EXPECT_FALSE(seq.getTimeStamps(udtRF, 0, stamps, group));
    seq.m_raylines = twoBFrames();
    // A PW line without a header starts no frame.
    EXPECT_FALSE(seq.getTimeStamps(udtPWRF, 0, stamps, group));
    EXPECT_EQ(countLines(log.stop(), L"There were no lines in the sequence of this type"), 2);
    EXPECT_TRUE(stamps.empty());
    EXPECT_EQ(group, 0u);

    seq.m_raylines[5].hasHeader = 1;
    EXPECT_TRUE(seq.getTimeStamps(udtPWRF, 0, stamps, group));
    // The PW line follows four B lines of 100 and the blank line of 50.
    EXPECT_EQ(stamps, Stamps{450});
}

TEST(TimeStampTest, ColourGroupCountsTheBeamsBeforeTheFirstRepeats)
{
    seqbuild_test::TestSequencer seq;
    seq.m_raylines = {line(LineRF, 0, 100, 1)};
    // Beams 1 to 3 fire twice from tick 100 on, 10 ticks each, and beam 4 follows at 160. Beam 2
    // stores nothing, so 110 and 140 are missing from the stamps, yet it still counts in the group
    // of 3.
    for (int repeat = 0; repeat < 2; ++repeat)
        for (int beam = 1; beam <= 3; ++beam)
            seq.m_raylines.push_back(line(LineColor, beam, 10, repeat == 0 && beam == 1 ? 1 : 0, beam == 2 ? 0 : 8));
    seq.m_raylines.push_back(line(LineColor, 4, 10));
    Stamps stamps;
    unsigned group = 0;
    ASSERT_TRUE(seq.getTimeStamps(udtColorRF, 0, stamps, group));
    EXPECT_EQ(group, 3u);
    // Lines that store nothing get no stamp.
    EXPECT_EQ(stamps, (Stamps{100, 120, 130, 150, 160}));
    ASSERT_TRUE(seq.getTimeStamps(udtColorCombined, 1, stamps, group));
    // The sequence lasts 100 + 60 + 10 = 170 ticks, and its colour frame begins 100 ticks into the
    // second pass.
    EXPECT_EQ(stamps, Stamps{170 + 100});
}

TEST(TimeStampTest, ColourStampsAreReorderedFromFiringToBeamOrder)
{
    // Four beams, two firings, groups of three: a b c is the first firing of beams 0 to 2 and d e
    // f the second, so beam 0 gets a and d. The last group holds just beam 3, whose g and h are
    // already in order.
    Stamps stamps{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    EXPECT_TRUE(Sequencer::rearrangeColorTimeStamps(4, 2, 3, stamps));
    EXPECT_EQ(stamps, (Stamps{'a', 'd', 'b', 'e', 'c', 'f', 'g', 'h'}));

    Stamps whole{1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(Sequencer::rearrangeColorTimeStamps(3, 2, 3, whole));
    EXPECT_EQ(whole, (Stamps{1, 4, 2, 5, 3, 6}));

    // Too few stamps, or no group, would index past the input: refused.
    Stamps few{1, 2, 3};
    EXPECT_FALSE(Sequencer::rearrangeColorTimeStamps(4, 2, 3, few));
    EXPECT_FALSE(Sequencer::rearrangeColorTimeStamps(1, 1, 0, few));
    // A refused call leaves the stamps as they were.
    EXPECT_EQ(few, (Stamps{1, 2, 3}));
}

} // namespace
