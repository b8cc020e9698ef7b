/*
 * Takes a cine zone through the imaging modes and checks what it answers about a spectral cine:
 * whether it has one, its live value and the recorded mode. The answer follows the zone's last
 * Update, or the source of its CopyInit, so a test sets the mode, updates the zone and only then
 * asks.
 */
#include "CineZoneFixture.h"

#include <gtest/gtest.h>

using zones_test::CineBDisplay;
using zones_test::CineSpectrumDisplay;
using zones_test::CineZoneTest;

namespace {

class CineSyncTest : public CineZoneTest {
protected:
    // The answer of the zone after an update in the mode: (has, live, mode);
    // live starts at -7 so that an untouched value shows.
    std::tuple<bool, int, int> askIn(CSupportECGSync* zone, int mode)
    {
        setMode(mode);
        zone->Update(false);
        int live = -7;
        // Starts at -1, a mode the loop below never sets, so a mode the zone failed to write would
        // show.
        imagingMode recorded = imagingMode(-1);
        const bool has = zone->HasSpectralCine(&live, &recorded);
        return {has, live, int(recorded)};
    }
};

TEST_F(CineSyncTest, OnlyTheTimeLineModesHaveASpectralCine)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", 10, 30);
    addDisplay<CineSpectrumDisplay>(DISPLAY_SPECTRUM, "s", 100, 300)->setLive(1);
    auto* zone = make<CZoneCineAdvanced>(0);
    ASSERT_NE(zone, nullptr);
    for (int mode = 0; mode < 28; ++mode) {
        const bool expected = mode == 1 || mode == 3 || mode == 4 || mode == 11 || mode == 14 || mode == 15 ||
                              mode == 17 || mode == 19;
        const auto [has, live, recorded] = askIn(zone, mode);
        EXPECT_EQ(has, expected) << mode;
        EXPECT_EQ(recorded, mode);
        // The display's live is 1, so modes 1, 15 and 17 can be told from the rest: mode 3 passes
        // on that 1, while mode 17 answers 2.
        if (!expected)
            EXPECT_EQ(live, -7) << "untouched in mode " << mode;
        else if (mode == 1 || mode == 15 || mode == 17)
            EXPECT_EQ(live, 2) << mode;
        else
            EXPECT_EQ(live, 1) << "the spectrum display's live in mode " << mode;
    }
    // Null pointers are allowed.
    askIn(zone, 3);
    EXPECT_TRUE(zone->HasSpectralCine(nullptr, nullptr));
}

TEST_F(CineSyncTest, LiveIsZeroWithoutASpectrumDisplayAndTwoInTheMModes)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", 10, 30);
    auto* zone = make<CZoneCineAdvanced>(0);
    EXPECT_EQ(askIn(zone, 3), std::make_tuple(true, 0, 3));
    EXPECT_EQ(askIn(zone, 19), std::make_tuple(true, 0, 19));
    EXPECT_EQ(askIn(zone, 17), std::make_tuple(true, 2, 17));
    // The first spectrum display counts; another live value does not move the M modes.
    addDisplay<CineSpectrumDisplay>(DISPLAY_SPECTRUM, "s1", 100, 300)->setLive(0);
    // If this second display were the one asked, mode 4 would answer 2 and not 0.
    addDisplay<CineSpectrumDisplay>(DISPLAY_SPECTRUM, "s2", 100, 300)->setLive(2);
    EXPECT_EQ(askIn(zone, 4), std::make_tuple(true, 0, 4));
    EXPECT_EQ(askIn(zone, 15), std::make_tuple(true, 2, 15));
}

TEST_F(CineSyncTest, ACopyAnswersWithItsSourcesModeUntilItsOwnUpdate)
{
    auto* source = make<CZoneCineAdvanced>(0);
    setMode(3);
    source->Update(false);
    ZoneFactory::ZonePtr made = ZoneFactory::CreateZoneObject(entry(0).info);
    auto* copy = dynamic_cast<CSupportECGSync*>(made.get());
    ASSERT_NE(copy, nullptr);
    copy->CopyInit(source);
    // The current mode moves to 0 while the copy has had no Update, so an answer of 3 can only be
    // the mode taken over by CopyInit.
    setMode(0);
    imagingMode mode = imagingMode(-1);
    EXPECT_TRUE(copy->HasSpectralCine(nullptr, &mode));
    EXPECT_EQ(mode, 3);
    copy->Update(false);
    EXPECT_FALSE(copy->HasSpectralCine(nullptr, &mode));
    EXPECT_EQ(mode, 0);
}

} // namespace
