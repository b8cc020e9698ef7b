/*
 * Checks the review of a frozen cine without an ECG zone: choosing frames, moving markers,
 * playing, changing speed and switching the working display. A test adds displays, calls showCine
 * with a mode and drives the zone by DoAction numbers or by variables followed by Update. The
 * displays write what they are asked to do into the shared call list, which take() returns and
 * empties, so a take() before a step limits the next check to that step. Playback is stepped by
 * calling ScrollCine directly rather than by waiting for the timer.
 */
#include "CineZoneFixture.h"
#include "ZoneFeedback.h"

#include "actions/CProActionCollection.h"

#include <gtest/gtest.h>

#include <algorithm>

using zones_test::CineBDisplay;
using zones_test::CineSpectrumDisplay;
using zones_test::CineZoneTest;
using Calls = std::vector<std::string>;

namespace {

class CineReviewTest : public CineZoneTest {
protected:
    // A B cine of 100 frames and a spectral one of 1000 lines shown 400
    // pixels wide, with live 2.
    void dualDisplays(int bFrames = 100, int lines = 1000)
    {
        b = addDisplay<CineBDisplay>(DISPLAY_B, "b", bFrames, 30);
        s = addDisplay<CineSpectrumDisplay>(DISPLAY_SPECTRUM, "s", lines, 1000);
        s->setLive(2);
    }
    // Counts the logged actions that begin with "Mmt Clear All|"; rfind with position 0 is a
    // prefix test, so the rest of the text doesn't matter.
    int clearCommands(zones_test::ZoneActionLog& log)
    {
        const std::vector<std::wstring> actions = log.actions();
        return int(std::count_if(actions.begin(), actions.end(),
                                 [](const std::wstring& a) { return a.rfind(L"Mmt Clear All|", 0) == 0; }));
    }

    // Borrowed pointers, null until a test adds the displays; once the display collection is
    // destroyed they must be set again.
    CineBDisplay* b = nullptr;
    CineSpectrumDisplay* s = nullptr;
};

TEST_F(CineReviewTest, AFrameIsChosenOnlyInRangeWhileStoppedAndWithAZoneCollection)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", 10, 30);
    auto* zone = showCine(0);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetTotalFrameCount(), 10);
    EXPECT_EQ(zone->GetCurrentFrame(), 9);
    EXPECT_EQ(zone->GetCineDirection(), ZoneCineJustFrozen);
    calls.take();
    // Ten frames are numbered 0 to 9, so these are the first values outside on either side.
    for (int frame : {-1, 10})
        EXPECT_FALSE(zone->SetCurFrame(frame, true)) << frame;
    // Frame 3 is in range, yet with false as the second argument it is refused and no display is
    // called.
    EXPECT_FALSE(zone->SetCurFrame(3, false));
    EXPECT_TRUE(calls.take().empty());

    zones_test::ZoneActionLog log;
    EXPECT_TRUE(zone->SetCurFrame(4, true));
    EXPECT_EQ(calls.take(), Calls{"b.frame(4,1,1)"});
    // A frame chosen by the user clears the measurements once; frames shown by playing do not, as
    // the next test checks.
    EXPECT_EQ(clearCommands(log), 1);

    CZone::m_pZones = nullptr;
    EXPECT_FALSE(zone->SetCurFrame(5, true));
    // Put back at once, so that the refusal below comes from playing and not from the missing
    // collection.
    CZone::m_pZones = zoneCollection.get();
    zone->Start(true);
    ASSERT_TRUE(zone->IsPlaying());
    EXPECT_FALSE(zone->SetCurFrame(5, true));
    zone->Stop();
    // Start(true) went to the start marker, frame 0, and the refused frame 5 left no trace.
    EXPECT_EQ(zone->GetCurrentFrame(), 0);
}

TEST_F(CineReviewTest, FramesShownByPlayingClearNoMeasurementsAndPlayingLoopsWithinTheMarkers)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", 20, 30);
    auto* zone = showCine(0);
    // Action 11 moves the start marker up by one and 14 the end marker down by one, so 20 frames
    // play from 1 to 18.
    zone->DoAction(11, 0);
    zone->DoAction(14, 0);
    ASSERT_EQ(zone->GetFirstFrame(), 1);
    ASSERT_EQ(zone->GetLastFrame(), 18);
    zone->Start(true);
    ASSERT_EQ(zone->GetCurrentFrame(), 1);
    zones_test::ZoneActionLog log;
    // 17 steps lead from 1 exactly onto the end marker at 18; the wrap comes only with the step
    // after it.
    for (int i = 0; i < 17; ++i)
        zone->ScrollCine(1);
    EXPECT_EQ(zone->GetCurrentFrame(), 18);
    zone->ScrollCine(1);
    EXPECT_EQ(zone->GetCurrentFrame(), 1) << "forward past the end marker";
    EXPECT_EQ(clearCommands(log), 0);

    // Playing backward begins at the end marker, the mirror of the forward start.
    zone->Start(false);
    EXPECT_EQ(zone->GetCurrentFrame(), 18);
    EXPECT_EQ(zone->GetCineDirection(), ZoneCineBackward);
    for (int i = 0; i < 17; ++i)
        zone->ScrollCine(1);
    EXPECT_EQ(zone->GetCurrentFrame(), 1);
    zone->ScrollCine(1);
    EXPECT_EQ(zone->GetCurrentFrame(), 18) << "backward past the start marker";
    // Late periods come as one count.
    zone->ScrollCine(5);
    // Five periods are taken in one call: 18 - 5 = 13.
    EXPECT_EQ(zone->GetCurrentFrame(), 13);
    zone->Stop();
    EXPECT_EQ(zone->GetCineDirection(), ZoneCineStopped);
}

TEST_F(CineReviewTest, AOneFrameCineCannotPlay)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", 1, 30);
    auto* zone = showCine(0);
    EXPECT_EQ(zone->GetTotalFrameCount(), 1);
    // Action 3 toggles playing; with a single frame it has no effect, and the timer period stays
    // 0.
    zone->DoAction(3, 0);
    EXPECT_FALSE(zone->IsPlaying());
    EXPECT_EQ(zone->GetTimerPeriod(), 0);
}

TEST_F(CineReviewTest, ThePeriodAndTheFramesPerTickFollowTheMode)
{
    dualDisplays();
    // The rate set here, not the display's own 30, decides the step: 60 / 30 gives 2 frames per
    // tick.
    CZone::m_bFrameRate = 60.0;
    auto* zone = showCine(0);
    zone->Start(true);
    EXPECT_EQ(zone->GetTimerPeriod(), 33);
    EXPECT_DOUBLE_EQ(zone->GetFramesPerTick(), 2.0) << "the B rate / 30";
    zone->Stop();
    // The review is left before the mode changes and begun again by action 0, so that the zone
    // picks its working display for the new mode.
    zone->DoAction(1, 0);

    setMode(3);
    zone->Update(false);
    zone->DoAction(0, 0);
    ASSERT_EQ(zone->GetActiveDisplay(), 1);
    zone->Start(true);
    EXPECT_EQ(zone->GetTimerPeriod(), 31);
    EXPECT_DOUBLE_EQ(zone->GetFramesPerTick(), 1000.0 / 30) << "the line rate / 30";
    zone->ChangePlaybackSpeed(true, false);
    EXPECT_TRUE(zone->IsPlaying()) << "a speed change restarts the timer";
    // At double speed the period is halved in whole milliseconds: 31 / 2 gives 15.
    EXPECT_EQ(zone->GetTimerPeriod(), 15);
    zone->Stop();
}

TEST_F(CineReviewTest, TheSpeedHoldsAtItsEndsOrWraps)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", 10, 30);
    auto* zone = showCine(0);
    struct Step {
        bool faster;
        bool wrap;
        double expected;
    };
    // Each step starts from the speed the one before left, so the order matters. Without wrap the
    // speed holds at 2.0 and 0.125. Wrapping is not symmetric: faster from 2.0 goes to 0.125, but
    // slower from 0.125 goes to 1.0.
    const Step steps[] = {{true, false, 2.0},  {true, false, 2.0},   {true, true, 0.125}, {false, false, 0.125},
                          {true, true, 0.25},  {false, true, 0.125}, {false, true, 1.0},  {false, false, 0.5}};
    for (const Step& step : steps) {
        zone->ChangePlaybackSpeed(step.faster, step.wrap);
        EXPECT_DOUBLE_EQ(zone->GetPlaybackSpeed(), step.expected) << step.faster << step.wrap;
    }
}

// The markers always keep at least one frame between their positions. With 6 frames the start
// marker stops at 4 below the end marker at 5, which then cannot move down; with the start back at
// 0 the end marker can go down to 1.
TEST_F(CineReviewTest, TheMarkerStepsStopShortOfEachOtherAndAtTheLastFrame)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", 6, 30);
    auto* zone = showCine(0);
    for (int i = 0; i < 10; ++i)
        zone->DoAction(11, 0);
    EXPECT_EQ(zone->GetFirstFrame(), 4);
    EXPECT_EQ(zone->GetCineDirection(), ZoneCineStopped);
    for (int i = 0; i < 10; ++i)
        zone->DoAction(14, 0);
    EXPECT_EQ(zone->GetLastFrame(), 5);
    for (int i = 0; i < 10; ++i)
        zone->DoAction(12, 0);
    EXPECT_EQ(zone->GetFirstFrame(), 0);
    for (int i = 0; i < 10; ++i)
        zone->DoAction(14, 0);
    EXPECT_EQ(zone->GetLastFrame(), 1);
    for (int i = 0; i < 10; ++i)
        zone->DoAction(13, 0);
    EXPECT_EQ(zone->GetLastFrame(), 5);
    // The shown frame has followed the end marker, the last one moved.
    EXPECT_EQ(zone->GetCurrentFrame(), 5);
}

TEST_F(CineReviewTest, WithoutAnEcgZoneTheBeatStepsMoveTenFrames)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", 50, 30);
    auto* zone = showCine(0);
    zone->DoAction(21, 0);
    EXPECT_EQ(zone->GetFirstFrame(), 10);
    zone->DoAction(24, 0);
    EXPECT_EQ(zone->GetLastFrame(), 39);
    // Without waves, actions 25 and 26 move the shown frame and not the markers. It stood on the
    // end marker, so 39 becomes 29, then 19, and the next step is held at the start marker, 10.
    zone->DoAction(26, 0);
    EXPECT_EQ(zone->GetCurrentFrame(), 29);
    zone->DoAction(26, 0);
    zone->DoAction(26, 0);
    EXPECT_EQ(zone->GetCurrentFrame(), 10) << "not before the start marker";
    zone->DoAction(25, 0);
    EXPECT_EQ(zone->GetCurrentFrame(), 20);
    zone->DoAction(22, 0);
    EXPECT_EQ(zone->GetFirstFrame(), 0);
    zone->DoAction(23, 0);
    zone->DoAction(23, 0);
    EXPECT_EQ(zone->GetLastFrame(), 49) << "limited to the last frame";
}

TEST_F(CineReviewTest, SwitchingTheWorkingDisplayKeepsTheTimePosition)
{
    dualDisplays();
    auto* zone = showCine(3);
    ASSERT_EQ(zone->GetActiveDisplay(), 1);
    ASSERT_EQ(zone->GetTotalFrameCount(), 1000);
    zone->DoAction(19, 0);
    EXPECT_EQ(zone->GetActiveDisplay(), 0);
    EXPECT_EQ(zone->GetTotalFrameCount(), 100);
    EXPECT_EQ(zone->GetCurrentFrame(), 99) << "the last line is the last frame";
    zone->SetCurFrame(50, true);
    zone->DoAction(18, 0);
    EXPECT_EQ(zone->GetActiveDisplay(), 1);
    EXPECT_EQ(zone->GetCurrentFrame(), 500);
    // The marker range changes with the display too, from 100 frames back to 1000 lines.
    EXPECT_EQ(zone->GetLastFrame(), 999);
    zone->DoAction(20, 0);
    EXPECT_EQ(zone->GetActiveDisplay(), 1) << "already on the time-line";
    zone->DoAction(19, 0);
    EXPECT_EQ(zone->GetActiveDisplay(), 0);
    EXPECT_EQ(zone->GetCurrentFrame(), 50);
}

// A spectral display exists here, but mode 0 does not review it, so none of the three actions may
// leave display 0.
TEST_F(CineReviewTest, BOnlyModesIgnoreTheWorkingDisplayActions)
{
    dualDisplays();
    auto* zone = showCine(0);
    for (int action : {18, 19, 20}) {
        zone->DoAction(action, 0);
        EXPECT_EQ(zone->GetActiveDisplay(), 0) << action;
    }
}

// Each of the two B displays keeps its own frame while the other one works: 7 on the left, 3 on
// the right. Going live drops both, so after the next freeze the left one opens on its last frame,
// 29, and not on 7.
TEST_F(CineReviewTest, AWorkingDisplayChosenByItsVariableReturnsToItsRememberedFrame)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "left", 30, 30);
    addDisplay<CineBDisplay>(DISPLAY_B, "right", 20, 30);
    auto* zone = showCine(6);
    ASSERT_EQ(zone->GetActiveDisplay(), 0);
    zone->SetCurFrame(7, true);
    setInt(0, "Live (Dual modes)", 1);
    zone->Update(false);
    EXPECT_EQ(zone->GetActiveDisplay(), 1);
    EXPECT_EQ(zone->GetCurrentFrame(), 19) << "nothing remembered: the last frame";
    zone->SetCurFrame(3, true);
    setInt(0, "Live (Dual modes)", 0);
    zone->Update(false);
    EXPECT_EQ(zone->GetCurrentFrame(), 7);
    setInt(0, "Live (Dual modes)", 1);
    zone->Update(false);
    EXPECT_EQ(zone->GetCurrentFrame(), 3);
    // Live again: nothing is remembered any more.
    freeze(false);
    zone->Update(false);
    EXPECT_FALSE(zone->IsWindowVisible());
    freeze(true);
    setInt(0, "Live (Dual modes)", 0);
    zone->Update(false);
    EXPECT_EQ(zone->GetCurrentFrame(), 29);
}

TEST_F(CineReviewTest, TheTimeLineWindowShowsTheNewestLinesAfterFreezingAndTheCursorMovesBack)
{
    b = addDisplay<CineBDisplay>(DISPLAY_B, "b", 80, 30);
    s = addDisplay<CineSpectrumDisplay>(DISPLAY_SPECTRUM, "s", 800, 300, 400);
    s->setLive(2);
    auto* zone = showCine(3);
    EXPECT_EQ(calls.take(), (Calls{"s.playing(0)", "s.frame(400,1,1)", "b.frame(79,1,1)"}));
    EXPECT_EQ(zone->GetCursorPosition(), 399);
    zone->DoAction(16, 0);
    EXPECT_EQ(zone->GetCurrentFrame(), 798);
    EXPECT_EQ(zone->GetCursorPosition(), 398);
    EXPECT_EQ(calls.take(), (Calls{"s.playing(0)", "b.frame(80,1,1)"})) << "no scrolling";
    zone->SetCurFrame(400, true);
    EXPECT_EQ(zone->GetCursorPosition(), 0);
    zone->SetCurFrame(399, true);
    EXPECT_EQ(zone->GetCursorPosition(), 0);
    EXPECT_EQ(calls.take(), (Calls{"s.playing(0)", "b.frame(40,1,1)", "s.playing(0)", "s.frame(399,1,1)",
                                   "b.frame(40,1,1)"}));
}

TEST_F(CineReviewTest, TheShownFrameIsProcessedAsTheModeAsks)
{
    struct Case {
        const char* what;
        int mode;
        int workingDisplay;
        Calls expected;
    };
    const Case cases[] = {
        {"without a time-line", 0, 0, {"b.frame(99,1,1)"}},
        {"time-line working", 3, 1, {"s.playing(0)", "s.frame(600,1,1)", "b.frame(99,1,1)"}},
        {"B working", 3, 0, {"b.playing(0)", "b.frame(99,1,1)", "s.frame(600,1,1)"}},
        {"vector Doppler", 19, 1, {"s.playing(0)", "s.frame(600,1,1)", "b.frame(99,1,1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from fresh displays. The zones go before the displays are terminated,
        // and CZone::m_displays must point to the new collection before showCine makes the next
        // zone.
        zones.clear();
        displays->Terminate();
        CDisplayCollection::DestroyInstance();
        displays = CDisplayCollection::GetInstance();
        CZone::m_displays = displays;
        dualDisplays();
        setInt(0, "Live (Dual modes)", c.workingDisplay);
        auto* zone = showCine(c.mode);
        // In mode 3 the display's live 2 opens the review on the time-line even with the variable
        // at 0, so the B image has to be chosen by action.
        if (c.mode == 3 && c.workingDisplay == 0)
            zone->DoAction(19, 0);
        calls.take();
        // Action 36 has the shown frame processed again without moving it; the calls show the
        // working display being served first.
        zone->DoAction(36, 0);
        EXPECT_EQ(zone->GetActiveDisplay(), c.workingDisplay);
        EXPECT_EQ(calls.take(), c.expected);
    }
}

// In mode 13 the frames are counted in volumes: 40 frames at 4 per volume give 10, the last being
// 9. In mode 20 they count singly again, up to 39, and the inactive second display gets no call.
TEST_F(CineReviewTest, FourDAndBiplaneProcessTheirOwnWay)
{
    auto* first = addDisplay<CineBDisplay>(DISPLAY_B, "b", 40, 30);
    addDisplay<CineBDisplay>(DISPLAY_B, "c", 40, 30)->setActive(false);
    setInt(0, "Live 3D Frames", 4);
    auto* zone = showCine(13);
    EXPECT_EQ(zone->GetTotalFrameCount(), 10);
    EXPECT_EQ(calls.take(), Calls{"b.frame(9,1,1)"});
    zone->DoAction(1, 0);
    setMode(20);
    zone->Update(false);
    setInt(0, "Live 3D Frames", 1);
    zone->DoAction(0, 0);
    EXPECT_EQ(calls.take(), Calls{"b.frame(39,1,1)"}) << "only the active displays";
    // The zone also hands its state on to the display.
    EXPECT_EQ(first->cineState(), ZoneCineJustFrozen);
}

TEST_F(CineReviewTest, PlayingForwardOnTheTimeLineReplaysTheSoundOfTheNewLines)
{
    dualDisplays();
    auto* zone = showCine(3);
    zone->Start(true);
    ASSERT_EQ(zone->GetCurrentFrame(), 0);
    zone->ScrollCine(1);
    // The calls of the first tick are dropped; the second is checked, when there are lines already
    // passed to play from.
    calls.take();
    zone->ScrollCine(1);
    // 1000 lines/s at 30 ticks/s are about 33 lines per tick, the 33 of the sound call. While
    // playing, the display is told 1 instead of 0.
    EXPECT_EQ(calls.take(), (Calls{"s.playing(1)", "s.audio(33,33)", "b.frame(3,0,1)"}));
    zone->Stop();
}

TEST_F(CineReviewTest, AutoGainReprocessesTheBImageForItsOddValues)
{
    b = addDisplay<CineBDisplay>(DISPLAY_B, "b", 10, 30);
    auto* zone = showCine(0);
    for (int value : {-1, 0, 1, 2, 3, 4, 5}) {
        setInt(0, "Auto Gain Enable", value);
        calls.take();
        zone->Update(false);
        // Listed one by one because -1 is odd as well but must not reprocess the image.
        const bool expected = value == 1 || value == 3 || value == 5;
        EXPECT_EQ(calls.take(), expected ? Calls{"b.frame(9,0,1)"} : Calls{}) << value;
    }
}

TEST_F(CineReviewTest, PanoramicViewHidesTheZone)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", 10, 30);
    auto* zone = showCine(0);
    ASSERT_TRUE(zone->IsShown());
    setInt(0, "Pano View", 1);
    zone->Update(false);
    EXPECT_FALSE(zone->IsShown());
    // The cine is still frozen with its frames, but a hidden zone no longer counts as active.
    EXPECT_FALSE(zone->IsCineActive());
}

TEST_F(CineReviewTest, ThePlayAndSpeedLabelsArePublished)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", 10, 30);
    auto* zone = showCine(0);
    // Stopped once, the play control offers to play.
    zone->DoAction(3, 0);
    zone->DoAction(3, 0);
    zones_test::FeedbackConsumer feedback;
    feedback.listen(ActionStateInfo(L"Cine", ActionStateType(0)));
    feedback.listen(ActionStateInfo(L"Cine", ActionStateType(0), L"currentcineframe"));
    // A new consumer hears the last texts first.
    feedback.arrivals.clear();
    // The text names what the next press would do, so starting publishes "Stop" and stopping
    // "Play". Action 27 alternates the other label between fast and slow.
    zone->DoAction(3, 0);
    zone->DoAction(3, 0);
    zone->DoAction(27, 0);
    zone->DoAction(27, 0);
    EXPECT_EQ(feedback.arrivals, (std::vector<std::wstring>{L"|Stop|", L"|Play|",
                                                            L"currentcineframe|Current fast|",
                                                            L"currentcineframe|Current slow|"}));
}

} // namespace

namespace {

TEST_F(CineReviewTest, TheFrameRateAndTheFramesLeftFollowTheWorkingDisplay)
{
    dualDisplays(100, 401);
    auto* zone = showCine(3);
    ASSERT_EQ(zone->GetActiveDisplay(), 1);
    EXPECT_DOUBLE_EQ(zone->GetFrameRate(), 1000.0) << "the line rate";
    // One position left over is not enough to scroll through: 401 - 400 = 1 fails, while the 402
    // lines set below leave 2.
    EXPECT_FALSE(zone->HasFrames(1)) << "401 lines less a window of 400";
    EXPECT_TRUE(zone->HasFrames(0));
    // Only displays 0 and 1 exist, so index 2 has no frames.
    EXPECT_FALSE(zone->HasFrames(2));
    zone->DoAction(19, 0);
    EXPECT_DOUBLE_EQ(zone->GetFrameRate(), 30.0) << "the B rate";
    s->frames = 402;
    EXPECT_TRUE(zone->HasFrames(1));
    zone->DoAction(1, 0);
    setMode(13);
    zone->Update(false);
    setInt(0, "Live 3D Frames", 60);
    EXPECT_FALSE(zone->HasFrames(0)) << "100 frames are one volume of 60";
    // 100 frames at 25 per volume are 4 volumes; no Update is needed, as the answer follows the
    // variable directly.
    setInt(0, "Live 3D Frames", 25);
    EXPECT_TRUE(zone->HasFrames(0));
}

} // namespace
