#include "TimingTestSupport.h"

#include "../presets/ChangeSetReceiver.h"

using namespace strategy_test;

namespace {

// The worked line (PW 1797 ticks at periods above 200 µs, B 1674 ticks)
// with the Doppler alone running, asking for 300 µs and colour for 100 µs.
Vars TriplexVariables()
{
    // "Active" has the meaning it has for the triplex switch: 0 image, 1 Doppler, 2 both
    // interleaved. The five outputs at the end of the list start at 0, so a value left unwritten
    // shows up in the comparisons.
    return LineVariables() + Vars{{"Active", "integer", "1"},
                                  {"HPRF Multiplier", "integer", "0"},
                                  {"Live", "integer", "0"},
                                  {"Index", "integer", "0"},
                                  {"Freeze", "integer", "0"},
                                  {"PW PRP In", "integer", "300"},
                                  {"Color PRP In", "integer", "100"},
                                  {"No PW PRF Limit", "boolean", "false"},
                                  {"Allow Interrupt", "boolean", "false"},
                                  {"Color Sampling Freq", "integer", "10000000"},
                                  {"Color Lines Per Pulse", "integer", "1"},
                                  {"Color Rect", "rectangle", "[R] 0, 256, 0, 63"},
                                  {"PW PRP Out", "integer", "0"},
                                  {"Color PRP Out", "integer", "0"},
                                  {"Virtual Gates", "integer", "0"},
                                  {"Virtual Gate Start", "integer", "0"},
                                  {"Virtual Gate Spacing", "integer", "0"}};
}

// Gate starts (µm) that put the PW line at 3000 and at 7998 ticks, so that
// the shortest periods are 200 µs interleaved and 200 µs alone.
const std::string kDeepGate = "43160";
// This gate lies 119370 µm deeper than the worked line's 20000. At 1540 m/s the way there and back
// takes 155 µs more, or 6201 ticks, and 1797 + 6201 = 7998 ticks, just under 200 µs.
const std::string kHighPRFGate = "139370";

// One row: the values that differ from TriplexVariables and the outputs expected. A row that
// leaves out the gate fields expects no virtual gates, with start and spacing both equal to the
// sample volume's start.
struct PRPCase {
    const char* name;
    std::map<std::string, std::string> values;
    int probeMinimum; // µs; 0: no probe
    int pwOut;
    int colorOut;
    int gates = 0;
    // The start is the real gate less one spacing per virtual gate, plus 1136 µm in both rows that
    // have gates: 139370 - 114730 + 1136 = 25776 for one gate, and 139370 - 2 * 51590 + 1136 =
    // 37326 for two.
    int gateStart = 0; // 0: "PW SV Start"
    // The depth covered in one fired period, there and back: 149 µs * 1540 / 2 = 114730 µm, and 67
    // µs gives 51590 µm.
    int gateSpacing = 0; // 0: "PW SV Start"
};

class TriplexPRP : public ::testing::TestWithParam<PRPCase> {
protected:
    // As a fixture member the driver is made before the test body and destroyed after it, so it
    // outlives the probe and the strategy made there.
    SimulatedDriver driver; // minimum line 978 ticks
};

TEST_P(TriplexPRP, FiresNoShorterThanTheLinesAllow)
{
    const PRPCase& c = GetParam();
    // Declared before the strategy, so that the static probe pointer is set when Create runs and
    // is reset after the strategy has gone.
    const ProbeMinimum probe(c.probeMinimum);
    OneKind run("Triplex PRP", With(TriplexVariables(), c.values));
    run.Create();
    // Read from the store because a row may have replaced the start; it is the value expected
    // where the row gives no gate start or spacing.
    const int gateStart = run.folders.Int("PW SV Start");
    EXPECT_EQ(run.folders.Int("PW PRP Out"), c.pwOut);
    EXPECT_EQ(run.folders.Int("Color PRP Out"), c.colorOut);
    EXPECT_EQ(run.folders.Int("Virtual Gates"), c.gates);
    EXPECT_EQ(run.folders.Int("Virtual Gate Start"), c.gateStart ? c.gateStart : gateStart);
    EXPECT_EQ(run.folders.Int("Virtual Gate Spacing"), c.gateSpacing ? c.gateSpacing : gateStart);
}

// At 40 ticks to the µs, the B line of 1674 ticks gives the 42 µs of the image-only rows, the PW
// line of 1797 gives 45, and three colour lines of 50 µs give 150. A request of -1 gets the
// shortest period where a limit applies and otherwise stays -1, except that "No PW PRF Limit"
// turns it into 0. High PRF may settle above the request, as 59 becomes 67, but a request of 58
// finds no such period and falls back to 200 without gates.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriplexPRP,
    ::testing::Values(
        // Interleaved: the longer period a whole multiple of the shorter,
        // the shorter a whole number of interleaving cycles.
        PRPCase{"interleavedMinimum200", {{"Active", "2"}, {"PW SV Start", kDeepGate}}, 0, 400, 200},
        PRPCase{"interleavedB2000Ticks", {{"Active", "2"}}, 50, 292, 146},
        PRPCase{"interleaveOf3", {{"Active", "2"}, {"B Image Rect", "[R] 0, 4096, 0, 127"}, {"PW PRP In", "1004"}},
                0, 936, 468},
        PRPCase{"interleavedColourLonger",
                {{"Active", "2"}, {"B Image Rect", "[R] 0, 4096, 0, 127"}, {"PW PRP In", "100"}, {"Color PRP In", "1004"}},
                0, 468, 936},
        PRPCase{"interleavedBothUnset", {{"Active", "2"}, {"PW PRP In", "-1"}, {"Color PRP In", "-1"}}, 50, 140, 140},
        PRPCase{"interruptsAllowed", {{"Active", "2"}, {"Allow Interrupt", "true"}}, 0, 300, 100},
        // The image alone: the Doppler request passes as it stands.
        PRPCase{"imageOnly", {{"Active", "0"}, {"PW PRP In", "10"}, {"Color PRP In", "30"}}, 0, 10, 42},
        PRPCase{"imageOnlyThreeColourLinesPerPulse",
                {{"Active", "0"}, {"PW PRP In", "10"}, {"Color PRP In", "30"}, {"Color Lines Per Pulse", "3"}}, 50, 10,
                150},
        PRPCase{"imageOnlyBothUnset", {{"Active", "0"}, {"PW PRP In", "-1"}, {"Color PRP In", "-1"}}, 0, -1, 42},
        // The Doppler alone: colour passes as it stands.
        PRPCase{"dopplerOnly", {{"PW PRP In", "10"}}, 0, 45, 100},
        PRPCase{"dopplerOnlyBothUnset", {{"PW PRP In", "-1"}, {"Color PRP In", "-1"}}, 0, 45, -1},
        PRPCase{"dopplerOnlyMonoLineLonger",
                {{"PW SV Start", kHighPRFGate}, {"PW SV Size", "200"}, {"PW PRP In", "100"}}, 0, 200, 100},
        PRPCase{"noPWPRFLimit", {{"No PW PRF Limit", "true"}, {"PW PRP In", "10"}}, 0, 10, 100},
        PRPCase{"noPWPRFLimitUnset", {{"No PW PRF Limit", "true"}, {"PW PRP In", "-1"}}, 0, 0, 100},
        // High PRF below the 200 µs minimum: T 8000, A 7350, gate 51 ticks.
        PRPCase{"highPRF",
                {{"HPRF Multiplier", "1"}, {"PW SV Start", kHighPRFGate}, {"PW PRP In", "150"}}, 0, 149, 100, 1,
                25776, 114730},
        PRPCase{"highPRFFoundAboveTheRequest",
                {{"HPRF Multiplier", "1"}, {"PW SV Start", kHighPRFGate}, {"PW PRP In", "59"}}, 0, 67, 100, 2, 37326,
                51590},
        PRPCase{"highPRFRequestOf58", {{"HPRF Multiplier", "1"}, {"PW SV Start", kHighPRFGate}, {"PW PRP In", "58"}},
                0, 200, 100},
        PRPCase{"highPRFAtTheMinimum",
                {{"HPRF Multiplier", "1"}, {"PW SV Start", kHighPRFGate}, {"PW PRP In", "200"}}, 0, 200, 100},
        PRPCase{"highPRFAboveTheMinimum",
                {{"HPRF Multiplier", "1"}, {"PW SV Start", kHighPRFGate}, {"PW PRP In", "300"}}, 0, 300, 100},
        PRPCase{"highPRFBothUnset",
                {{"HPRF Multiplier", "1"}, {"PW SV Start", kHighPRFGate}, {"PW PRP In", "-1"}, {"Color PRP In", "-1"}},
                0, 200, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Listeners see the outputs one by one, so the order of writing is part of what they rely on. The
// row is the "highPRF" one, in which all five outputs leave their starting 0 and are therefore
// announced.
TEST(TriplexPRPOutputs, WrittenPeriodsFirstThenTheVirtualGates)
{
    const SimulatedDriver driver;
    OneKind run("Triplex PRP", With(TriplexVariables(), {{"HPRF Multiplier", "1"},
                                                         {"PW SV Start", kHighPRFGate},
                                                         {"PW PRP In", "150"}}));
    // Attached after the variables are loaded and before Create, so the log holds the writes of
    // creation. The ids are given in reverse, so that the expected order cannot come from the
    // order of attaching.
    const ChangeLog changes(run.folders, {"Virtual Gate Spacing", "Virtual Gate Start", "Virtual Gates",
                                          "Color PRP Out", "PW PRP Out"});
    run.Create();
    EXPECT_EQ(changes.log, (std::vector<std::string>{"PW PRP Out", "Color PRP Out", "Virtual Gates",
                                                     "Virtual Gate Start", "Virtual Gate Spacing"}));
}

// Inc and Dec refer to the frequency: with the allowed periods running from long to short, Inc
// moves to a shorter period and Dec to a longer one. The two PW numbers must stay below the colour
// ones, as the step test tells them apart by comparing with kColorInc.
constexpr int kPWInc = 0;
constexpr int kPWDec = 1;
constexpr int kColorInc = 2;
constexpr int kColorDec = 3;

// Both requested periods allowed from long to short.
Vars SteppedVariables(const std::map<std::string, std::string>& values)
{
    Vars vars = With(TriplexVariables(), values);
    for (StrategyFolders::Var& var : vars) {
        // Both requests get the same list, so one step from 300 leads to 200 or 400, and one from
        // 100 leads to 50 or 150.
        if (var.id == "PW PRP In" || var.id == "Color PRP In")
            var.inner = Allowed({400, 300, 200, 150, 100, 50});
    }
    return vars;
}

// Both requests are listed as expected after the command; the one not stepped must keep its
// starting value.
struct StepCase {
    const char* name;
    std::map<std::string, std::string> values;
    int probeMinimum;
    int action;
    int pwIn;
    int colorIn;
};

// A request below the minimum is first raised to it. With 50 requested and a minimum of 200, Dec
// ends at 200 because the raise was already a step to a longer period, while Inc goes on from 200
// to 150. The request may thus end below the minimum; the limit on what is fired is applied to the
// outputs. Where no floor holds, Dec takes 50 to the next entry, 100.
TEST(TriplexPRPCommands, StepTheRequestsAboveTheMinimumAndPostThem)
{
    const SimulatedDriver driver;
    const StepCase cases[] = {
        {"PW shorter", {}, 0, kPWInc, 200, 100},
        {"PW longer", {}, 0, kPWDec, 400, 100},
        {"colour shorter", {}, 0, kColorInc, 300, 50},
        {"colour longer", {}, 0, kColorDec, 300, 150},
        // A 200 µs minimum raises 50 first.
        {"PW longer: raised, not stepped again", {{"PW PRP In", "50"}, {"PW SV Start", kHighPRFGate}}, 0, kPWDec, 200,
         100},
        {"PW shorter: raised, then stepped", {{"PW PRP In", "50"}, {"PW SV Start", kHighPRFGate}}, 0, kPWInc, 150, 100},
        {"PW with high PRF: no floor",
         {{"PW PRP In", "50"}, {"PW SV Start", kHighPRFGate}, {"HPRF Multiplier", "1"}}, 0, kPWDec, 100, 100},
        {"PW for the image alone: no floor", {{"Active", "0"}, {"PW PRP In", "50"}, {"PW SV Start", kHighPRFGate}}, 0,
         kPWDec, 100, 100},
        {"colour for the Doppler alone: no floor", {{"Color PRP In", "50"}, {"PW SV Start", kHighPRFGate}}, 0,
         kColorDec, 300, 100},
        // Three colour lines of the 2000-tick B line: 150 µs.
        {"colour for the image: raised", {{"Active", "0"}, {"Color PRP In", "50"}, {"Color Lines Per Pulse", "3"}}, 50,
         kColorDec, 300, 150},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProbeMinimum probe(c.probeMinimum);
        OneKind run("Triplex PRP", SteppedVariables(c.values));
        run.Create();
        // Made after Create, so that the sets compared below come from the command and not from
        // creation.
        ChangeSetReceiver host;
        EXPECT_TRUE(run.strategy().DoAction(c.action, 0));
        EXPECT_EQ(run.folders.Int("PW PRP In"), c.pwIn);
        EXPECT_EQ(run.folders.Int("Color PRP In"), c.colorIn);
        host.drain();
        const char* stepped = c.action < kColorInc ? "PW PRP In" : "Color PRP In";
        // One set with one variable is expected even when the command moved through several
        // values, as from 50 by way of 200 to 150.
        EXPECT_EQ(host.sets(), (std::vector<std::set<std::string>>{{stepped}}));
    }
}

TEST(TriplexPRPCommands, RefusedWhenFrozenNotLiveOrAtTheEnd)
{
    const SimulatedDriver driver;
    // In the last row both requests stand at 50, the end of the allowed list, so a shorter period
    // is refused while a longer one is still possible.
    const std::map<std::string, std::string> refusing[] = {
        {{"Freeze", "1"}}, {{"Index", "1"}}, {{"PW PRP In", "50"}, {"Color PRP In", "50"}}};
    for (const auto& values : refusing) {
        SCOPED_TRACE(values.begin()->first);
        OneKind run("Triplex PRP", SteppedVariables(values));
        run.Create();
        const int pwIn = run.folders.Int("PW PRP In");
        const int colorIn = run.folders.Int("Color PRP In");
        ChangeSetReceiver host;
        // Action 4 follows the last of the four commands and is refused in each row.
        for (const int action : {kPWInc, kColorInc, 4})
            EXPECT_FALSE(run.strategy().DoAction(action, 0)) << action;
        // Dec is tried in the frozen and indexed rows alone, since from the end of the list it
        // would succeed.
        if (values.count("Freeze") || values.count("Index")) {
            EXPECT_FALSE(run.strategy().DoAction(kPWDec, 0));
            EXPECT_FALSE(run.strategy().DoAction(kColorDec, 0));
        }
        EXPECT_EQ(run.folders.Int("PW PRP In"), values.count("PW PRP In") ? 50 : pwIn);
        EXPECT_EQ(run.folders.Int("Color PRP In"), values.count("Color PRP In") ? 50 : colorIn);
        host.drain();
        EXPECT_TRUE(host.sets().empty());
    }
}

TEST(TriplexPRPCommands, ARequestWithoutRangesIsNotRaisedStepByStep)
{
    // Below a 200 µs minimum, a step down would only lower it further.
    const SimulatedDriver driver;
    // Without ranges the commands change the number itself by 1: Dec gives 49 and Inc returns to
    // 50. Here Dec shortens the period, the reverse of its effect on a list from long to short, so
    // repeated steps would not reach the 200 µs minimum.
    OneKind run("Triplex PRP", With(TriplexVariables(), {{"PW PRP In", "50"}, {"PW SV Start", kHighPRFGate}}));
    run.Create();
    ChangeSetReceiver host;
    EXPECT_TRUE(run.strategy().DoAction(kPWDec, 0));
    EXPECT_EQ(run.folders.Int("PW PRP In"), 49);
    EXPECT_TRUE(run.strategy().DoAction(kPWInc, 0));
    EXPECT_EQ(run.folders.Int("PW PRP In"), 50);
}

} // namespace
