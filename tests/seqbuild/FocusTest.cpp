/*
 * Checks a single focus: its aperture size, the record packed for each channel and the mapping of
 * slots to probe elements. Each test fills a focusInfo, passes it to one of the create methods and
 * reads the outcome through unpackChannel or the getters. The full and no-focus methods produce an
 * 88-word record, while the multiplexer-only one produces the mapping and a size of 0.
 */
#include "FocusRecord.h"

#include "seqbuild/Focus.h"

#include <gtest/gtest.h>

namespace {

Focus::focusInfo centredInfo(double centre = 64.0)
{
    Focus::focusInfo info;
    info.centreElement = centre;
    info.focusDistance = 30000;
    info.numChannels = 64;
    return info;
}

TEST(FocusTest, HalfApertureFollowsTheFNumberWithinLimits)
{
    // The f-number is in tenths, so 20 means 2.0: 30000 / 2.0 / 300 is 100 / 2 = 50 elements, half
    // of which is 25. The last argument counts only when the f-number is 0, and the result stays
    // within 4 to 32.
    EXPECT_EQ(Focus::calculateHalfApertureSize(20, 300, 30000, 16), 25);
    EXPECT_EQ(Focus::calculateHalfApertureSize(0, 300, 30000, 2), 4);
    EXPECT_EQ(Focus::calculateHalfApertureSize(0, 300, 30000, 40), 32);
    EXPECT_EQ(Focus::calculateHalfApertureSize(20, 300, 1000, 16), 4);
    // A pitch of 0 must not be divided by; the lower limit comes back.
    EXPECT_EQ(Focus::calculateHalfApertureSize(20, 0, 0, 16), 4);
}

TEST(FocusTest, WeightTypesOutsideTheTablesAreFlat)
{
    const KvzProbe probe = linearProbe();
    const struct {
        int type;
        int64_t weight;
    } cases[] = {{0, 255}, {16, 255}, {-1, 255}, {15, 0}};
    for (const auto& c : cases) {
        Focus focus(&probe);
        Focus::focusInfo info = centredInfo();
        info.weightType = c.type;
        focus.create(&info);
        // create writes the half aperture back into the info it is given: half of 64 channels.
        EXPECT_EQ(info.halfApt, 32);
        for (int h = 0; h < 64; ++h)
            ASSERT_EQ(unpackChannel(focus, h).weight, c.weight) << "type " << c.type << " channel " << h;
    }
}

TEST(FocusTest, CustomWindowZeroSwitchesAPositionOff)
{
    const KvzProbe probe = linearProbe();
    Focus::focusInfo info = centredInfo();
    info.useCustomWindow = 1;
    info.customWindow.fill(100);
    // The window is indexed by position in the aperture, not by element or channel.
    info.customWindow[10] = 0;
    Focus focus(&probe);
    focus.create(&info);
    // Position j is element 64 - 31 + j on channel (element % 64).
    EXPECT_EQ(unpackChannel(focus, (33 + 10) % 64).weight, 0);
    EXPECT_EQ(unpackChannel(focus, (33 + 11) % 64).weight, 100);
}

TEST(FocusTest, MaskedElementsAndAFarCentreLeaveChannelsEmpty)
{
    const KvzProbe probe = linearProbe();
    Focus::focusInfo info = centredInfo();
    // A centre of 64 spans elements 33 to 96, so element 40 would otherwise be in use.
    info.elementMask[40] = 0;
    info.elementMask[200] = 0; // beyond the consulted elements: no effect
    Focus masked(&probe);
    masked.create(&info);
    EXPECT_EQ(unpackChannel(masked, 40).weight, 0);
    EXPECT_GT(unpackChannel(masked, 41).weight, 0);

    // The aperture would cover elements -71 to -8, all below the probe.
    Focus::focusInfo below = centredInfo(-40.0);
    Focus focus(&probe);
    focus.create(&below);
    ChannelRecord empty;
    // An unused channel still carries slopes of 1, the lowest value create puts in a slope field.
    empty.slopes.fill(1);
    for (int h = 0; h < 64; ++h)
        ASSERT_EQ(unpackChannel(focus, h), empty) << h;
    EXPECT_EQ(focus.getLoadFiFoValue(), 0);
    EXPECT_EQ(focus.getTimeTillCenterAperture(), 0);
    EXPECT_EQ(focus.getSize(), 88);
}

TEST(FocusTest, NoFocusRecordStartsEveryChannelAtDepthTwelve)
{
    const KvzProbe probe = linearProbe();
    for (int type : {1, 2}) {
        Focus focus(&probe);
        Focus::focusInfo info = centredInfo();
        info.weightType = type;
        focus.createNoFocus(&info);
        // Delays and slopes stay 0 here, unlike the slopes of 1 that create leaves on an unused
        // channel.
        ChannelRecord expected;
        expected.startDepth = 12;
        expected.weight = type == 1 ? 48 : 0;
        for (int h = 0; h < 64; ++h)
            ASSERT_EQ(unpackChannel(focus, h), expected) << h;
        EXPECT_EQ(focus.getSize(), 88);
        EXPECT_EQ(focus.getLoadFiFoValue(), 0);
    }
}

TEST(FocusTest, MultiplexerMappingWrapsByProbe)
{
    struct Case {
        const char* what;
        int elements;
        bool biplane;
        int compound;
        int synthAperture;
        int muxWrap;
        int slot;
        int element;
        int muxId;
        int selection;
    };
    // 64 channels around centre 60: slot k first reaches element 29 + k.
    const Case cases[] = {
        {"inside the probe", 128, false, 0, 0, 0, 10, 39, 39, 1},
        {"beyond the last element folds back", 64, false, 0, 0, 0, 40, 5, 5, 0},
        {"biplane keeps it", 64, true, 0, 0, 0, 40, 69, 5, 2},
        {"small probe keeps it", 48, false, 0, 0, 0, 40, 69, 5, 2},
        {"bank wraps", 128, false, 0, 0, 2, 40, 69, 5, 0},
        {"compound keeps the element unwrapped", 64, false, 1, 0, 0, 40, 69, 5, 0},
        {"synthetic aperture spreads the lower half", 128, false, 0, 1, 0, 0, 61, 61, 1},
        {"synthetic aperture spreads the upper half", 128, false, 0, 1, 0, 32, 93, 29, 2},
    };
    // The multiplexer id is the element modulo 64, so 69 gives 5 and 93 gives 29. The selection is
    // the element divided by 32, rounded down: 39 gives 1, 69 gives 2. Two banks wrap that 2 to 0,
    // and the compound case takes it from the folded element 5 while still reporting 69.
    for (const Case& c : cases) {
        KvzProbe probe = linearProbe(c.elements);
        probe.m_biplane = c.biplane;
        probe.m_muxWrapRx = c.muxWrap;
        Focus::focusInfo info = centredInfo(60.0);
        info.compound = c.compound;
        info.synthAperture = c.synthAperture;
        Focus focus(&probe);
        focus.createMUXOnly(&info);
        EXPECT_EQ(focus.getElementId()[c.slot], c.element) << c.what;
        EXPECT_EQ(focus.getMuxId()[c.slot], c.muxId) << c.what;
        EXPECT_EQ(focus.getMuxSelection()[c.slot], c.selection) << c.what;
        EXPECT_EQ(focus.getSize(), 0) << c.what;
    }

    // Below element 0 slots wrap up by the channel count; a fixed selection
    // keeps the element as it is.
    const KvzProbe probe = linearProbe();
    Focus::focusInfo info = centredInfo(10.0);
    Focus focus(&probe);
    focus.createMUXOnly(&info, 2);
    // Slot 0 is element 10 - 31 = -21, and -21 + 64 = 43 is its multiplexer id.
    EXPECT_EQ(focus.getElementId()[0], -21);
    EXPECT_EQ(focus.getMuxId()[0], 43);
    EXPECT_EQ(focus.getMuxSelection()[0], 2);
}

TEST(FocusTest, ChannelCountBeyondTheSlotsIsLimited)
{
    const KvzProbe probe = linearProbe();
    Focus::focusInfo info = centredInfo();
    // Far more channels than there are slots; the record keeps its usual size and slot 127 reads
    // 0.
    info.numChannels = 100000;
    Focus focus(&probe);
    focus.create(&info);
    EXPECT_EQ(focus.getSize(), 88);
    EXPECT_EQ(focus.getElementId()[127], 0);
}

} // namespace
