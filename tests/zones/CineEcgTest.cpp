/*
 * Runs the cine zone and the ECG zone together and checks that frames, markers and R-wave peaks
 * stay paired. A test adds its displays first, then start() lays out both zones, freezes the ECG
 * and begins the review; after that DoAction numbers drive the cine zone and both zones are read
 * back. With 850 samples over 85 frames one frame covers 10 samples, so the wave at 590 belongs to
 * frame 59.
 */
#include "CineEcgFixture.h"

#include "platform/Window.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using zones_test::CineBDisplay;
using zones_test::CineSpectrumDisplay;
using zones_test::CineZoneTest;
using zones_test::TestEcgConnection;

using zones_test::CineEcgTest;

namespace {

constexpr int kSamples = zones_test::kCineEcgSamples;
constexpr int kFrames = zones_test::kCineEcgFrames;

TEST_F(CineEcgTest, FramesAndSamplesPairEndToEnd)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", kFrames, 30);
    ASSERT_TRUE(start(0));
    ASSERT_TRUE(ecg->IsEcgShown());
    ASSERT_EQ(cine->GetEcgZonePtr(), ecg);
    EXPECT_FALSE(ecg->GetTrace()->IsRunning()) << "the review stops the trace";
    EXPECT_EQ(ecg->GetCineCount(), kSamples);
    // The ends are pinned to each other: the last frame gives sample 849, not 840. In between,
    // frame 40 gives 400, and 404, inside that frame, maps back to 40.
    EXPECT_EQ(cine->GetEcgIndex(kFrames - 1), kSamples - 1);
    EXPECT_EQ(cine->GetDisplayIndex(kSamples - 1), kFrames - 1);
    EXPECT_EQ(cine->GetEcgIndex(40), 400);
    EXPECT_EQ(cine->GetDisplayIndex(404), 40);
    EXPECT_EQ(ecg->GetPeak(0), 410);
    EXPECT_EQ(ecg->GetPeak(1), 770);
    // The strip follows the shown frame: 85 frames at 30 frames/s keep the
    // last 566 samples, and the last frame stands on the last of them.
    EXPECT_EQ(ecg->GetEcgLeftMostIndex(), kSamples - 566);
    EXPECT_EQ(ecg->GetCursorPosition(), 565);
}

TEST_F(CineEcgTest, RapidMarkerStepsGoFromBeatToBeat)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", kFrames, 30);
    ASSERT_TRUE(start(0));
    ASSERT_EQ(cine->GetLastFrame(), kFrames - 1);

    // End marker a beat earlier, at the wave of 590; the start marker on 410.
    cine->DoAction(24, 0);
    EXPECT_EQ(cine->GetLastFrame(), 59);
    EXPECT_EQ(ecg->GetPeak(1), 590);
    cine->DoAction(21, 0);
    EXPECT_EQ(cine->GetFirstFrame(), 41);
    // Both marked beats one beat later, then back.
    cine->DoAction(25, 0);
    EXPECT_EQ(cine->GetFirstFrame(), 59);
    EXPECT_EQ(cine->GetLastFrame(), 77);
    cine->DoAction(26, 0);
    EXPECT_EQ(cine->GetFirstFrame(), 41);
    EXPECT_EQ(cine->GetLastFrame(), 59);
    // "Cine End Marker Inc (Rapid)": to the next wave, then 10 frames up to the last.
    cine->DoAction(23, 0);
    EXPECT_EQ(cine->GetLastFrame(), 77);
    // No wave lies after 770, so this step is the plain one of ten frames, and 77 + 10 stops at
    // the last frame, 84.
    cine->DoAction(23, 0);
    EXPECT_EQ(cine->GetLastFrame(), kFrames - 1);
    // A slow step takes the ECG peak along.
    cine->DoAction(14, 0);
    EXPECT_EQ(ecg->GetPeak(1), cine->GetEcgIndex(kFrames - 2));
}

TEST_F(CineEcgTest, WithoutTheEcgTheRapidStepIsTenFrames)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", kFrames, 30);
    layout(0, false);
    ASSERT_NE(cine, nullptr);
    review();
    // Without an ECG zone there is no sample to pair with, which is reported as -1.
    EXPECT_EQ(cine->GetEcgIndex(3), -1);
    cine->DoAction(24, 0);
    EXPECT_EQ(cine->GetLastFrame(), kFrames - 11);
}

TEST_F(CineEcgTest, SwitchingToTheTimeLineAlignsTheMarkersToTheEcgPeaks)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", kFrames, 30);
    addDisplay<CineSpectrumDisplay>(DISPLAY_SPECTRUM, "s", kSamples, 300)->setLive(2);
    ASSERT_TRUE(start(3));
    ASSERT_TRUE(ecg->IsEcgShown());
    ASSERT_EQ(cine->GetActiveDisplay(), 1) << "live 2 reviews on the time-line";
    // The markers are aligned on the way to the time-line, so the review has to leave it first: 19
    // goes to the B image, 20 back.
    cine->DoAction(19, 0);
    ASSERT_EQ(cine->GetActiveDisplay(), 0);
    cine->DoAction(20, 0);
    ASSERT_EQ(cine->GetActiveDisplay(), 1);
    // One line per ECG sample: the markers land on the peaks.
    EXPECT_EQ(cine->GetFirstFrame(), ecg->GetPeak(0));
    EXPECT_EQ(cine->GetLastFrame(), ecg->GetPeak(1));
    EXPECT_EQ(cine->GetCurrentFrame(), ecg->GetPeak(1));
}

TEST_F(CineEcgTest, TheHostsComputedDelaysReinitialiseTheFrozenCine)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", kFrames, 30);
    ASSERT_TRUE(start(0));
    // Moving the end marker also takes the zone out of the just-frozen state, so that the later
    // reset can be seen.
    cine->DoAction(24, 0);
    ASSERT_EQ(cine->GetLastFrame(), 59);
    ASSERT_NE(cine->GetCineDirection(), ZoneCineJustFrozen);
    ASSERT_TRUE(platform::postMessage(ecg->GetSafeHwnd(), WM_ECG_COMPUTED_DELAYS, 0, 1));
    // The message is only posted; nothing changes until the Qt loop runs and delivers it.
    ASSERT_TRUE(runQtUntil([&] { return cine->GetLastFrame() == kFrames - 1; }));
    EXPECT_EQ(cine->GetCineDirection(), ZoneCineJustFrozen);
    EXPECT_EQ(cine->GetFirstFrame(), 0);
}

TEST_F(CineEcgTest, AClipCopyOfTheCineOwnsACopyOfTheEcgZone)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", kFrames, 30);
    ASSERT_TRUE(start(0));
    {
        // made owns the copy and destroys it at the end of this block, before the last two checks.
        ZoneFactory::ZonePtr made = ZoneFactory::CreateZoneObject(entry(0).info);
        auto* copy = dynamic_cast<CZoneCine*>(made.get());
        ASSERT_NE(copy, nullptr);
        copy->CopyInit(cine);
        CZoneECG* ecgCopy = copy->GetEcgZonePtr();
        ASSERT_NE(ecgCopy, nullptr);
        EXPECT_NE(ecgCopy, ecg);
        EXPECT_TRUE(ecgCopy->GetTrace()->IsCopy());
        EXPECT_EQ(ecgCopy->GetPeak(1), ecg->GetPeak(1));
        EXPECT_EQ(copy->GetEcgIndex(kFrames - 1), kSamples - 1);
    }
    // The end of the copied ECG zone must leave the live zone's callbacks and the shared trace
    // pointer in place.
    EXPECT_TRUE(connection.callbacksInstalled());
    EXPECT_EQ(CECGTrace::m_instance.load(), ecg->GetTrace());
}

} // namespace
