/*
 * Drives the "Triplex Active" strategy through its two toggles and through posted changes, and
 * compares the shared variables "Enable" and "Active" with the states a registered control
 * receives. In "Active", 0 stands for the image, 1 for the Doppler and 2 for both. A toggle writes
 * a shared variable, and the strategy reacts to that write when Changed delivers it, so the tests
 * alternate the two calls.
 */
#include "TimingTestSupport.h"

#include "actions/IActionStateConsumer.h"

using namespace strategy_test;

namespace {

constexpr int kToggleTriplex = 0;
constexpr int kToggleMonoColor = 1;

// The console's triplex control: the last "check", "visible" and "enable"
// states published (replayed when it registers).
class TriplexControl : public IActionStateConsumer {
public:
    TriplexControl()
    {
        for (const int type : {1, 2, 3})
            RegisterActionSignal(ActionStateInfo(L"Triplex", ActionStateType(type)));
    }
    void OnActionState(const ActionStateInfo& key, int state) override { states[key.type] = state; }
    void OnActionText(const ActionStateInfo&, const std::wstring&, const std::wstring&) override {}

    // The accessors use at(), which throws when no state of that type has arrived, so a missing
    // publication cannot pass as 0.
    int check() const { return states.at(1); }
    int visible() const { return states.at(2); }
    int enable() const { return states.at(3); }

    std::map<int, int> states;
};

// "Enable" and "Active" with the values (and ranges) given.
OneKind Triplex(const std::string& enable, int active, const std::string& enableRanges = "",
                const std::string& activeRanges = "")
{
    // The object is returned as a prvalue and built in the caller's place. That matters because
    // its collection was initialized with the address of folders.store.
    return OneKind("Triplex Active", {{"Enable", "integer", enable, enableRanges},
                                      {"Active", "integer", std::to_string(active), activeRanges}});
}

TEST(TriplexActive, EnableChangesSetWhatRuns)
{
    struct Case {
        const char* name;
        int enableBefore;
        int activeBefore;
        int enableAfter;
        int active;
    };
    // Switching on gives 2 from either single mode; switching off takes 2 to 1 and leaves 0 alone.
    // The last two rows deliver "Enable" with its value unchanged, and "Active" stays even at 2
    // with "Enable" at 0.
    const Case cases[] = {
        {"on from the image", 0, 0, 1, 2},
        {"on from the Doppler", 0, 1, 1, 2},
        {"off from both", 1, 2, 0, 1},
        {"off from the image", 1, 0, 0, 0},
        {"stays on", 1, 0, 1, 0},
        {"stays off", 0, 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneKind run = Triplex(std::to_string(c.enableBefore), c.activeBefore);
        run.Create();
        // Written again after Create, so that the case starts from its own value whatever creation
        // did with "Active".
        run.folders.Set<int>("Active", c.activeBefore);
        run.folders.Set<int>("Enable", c.enableAfter);
        run.Changed("Enable");
        EXPECT_EQ(run.folders.Int("Active"), c.active);
    }
}

TEST(TriplexActive, MonoColorToggleCyclesWhatRuns)
{
    struct Case {
        int enable;
        int start;
        std::vector<int> cycle;
    };
    // With "Enable" at 1 the cycle is 2, 1, 0 and round to 2. With it at 0 the toggle alternates
    // between 0 and 1, and a start at 2 drops to 1 and then 0 without coming back to 2.
    const Case cases[] = {{1, 2, {1, 0, 2, 1}}, {0, 1, {0, 1, 0}}, {0, 2, {1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "enable " << c.enable << ", from " << c.start);
        OneKind run = Triplex(std::to_string(c.enable), c.start);
        run.Create();
        ASSERT_EQ(run.folders.Int("Active"), c.start);
        std::vector<int> seen;
        for (size_t i = 0; i < c.cycle.size(); ++i) {
            EXPECT_TRUE(run.strategy().DoAction(kToggleMonoColor, 0));
            run.Changed("Active");
            seen.push_back(run.folders.Int("Active"));
        }
        EXPECT_EQ(seen, c.cycle);
    }
}

TEST(TriplexActive, TriplexToggleSwitchesEnableAndThenWhatRuns)
{
    TriplexControl control;
    OneKind run = Triplex("0", 0);
    run.Create();
    EXPECT_EQ(control.check(), 0);

    EXPECT_TRUE(run.strategy().DoAction(kToggleTriplex, 0));
    EXPECT_EQ(run.folders.Int("Enable"), 1);
    // The toggle itself changed "Enable"; "Active" follows with this delivery. The round trip does
    // not restore the start: "Active" goes 0, 2, 1.
    run.Changed("Enable");
    EXPECT_EQ(run.folders.Int("Active"), 2);
    EXPECT_EQ(control.check(), 1);

    EXPECT_TRUE(run.strategy().DoAction(kToggleTriplex, 0));
    run.Changed("Enable");
    EXPECT_EQ(run.folders.Int("Enable"), 0);
    EXPECT_EQ(run.folders.Int("Active"), 1);
    EXPECT_EQ(control.check(), 0);
    EXPECT_FALSE(run.strategy().DoAction(2, 0));
}

TEST(TriplexActive, PublishesWhetherEnableCouldBeSwitchedOn)
{
    struct Case {
        const char* name;
        std::string enable;
        std::string ranges;
        int check;
        int settable;
    };
    // The check state is the raw value of "Enable", so 2 is published as 2. Enable and visible
    // tell whether 1 could be written, which is also true when the value is 1 already.
    const Case cases[] = {
        {"free", "1", "", 1, 1},
        {"ranges hold 1", "0", Allowed({0, 1}), 0, 1},
        {"locked by an equation", "eq:1", "", 1, 0},
        {"ranges exclude 1", "2", Allowed({0, 2}), 2, 0},
        {"free again", "0", "", 0, 1},
    };
    TriplexControl control;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneKind run = Triplex(c.enable, 0, c.ranges);
        run.Create();
        EXPECT_EQ(control.check(), c.check);
        EXPECT_EQ(control.enable(), c.settable);
        EXPECT_EQ(control.visible(), c.settable);
    }

    // The control still holds 1 for enable and visible from the last case, so the zeros below show
    // that a strategy without "Enable" publishes too.
    OneKind unbound("Triplex Active", {{"Active", "integer", "0"}});
    unbound.Create();
    EXPECT_EQ(control.check(), 0);
    EXPECT_EQ(control.enable(), 0);
    EXPECT_EQ(control.visible(), 0);
}

TEST(TriplexActive, RefusedWritesFailAndChangeNothing)
{
    // From 2 the cycle leads to 1, which these ranges leave out; the toggle then fails instead of
    // moving on to 0.
    OneKind locked = Triplex("eq:1", 2, "", Allowed({0, 2}));
    locked.Create();
    ASSERT_EQ(locked.folders.Int("Active"), 2);
    EXPECT_FALSE(locked.strategy().DoAction(kToggleTriplex, 0));
    EXPECT_EQ(locked.folders.Int("Enable"), 1);
    // "Active" refuses 1; the strategy still starts from both running.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(locked.strategy().DoAction(kToggleMonoColor, 0));
        EXPECT_EQ(locked.folders.Int("Active"), 2);
    }
}

} // namespace
