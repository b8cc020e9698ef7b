/*
 * Checks that the kinds "M LRP" and "Color M Ratio" raise their output to the smallest allowed
 * value that is not below a computed floor. Table rows go through Raise, which loads the
 * variables, creates the one strategy and returns the output together with whether it was written.
 * The rows also demand that a write is reported exactly when the value differs from the start. Two
 * further tests cover an input that grows later and an output bound to the wrong type.
 */
#include "TimingTestSupport.h"

using namespace strategy_test;

namespace {

struct FloorCase {
    const char* name;
    std::map<std::string, std::string> values;
    int probeMinimum; // µs; 0: no probe
    std::vector<int> allowed; // empty: no ranges
    int start;
    int expected;
};

// The period after the kind's first update, and whether it changed.
std::pair<int, bool> Raise(const std::string& kind, const char* output, const Vars& inputs, const FloorCase& c)
{
    // Named, so that it lives until Raise returns and is still there when Create runs the first
    // update.
    const ProbeMinimum probe(c.probeMinimum);
    const Vars vars = With(inputs, c.values) + Vars{{output, "integer", std::to_string(c.start), Allowed(c.allowed)}};
    OneKind run(kind, vars);
    // Attached once the variables exist and before Create, so what it logs is the strategy's own
    // write.
    const ChangeLog changes(run.folders, {output});
    run.Create();
    return {run.folders.Int(output), !changes.log.empty()};
}

// The floor of 84 picks 100 from these, the doubled floor of 168 picks 200.
const std::vector<int> kPeriods{500, 400, 300, 200, 100, 50};

TEST(MLRP, RaisedToTwoBLineDurations)
{
    // Two lines of 1674 ticks: 84 µs; accumulated, 168; with the probe's
    // 50 µs minimum accumulated, exactly 200.
    const FloorCase cases[] = {
        {"raised", {}, 0, kPeriods, 50, 100},
        {"accumulation doubles the floor", {{"Accumulator", "2"}}, 0, kPeriods, 50, 200},
        {"probe minimum accumulated", {{"Accumulator", "2"}}, 50, kPeriods, 100, 200},
        {"above the floor", {}, 0, kPeriods, 300, 300},
        {"at the floor", {{"Accumulator", "2"}}, 50, kPeriods, 200, 200},
        {"allowed values end below the floor", {{"Accumulator", "2"}}, 0, {100, 50}, 50, 100},
        {"no ranges: no step lowers it", {}, 0, {}, 50, 50},
    };
    for (const FloorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [period, changed] = Raise("M LRP", "M LRP", LineVariables(), c);
        EXPECT_EQ(period, c.expected);
        // A start already at the floor, such as 200 for 200, must not be written again with the
        // same value.
        EXPECT_EQ(changed, c.expected != c.start);
    }
}

TEST(ColorMRatio, RaisedToTwiceTheEnsemble)
{
    // An ensemble of 3 gives a floor of 6, and the smallest ratio not below it is 8. An ensemble
    // of 4 gives 8, which the list meets exactly; where the list stops at 4, that largest value is
    // taken.
    const Vars ensemble{{"Ensemble", "integer", "3"}};
    const std::vector<int> ratios{16, 12, 8, 4, 2, 1};
    const FloorCase cases[] = {
        {"raised", {}, 0, ratios, 2, 8},
        {"at the floor", {{"Ensemble", "4"}}, 0, ratios, 8, 8},
        {"no ensemble", {{"Ensemble", "0"}}, 0, ratios, 1, 1},
        {"allowed values end below the floor", {{"Ensemble", "4"}}, 0, {4, 2, 1}, 1, 4},
        {"no ranges: no step lowers it", {}, 0, {}, 2, 2},
    };
    for (const FloorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [ratio, changed] = Raise("Color M Ratio", "Ratio", ensemble, c);
        EXPECT_EQ(ratio, c.expected);
        EXPECT_EQ(changed, c.expected != c.start);
    }
}

TEST(ColorMRatio, FollowsALargerEnsemble)
{
    // An ensemble of 1 gives a floor of 2, so creation leaves the ratio alone.
    OneKind run("Color M Ratio", {{"Ensemble", "integer", "1"}, {"Ratio", "integer", "2", Allowed({16, 12, 8, 4, 2, 1})}});
    run.Create();
    EXPECT_EQ(run.folders.Int("Ratio"), 2);
    run.folders.Set<int>("Ensemble", 5);
    // Set alone only stores the 5; this call tells the strategy. The floor is then 10, which 8
    // misses and 12 meets.
    run.Changed("Ensemble");
    EXPECT_EQ(run.folders.Int("Ratio"), 12);
}

TEST(MinimumPeriods, LeaveAnOutputTheyCannotWrite)
{
    // Bound as a flag, the output is no int the kinds may write.
    for (const auto& [kind, output] : {std::pair{"M LRP", "M LRP"}, std::pair{"Color M Ratio", "Ratio"}}) {
        SCOPED_TRACE(kind);
        const Vars vars = LineVariables() + Vars{{"Ensemble", "integer", "3"}, {"flag", "boolean", "false"}};
        Bindings bindings = SameNames(vars);
        bindings.emplace_back(output, "b:flag");
        OneKind run(kind, vars, bindings);
        // Watches the flag itself, because a write to the output would land there.
        const ChangeLog changes(run.folders, {"flag"});
        run.Create();
        EXPECT_TRUE(changes.log.empty());
    }
}

} // namespace
