/*
 * Steps the automatic B gain by hand through its runs and checks the state left in "Auto B Enable"
 * after each step. `pass` stands for the host's update pass, in which the strategy takes up
 * changed variables, and `frame` delivers one display frame and returns the resulting state. A run
 * goes from 1 to 5, which waits for a frame made with the curve, and then to 0; it stops at 3
 * first when the operator's settings have to be cleared. The order of passes and frames matters,
 * because a state or gain written by a frame is acted on in the following pass.
 */
#include "AutoGainFixture.h"

#include "Strategy/StrategyFactory.h"
#include "platform/Window.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <filesystem>

using namespace strategy_test;

namespace {

using AutoGainRun = AutoGainTest;

// Uniform frames of 40 against targets of 102 with the gain at 50 %: every
// region wants 10 log10 of the input level ratio, 6.08 dB or 10.1 % of the
// 60 dB digital range, which over the flat user TGC (-0.2 %) gives 10.
const std::vector<int> kCurveOf40(100, 10);

TEST_F(AutoGainRun, ANewListenerWaitsForTheIdleState)
{
    // No pass runs in this test, so -1 can only change through the frame path. A run already under
    // way when the strategy is made, here state 3, is not joined halfway.
    EXPECT_EQ(gain().m_readFrameAction, -1);
    folders.Set("Auto B Enable", 3);
    frame(true);
    EXPECT_EQ(gain().m_readFrameAction, -1) << "not idle yet";
    folders.Set("Auto B Enable", 0);
    frame(true);
    EXPECT_EQ(gain().m_readFrameAction, 0);
    const int reads = display.reads;
    frame(true);
    EXPECT_EQ(display.reads, reads) << "idle frames are not looked at";
}

TEST_F(AutoGainRun, AFlatUnsaturatedStartGoesStraightToACurve)
{
    pass(1);
    EXPECT_EQ(frame(false), 5) << "the first frame of a run is measured whatever its flag";
    EXPECT_EQ(curve(), kCurveOf40);
    EXPECT_EQ(folders.Int("B overall gain"), 0);
    EXPECT_EQ(folders.Get<UGainCurve>("User TGC Curve"), UGainCurve(127));

    EXPECT_EQ(pass(), std::set<std::string>{});
    EXPECT_EQ(frame(false), 5) << "waits for a frame made with the curve";
    // The new-frame flag alone makes the difference here: nothing else in the display changed
    // since the call above.
    EXPECT_EQ(frame(true), 0);
    pass();
    EXPECT_EQ(curve(), kCurveOf40) << "the curve stays after the run";
    EXPECT_EQ(gain().m_readFrameAction, 0);
}

// A curve is made from a frame of the gain it is applied to: "B overall
// gain" 0, the user TGC flat and no curve.
TEST_F(AutoGainRun, AnOperatorTGCOrGainOrASaturatedRegionIsResetBeforeAnyCurve)
{
    // Each case also starts from gain 1200 and the curve {3, 3}. The first two add a TGC of 200 or
    // frames of 200; the third shows that gain and curve alone are enough for a reset.
    struct Case {
        const char* name;
        UGainCurve tgc;
        int brightness;
    } cases[] = {{"TGC not flat", UGainCurve(200), 40},
                 {"saturated", UGainCurve(127), 200},
                 {"operator's gain and an earlier curve", UGainCurve(127), 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folders.Set("User TGC Curve", c.tgc);
        folders.Set("B overall gain", 1200);
        folders.Set("Auto Gain Curve (Percent)", std::vector<int>{3, 3});
        display.fill([&](int) { return c.brightness; });
        pass(1);
        EXPECT_EQ(frame(false), 3);
        EXPECT_EQ(folders.Int("B overall gain"), 0);
        EXPECT_EQ(folders.Get<UGainCurve>("User TGC Curve"), UGainCurve(127));
        EXPECT_EQ(curve(), (std::vector<int>{3, 3})) << "no curve yet";

        // The reset is split in two: the frame wrote the gain and the TGC, and this pass clears
        // the curve and brings it to the 100 samples of the image depth.
        EXPECT_EQ(pass(), std::set<std::string>{"Auto Gain Curve (Percent)"});
        EXPECT_EQ(curve(), std::vector<int>(100, 0)) << "cleared for the measurement without it";
        EXPECT_EQ(frame(false), 3) << "a frame made before the reset";
        // Stands for the darker image after the reset. The later cases measure the same 40 as the
        // case before them, and a new curve is still expected.
        display.fill([](int) { return 40; });
        EXPECT_EQ(frame(true), 5);
        EXPECT_EQ(curve(), kCurveOf40) << "the gain percent is read again: 50 %";
        pass();
        EXPECT_EQ(frame(true), 0);
        pass();
    }
}

TEST_F(AutoGainRun, ResetClearsTheCurveAndEndsOnTheNextNewFrame)
{
    // Three values against a depth of 100, so the pass has to correct the length as well as zero
    // the curve.
    folders.Set("Auto Gain Curve (Percent)", std::vector<int>{4, 4, 4});
    EXPECT_EQ(pass(2), std::set<std::string>{"Auto Gain Curve (Percent)"});
    EXPECT_EQ(curve(), std::vector<int>(100, 0));
    EXPECT_EQ(frame(false), 2);
    EXPECT_EQ(frame(true), 0);
    EXPECT_EQ(curve(), std::vector<int>(100, 0));
}

TEST_F(AutoGainRun, NextCineBehavesAsIdleAndOnlyFitsTheCurve)
{
    folders.Set("Auto Gain Curve (Percent)", std::vector<int>{5, 6});
    // 4 is what action 3 sets, 0 is idle, and 9 is a value that no action sets; all three must
    // leave frames unread.
    for (int idle : {4, 0, 9}) {
        pass(idle);
        // The last value is repeated up to the image depth: {5, 6} becomes 5 followed by 99 sixes.
        std::vector<int> fitted(100, 6);
        fitted[0] = 5;
        EXPECT_EQ(curve(), fitted) << idle;
        // A pass that rewrote a fitted curve would report a change again, and a host that answers
        // changes with passes would not come to rest.
        EXPECT_EQ(pass(), std::set<std::string>{}) << "already fitted";
        const int reads = display.reads;
        EXPECT_EQ(frame(true), idle);
        EXPECT_EQ(display.reads, reads);
        // Back to two values, so that the next state has something to fit.
        folders.Set("Auto Gain Curve (Percent)", std::vector<int>{5, 6});
    }
}

TEST_F(AutoGainRun, FramesWithoutBDataChangeNothing)
{
    display.hasB = false;
    folders.Set("B overall gain", 700);
    // With B data a new frame would end state 2 at 0 and a run would set the gain of 700 to 0, so
    // both values staying shows that the frame was ignored.
    for (int state : {1, 2}) {
        pass(state);
        EXPECT_EQ(frame(true), state);
        EXPECT_EQ(folders.Int("B overall gain"), 700);
    }
}

TEST_F(AutoGainRun, SteadyRegionsKeepTheCurveOfTheLastRun)
{
    pass(1);
    ASSERT_EQ(frame(false), 5);
    pass();
    ASSERT_EQ(frame(true), 0);
    pass();
    // The same frames again with the same settings: within 4 of what each
    // region remembers, no new curve is written.
    folders.Set("Auto Gain Curve (Percent)", std::vector<int>{1, 2, 3});
    // Both halves are 3 away from the remembered 40, inside the limit of 4. Unlike an idle pass,
    // the pass for state 1 does not fit the curve, so {1, 2, 3} survives unless the frame writes
    // one.
    display.fill([](int y) { return y < 100 ? 43 : 37; });
    pass(1);
    EXPECT_EQ(frame(false), 5);
    EXPECT_EQ(curve(), (std::vector<int>{1, 2, 3}));
}

TEST_F(AutoGainRun, ActionsSetTheStateAndOthersAreRefused)
{
    const std::pair<int, int> actions[] = {{0, 2}, {1, 1}, {2, 0}, {3, 4}};
    for (const auto& [action, state] : actions) {
        EXPECT_TRUE(gain().DoAction(action, 99)) << action;
        EXPECT_EQ(enable(), state) << action;
    }
    for (int refused : {4, 5, -1}) {
        EXPECT_FALSE(gain().DoAction(refused, 1)) << refused;
        // 4 is left over from the last accepted action; a refused one must not write the state.
        EXPECT_EQ(enable(), 4) << refused;
    }
}

TEST_F(AutoGainRun, DiagnosticFilesOnlyWhereTheProfileNamesAFolder)
{
    ScratchFolder logs;
    pass(1);
    frame(false);
    EXPECT_TRUE(std::filesystem::is_empty(logs.path()));

    bound.reset();
    sysutil::WriteProfileStringW(L"Settings", L"AutoGainLogPath", logs.path().wstring().c_str());
    // The profile value has to be written before this, as the path is expected in the new strategy
    // before any pass has run.
    bound.emplace(folders, 12);
    // The first run's curve cleared, so that the second one is made as well.
    folders.Set("Auto Gain Curve (Percent)", std::vector<int>{});
    EXPECT_EQ(gain().m_logPath, logs.path().wstring());
    pass(1);
    frame(false);
    std::string overall, percent, original;
    for (int i = 0; i < 100; ++i) {
        // The overall percent is the original plus the new one: 50 + 10 = 60. Every value is
        // followed by a comma, the last included.
        overall += "60,";
        percent += "10,";
        original += "50,";
    }
    EXPECT_EQ(readFileBytes(logs.path() / "newOverallTGCPercent_dynamicreceptionfunction_.csv"), overall);
    EXPECT_EQ(readFileBytes(logs.path() / "newprecent_dynamicreceptionfunction_.csv"), percent);
    EXPECT_EQ(readFileBytes(logs.path() / "orgDigiTGCPercent_dynamicreceptionfunction_.csv"), original);
}

// Region geometries where the segment lines are undefined still give one
// value for every sample and touch nothing past the curve.
TEST_F(AutoGainRun, DegenerateSegmentsCoverEverySampleOnce)
{
    struct Case {
        const char* name;
        // `depth` becomes the bottom of "B Image Rect", `top` the top of "Target Region (TOP)",
        // `c3` the last target in percent and `range` the digital range in dB.
        int depth, top, c3, range;
        // Called with the display's own sample, 0 to 199, whatever the depth: `20 + y / 6` rises
        // from 20 to 53.
        std::function<int(int)> brightness;
        int n;
        // Where the curve is known: the same wish everywhere, or no range to
        // express one in.
        std::vector<int> curve = {};
    } cases[] = {
        {"middles on one sample", 2, 10, 40, 60, [](int y) { return y < 100 ? 30 : 60; }, 2},
        {"one sample", 1, 10, 40, 60, [](int y) { return y < 100 ? 30 : 60; }, 1},
        {"region 2 from sample 0", 100, -30, 19, 60, [](int y) { return 20 + y / 6; }, 100},
        {"parallel lines", 100, 10, 40, 60, [](int) { return 40; }, 100, kCurveOf40},
        {"no digital range", 100, 10, 40, 0, [](int y) { return 20 + y / 6; }, 100, std::vector<int>(100, 0)},
    };
    ScratchFolder logs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folders.Set("B Image Rect", URect(0, 0, 63, c.depth));
        folders.Set("Target Region (TOP)", URect(0, c.top, 100, 50));
        folders.Set("Target Brightness Curve", UCurve(40, 40, 40, c.c3));
        folders.Set("Max Digital Range (dB)", c.range);
        display.fill(c.brightness);
        // A new strategy has no brightness to remember: it computes a curve,
        // over none (the last case's is cleared).
        folders.Set("Auto Gain Curve (Percent)", std::vector<int>{});
        bound.reset();
        bound.emplace(folders, 12);
        pass(1);
        // Set directly, past the profile, and before the frame that writes the files.
        gain().m_logPath = logs.path().wstring();
        ASSERT_EQ(frame(false), 5);
        const auto& r = gain().m_regions;
        EXPECT_EQ(r[0].m_startSample, 0);
        EXPECT_EQ(r[1].m_startSample, r[0].m_endSample + 1);
        EXPECT_EQ(r[2].m_startSample, r[1].m_endSample + 1);
        EXPECT_EQ(r[2].m_endSample, c.n - 1);
        // An end one below the start is an empty region. The lengths add up to `n`, so with one
        // sample two of the three regions must be empty.
        for (const imgRegion& region : r)
            EXPECT_GE(region.m_endSample, region.m_startSample - 1);
        EXPECT_EQ(curve().size(), static_cast<std::size_t>(c.n));
        if (!c.curve.empty()) {
            EXPECT_EQ(curve(), c.curve);
        }
        // The file is replaced by each case: if it were appended to, the second case would find 2
        // + 1 commas instead of 1.
        const std::string values = readFileBytes(logs.path() / "newprecent_dynamicreceptionfunction_.csv");
        EXPECT_EQ(std::count(values.begin(), values.end(), ','), c.n);
    }
}

} // namespace

namespace {

TEST(AutoGainFactory, KindTwelveIsTheAutomaticBGain)
{
    {
        std::unique_ptr<Strategy> strategy = StrategyFactory::CreateType(StrategyType(12));
        ASSERT_NE(strategy, nullptr);
        EXPECT_NE(dynamic_cast<BImageGainAutoControlStrategy*>(strategy.get()), nullptr);
        EXPECT_EQ(strategy->GetInfo().type, 12);
        std::vector<varAssignments> list;
        strategy->GetVariablesToAssign(list);
        ASSERT_EQ(list.size(), 22u);
        EXPECT_STREQ(list.front().name, "Target Region (TOP)");
        EXPECT_STREQ(list.back().name, "Dyn Range Log Compression(dB)");
        EXPECT_EQ(list.back().access, ACCESS_END) << "read and write";
    }
    // The block above has already destroyed the strategy, which listens to this collection; the
    // fixture's TearDown keeps the same order.
    CDisplayCollection::DestroyInstance();
}

} // namespace

namespace {

// A host that has every change sent runs its update pass inside the write.
TEST_F(AutoGainRun, AHostThatSendsChangesRunsItsPassInsideTheWrite)
{
    int passes = 0;
    const HWND host = platform::createWindow([&](HWND, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message != WM_APP + 9)
            return 0;
        // The message carries ownership of the change set, so it is freed when the handler
        // returns.
        std::unique_ptr<VariableChangeSet> changed(reinterpret_cast<VariableChangeSet*>(lParam));
        ++passes;
        // Enters the strategy again while its own `DoAction` or frame call is still writing, so
        // whatever the pass reads must be in place before the write.
        pass();
        return 1;
    });
    CVariableCollection::SetMessaging(host, WM_APP + 9);
    const auto previous = CVariableCollection::SetUpdateOverride(CVariableCollection::UPDATE_SEND);

    EXPECT_TRUE(gain().DoAction(1, 0));
    EXPECT_EQ(gain().m_readFrameAction, 1);
    EXPECT_EQ(frame(false), 5);
    EXPECT_EQ(gain().m_readFrameAction, 5) << "the frame's change was taken at once";
    // One pass for the action and one for the frame, although the frame writes both a curve and
    // the state 5.
    EXPECT_EQ(passes, 2);

    // Override and messaging are static and outlast this test. Messaging is cleared before the
    // window goes, so that no later change is sent to a destroyed window.
    CVariableCollection::SetUpdateOverride(previous);
    CVariableCollection::SetMessaging(nullptr, 0);
    platform::destroyWindow(host);
}

} // namespace
