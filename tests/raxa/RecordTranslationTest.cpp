/*
 * Guards the boundary between the public C records and the sequencer's own structures. One test
 * compares record sizes and offsets as seen by the C compiler, by this C++ one and as fixed
 * numbers. The other fills a transmit and a receive record and follows each value through the
 * three translations: the transmit alone, the receive alone, and both together as a line.
 */
#include "RaxaRig.h"

#include "raxa/RecordTranslation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

// Defined in a C source, so it needs C linkage here to be found by the linker.
extern "C" int raxaRecordLayoutFromC(std::size_t* out, int count);

namespace {


TEST(RaxaRecords, CLaysThemOutAsTheLibrary)
{
    std::size_t c[9] = {};
    // The function returns how many values it knows, not how many it wrote, so a value added there
    // without one here fails at this line.
    ASSERT_EQ(raxaRecordLayoutFromC(c, 9), 9);
    // Values are matched by position only; the order must stay that of the C function's array.
    const std::size_t library[] = {
        sizeof(raxaTransmitParams), offsetof(raxaTransmitParams, mask), offsetof(raxaTransmitParams, txDelay),
        sizeof(raxaReceiveParams),  offsetof(raxaReceiveParams, rxAprCrv), offsetof(raxaReceiveParams, window),
        sizeof(raxaLineInfo),       sizeof(raxaVCAInfo),                 sizeof(raxaCurve),
    };
    // Fixed byte counts catch what the comparison above cannot: a changed field that moves the
    // layout for both compilers alike, and so breaks programs already built against the header.
    const std::size_t original[] = {800, 656, 792, 168, 76, 100, 8, 32, 16};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(c[i], library[i]) << i;
        EXPECT_EQ(c[i], original[i]) << i;
    }
}

TEST(RaxaRecords, TranslateIntoTheSequencersDescriptions)
{
    // Apertures are halved towards zero: 65 gives 32, -65 gives -32 and 1 gives 0. Delays become
    // ticks of 25, also cut towards zero: 1010 / 25 is 40.4 and gives 40, 24 gives 0, and -1010
    // gives -40.
    const struct {
        int aperture;
        int txDelay;
        int useManualDelays;
        int useMask;
        int applyFocus;
        int useCustomWindow;
        int halfAperture;
        int ticks;
    } cases[] = {
        {65, 1010, 0, 0, 0, 0, 32, 40},  {-65, 1000, 1, 0, 1, 0, -32, 40}, {64, 24, 0, 1, 0, 1, 32, 0},
        {1, -1010, 1, 1, 1, 1, 0, -40},
    };
    for (const auto& c : cases) {
        raxaTransmitParams tp = raxaTestTransmitAt(12.5);
        tp.aperture = c.aperture;
        tp.txDelay = c.txDelay;
        tp.useManualDelays = c.useManualDelays;
        tp.useMask = c.useMask;
        tp.sync = 3;
        tp.txRepeat = 2;
        tp.tableIndex = 4;
        // The delays run from 1000 to 1128, so the last one shows that all 129 were taken over.
        for (int i = 0; i < 129; ++i)
            tp.manualDelays[i] = 1000 + i;
        // Only element 5 is set. With the mask in use element 0 must therefore be off; without it
        // both elements checked below are on.
        std::memset(tp.mask, 0, sizeof tp.mask);
        tp.mask[5] = 1;
        // A pulse text that fills its field without an end stops there.
        std::memset(tp.pulseShape, 'p', sizeof tp.pulseShape);
        raxaReceiveParams rp = raxaTestReceiveAt(20.25);
        rp.aperture = c.aperture;
        rp.applyFocus = c.applyFocus;
        rp.useCustomWindow = c.useCustomWindow;
        rp.angle = -7;
        rp.fnumber = 15;
        rp.weightType = 3;
        rp.numChannels = 48;
        // Entry i holds i + 1, never 0, so a 0 in the result means that the window was not copied.
        for (int i = 0; i < 64; ++i)
            rp.window[i] = static_cast<unsigned char>(i + 1);

        const Shoot::shootInfo shoot = raxa::ShootFromTransmit(tp);
        EXPECT_EQ(shoot.centreElement, 12.5);
        EXPECT_EQ(shoot.halfApt, c.halfAperture);
        EXPECT_EQ(shoot.focusDistance, 30000);
        EXPECT_EQ(shoot.txFreq, 5000000);
        EXPECT_EQ(shoot.vsound, 1540);
        EXPECT_EQ(shoot.pulseShape, std::string(100, 'p'));
        EXPECT_EQ(shoot.customDelays.size(), c.useManualDelays ? 129u : 0u);
        if (c.useManualDelays) {
            EXPECT_EQ(shoot.customDelays.back(), 1128);
        }
        // Without the mask every element stays enabled.
        EXPECT_EQ(shoot.elementMask[0], c.useMask ? 0 : 1);
        EXPECT_EQ(shoot.elementMask[5], 1);

        const Focus::focusInfo focus = raxa::FocusFromReceive(rp);
        EXPECT_EQ(focus.centreElement, 20.25);
        EXPECT_EQ(focus.halfApt, c.halfAperture);
        EXPECT_EQ(focus.steeringAngle, -7);
        EXPECT_EQ(focus.fNumber, 15);
        EXPECT_EQ(focus.weightType, 3);
        EXPECT_EQ(focus.numChannels, 48);
        EXPECT_EQ(focus.useCustomWindow, c.useCustomWindow ? 1 : 0);
        // The flag passes through by itself, but the window's values are copied only when focusing
        // is applied too. The third case has the flag without the focusing: it expects 1 for the
        // flag and zeros in the window.
        const bool window = c.applyFocus && c.useCustomWindow;
        EXPECT_EQ(focus.customWindow[0], window ? 1 : 0);
        EXPECT_EQ(focus.customWindow[63], window ? 64 : 0);

        // Each number from here to the line duration differs from its neighbours, so two fields
        // swapped in the translation cannot go unnoticed.
        rp.maxApertureDepth = 11;
        rp.saveDelay = 12;
        rp.rxBeamFormingDelay = 13;
        rp.lgcValue = 14;
        rp.channelMask[0] = 15;
        rp.channelMask[1] = 16;
        rp.decimation = 2;
        rp.speedOfSound = 1450;
        rp.customLineDuration = 17;
        rp.tgcSel = 1;
        rp.tableIndex = 5;
        rp.rxAprCrv = {1, 2, 3, 4};
        const customSequenceInfo line = raxa::LineFromRecords(tp, rp);
        EXPECT_EQ(line.shootIndex, 4);
        EXPECT_EQ(line.focusIndex, 5);
        EXPECT_EQ(line.focusCurveDepth, 11);
        EXPECT_EQ(line.acquisitionDepth, 40000);
        EXPECT_EQ(line.startDepth, 12);
        EXPECT_EQ(line.delayLineTempo, 13);
        EXPECT_EQ(line.lateralGainOffset, 14);
        EXPECT_EQ(line.channelMask0, 15);
        EXPECT_EQ(line.channelMask1, 16);
        EXPECT_EQ(line.useDynamicCurve, c.applyFocus != 0);
        EXPECT_EQ(line.decimationShift, 2);
        EXPECT_EQ(line.soundVelocity, 1450);
        EXPECT_EQ(line.lineDuration, 17);
        EXPECT_EQ(line.gainEntry, 1);
        EXPECT_EQ(line.dynamicCurve, UCurve(1, 2, 3, 4));
        EXPECT_EQ(line.sync, 3);
        EXPECT_EQ(line.repeat, 2);
        EXPECT_EQ(line.tempoBeforeShoot, c.ticks);
    }
}

} // namespace
