#include "RaylineBits.h"
#include "SequencerRig.h"

#include "seqbuild/FocusTable.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/ShootTable.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// A created sequencer with two shoots, two foci and eight gain curves of
// different lengths, and an empty rayline table of the driver's layout.
class RaylineTableTest : public seqbuild_test::SequencerRig {
protected:
    void SetUp() override
    {
        seqbuild_test::SequencerRig::SetUp();
        create();
        fill();
    }

    void fill()
    {
        seq.m_shootTable->addBlankLine();
        seq.m_shootTable->addBlankLine();
        for (unsigned key = 0; key < 2; ++key) {
            Focus::focusInfo info = infoFor(key, 20.0 + 40.0 * key);
            ASSERT_TRUE(seq.m_focusTable->add(&info, ftDynamic, -1));
        }
        for (int curve = 0; curve < 8; ++curve)
            seq.m_gainTable->addLinear(0, 100, 0, 100, 10 + curve);
        seq.m_gainTable->buildDataTableToLoad();
        seq.m_raylineParams->resetTable();
    }

    static SeqRLPrms line(int rxId, int txId, int duration = 1000)
    {
        SeqRLPrms r;
        r.rxId = rxId;
        r.txId = txId;
        r.lineDuration = duration;
        r.tgcId = 5;
        return r;
    }

    int param(int line, int parameter) const { return seq.m_raylineParams->getParameter(line, parameter); }
    int bits(int line, int firstBit, int count) const
    {
        return groupOneBits(*seq.m_raylineParams, line, firstBit, count);
    }
};

TEST_F(RaylineTableTest, AOneLineTableIsItsOwnSuccessor)
{
    SeqRLPrms only = line(1, 1);
    only.tgcOffset = 7;
    only.samples = 512;
    only.tag = 3;
    seq.finishRaylineTable({only});
    const Focus* focus = seq.m_focusTable->getFocus(1);
    EXPECT_EQ(param(0, rpFrameFlags), 3);
    EXPECT_EQ(param(0, rpRaylineTestPoints), 1);
    EXPECT_EQ(param(0, rpBaseShootData), seq.m_shootTable->getAddress(1));
    EXPECT_NE(seq.m_shootTable->getAddress(1), 0);
    EXPECT_EQ(param(0, rpTempLoadMux), 750);
    EXPECT_EQ(param(0, rpCountL2L), 0);
    EXPECT_EQ(param(0, rpBaseGainCoefs), seq.m_gainTable->getTGCBaseAddr(5));
    EXPECT_EQ(param(0, rpCountGainCoefs), seq.m_gainTable->getTGCSize(5));
    EXPECT_EQ(param(0, rpBaseDL), seq.m_focusTable->getAddress(1));
    EXPECT_EQ(param(0, rpCountDL), focus->getFocusSize() - 1);
    EXPECT_EQ(param(0, rpLoadValueDL), focus->getLoadFiFoValue() + 88);
    EXPECT_EQ(param(0, rpTgcOffset), 7);
    EXPECT_EQ(param(0, rpUsDataCount), 512);
    EXPECT_EQ(param(0, rpRfFrameTag), 3);
    EXPECT_EQ(param(0, rpCoefL2L), 16);
    EXPECT_EQ(param(0, rpDspInt), 12);
    EXPECT_EQ(param(0, rpBoundMin), -2048);
    EXPECT_EQ(param(0, rpBoundMax), 2047);
    EXPECT_TRUE(seq.tgcRequests.empty());
    ASSERT_EQ(seq.m_raylines.size(), 1u);
    EXPECT_EQ(seq.m_raylines[0].tag, 3);

    only.sync = 1;
    seq.finishRaylineTable({only});
    EXPECT_EQ(param(0, rpFrameFlags), 11);
}

TEST_F(RaylineTableTest, EachLineTakesTheNextLinesShootAndSync)
{
    std::vector<SeqRLPrms> table{line(0, 1), line(1, 0, 2000), line(0, 0)};
    table[1].tgcId = -1;
    table[1].iLine = 3;
    table[1].lineType = LineColor;
    table[1].iFocus = 2;
    table[2].lineType = LineBlank;
    table[2].sync = 1;
    seq.finishRaylineTable(table);

    EXPECT_EQ(param(0, rpBaseShootData), seq.m_shootTable->getAddress(0));
    EXPECT_EQ(param(1, rpBaseShootData), seq.m_shootTable->getAddress(0));
    EXPECT_EQ(param(2, rpBaseShootData), seq.m_shootTable->getAddress(1));
    EXPECT_EQ(param(0, rpFrameFlags), 0);
    EXPECT_EQ(param(1, rpFrameFlags), 8);
    EXPECT_EQ(param(2, rpFrameFlags), 3);
    EXPECT_EQ(param(1, rpRaylineTestPoints), 0);
    EXPECT_EQ(param(1, rpTempLoadMux), 1750);
    // Its own focus, not the next one's.
    EXPECT_EQ(param(1, rpBaseDL), seq.m_focusTable->getAddress(1));
    EXPECT_EQ(param(2, rpBaseDL), seq.m_focusTable->getAddress(0));

    // Only the line without a curve of its own asks the mode for one.
    ASSERT_EQ(seq.tgcRequests.size(), 1u);
    EXPECT_EQ(seq.tgcRequests[0], std::make_tuple(3, LineColor, LineBlank, 2));
    EXPECT_EQ(param(1, rpBaseGainCoefs), seq.m_gainTable->getTGCBaseAddr(3));
    EXPECT_EQ(param(0, rpBaseGainCoefs), seq.m_gainTable->getTGCBaseAddr(5));
    EXPECT_NE(seq.m_gainTable->getTGCBaseAddr(3), seq.m_gainTable->getTGCBaseAddr(5));
    EXPECT_EQ(seq.m_raylines.size(), 3u);

    seq.finishRaylineTable({});
    EXPECT_TRUE(seq.m_raylines.empty());
}

TEST_F(RaylineTableTest, NextFocusSetsTheMultiplexerAndChannelMasks)
{
    SeqRLPrms first = line(0, 0);
    SeqRLPrms second = line(1, 0);
    second.channelMask[0] = 0x0000FFFFu;
    second.channelMask[1] = 0x80000001u;
    seq.finishRaylineTable({first, second});

    // Entry k of the next focus names a channel and its selection; the
    // continuous-wave form reads only the first 32 entries.
    const Focus* next = seq.m_focusTable->getFocus(1);
    int selection[64] = {};
    int cwSelection[64] = {};
    for (int k = 0; k < 64; ++k) {
        selection[next->getMuxId()[k]] = next->getMuxSelection()[k] & 3;
        if (k < 32)
            cwSelection[next->getMuxId()[k]] = next->getMuxSelection()[k] & 3;
    }
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(bits(0, 304 + 4 * k, 2), selection[k]) << k;
        EXPECT_EQ(bits(0, 306 + 4 * k, 2), selection[k + 32]) << k + 32;
    }
    EXPECT_EQ(bits(0, 464, 16), 0xFFFF);
    EXPECT_EQ(bits(0, 480, 16), 0);
    EXPECT_EQ(bits(0, 496, 1), 1);
    EXPECT_EQ(bits(0, 527, 1), 1);

    // The continuous-wave form on 64 channels: 32 channels, each twice, and
    // the masks as they were.
    first.cw = 1;
    seq.finishRaylineTable({first, second});
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(bits(0, 304 + 4 * k, 2), cwSelection[k]) << k;
        EXPECT_EQ(bits(0, 306 + 4 * k, 2), cwSelection[k]) << k;
    }
    EXPECT_EQ(bits(0, 464, 16), 0xFFFF);
    EXPECT_EQ(bits(0, 496, 1), 1);
    EXPECT_EQ(param(0, rpContinuousWave), 1);
    EXPECT_EQ(param(0, rpContinuousWaveHW), 1);
}

TEST_F(RaylineTableTest, GenerationAndProbeChooseTheOptionalFields)
{
    const struct {
        int pciVersion;
        int moduleVersion;
        bool dize;
        int repeat;
        int dizeEnable;
    } cases[] = {
        {3, 4, true, 3, 1},
        {4, 4, true, 3, 1},
        {2, 4, true, 0, 1},
        {3, 3, true, 3, 0},
        {3, 4, false, 3, 0},
    };
    for (const auto& c : cases) {
        // The table keeps the widest layout; only the driver of the moment
        // decides what is written.
        startDriver(3, 5);
        seq.Create(&cine, nullptr, &probe);
        fill();
        startDriver(c.pciVersion, c.moduleVersion);
        probe.m_dize = c.dize;
        SeqRLPrms only = line(0, 0);
        only.repeatShoot = 3;
        only.dizeMuxDelay = 99;
        seq.finishRaylineTable({only});
        const auto what = ::testing::Message() << c.pciVersion << "/" << c.moduleVersion << "/" << c.dize;
        EXPECT_EQ(param(0, rpRepeatShoot), c.repeat) << what;
        EXPECT_EQ(param(0, rpDizeMuxEnable), c.dizeEnable) << what;
        EXPECT_EQ(param(0, rpDizeMuxPostIncEnable), c.dizeEnable) << what;
        EXPECT_EQ(param(0, rpDizeMuxDelay), 99 * c.dizeEnable) << what;
    }
}

TEST_F(RaylineTableTest, ALineWithoutItsFocusKeepsItsDelayLineFields)
{
    SeqRLPrms stray = line(7, 0);
    seq.finishRaylineTable({stray});
    EXPECT_EQ(param(0, rpBaseDL), 0);
    EXPECT_EQ(param(0, rpCountDL), 0);
    EXPECT_EQ(param(0, rpLoadValueDL), 0);
    EXPECT_EQ(param(0, rpTempLoadMux), 750);
}

} // namespace
