#include "TimingTestSupport.h"

#include "Strategy/BLineDuration.h"
#include "Strategy/PWLineDuration.h"
#include "Strategy/StrategyFactory.h"

#include <algorithm>
#include <cstring>

using namespace strategy_test;

namespace {

// Holds both line helpers over its own bindings, as the timing kinds do.
class LineOwner : public Strategy {
public:
    explicit LineOwner(StrategyType type) : Strategy(type) {}
    void GetVariablesToAssign(std::vector<varAssignments>& list) const override
    {
        Strategy::GetVariablesToAssign(list);
        bLine.GetVariablesToAssign(list);
        pwLine.GetVariablesToAssign(list);
    }

    BLineDuration bLine;
    PWLineDuration pwLine;

protected:
    void OnCreate() override
    {
        bLine.Bind(m_assignedVariables);
        pwLine.Bind(m_assignedVariables);
    }
    void Update(VariableChangeSet&, bool) override
    {
        bLine.Read();
        pwLine.Read();
    }
};

// The helpers of a LineOwner bound to the worked line with some values
// replaced, read once.
class BoundLine {
public:
    explicit BoundLine(const std::map<std::string, std::string>& values)
    {
        const Vars vars = With(LineVariables(), values);
        folders.LoadVariables(vars);
        folders.WriteTable(Table({Entry("Line Density", "line", SameNames(vars))}));
        owner = std::make_unique<BoundStrategy<LineOwner>>(folders, 0);
        owner->Run();
    }
    const LineOwner& helpers() const { return owner->strategy; }

private:
    StrategyFolders folders;
    std::unique_ptr<BoundStrategy<LineOwner>> owner;
};

size_t TempoDelays(const std::vector<varAssignments>& list)
{
    return std::count_if(list.begin(), list.end(), [](const varAssignments& entry) {
        return std::strcmp(entry.name, "B tempo delay zero value") == 0;
    });
}

TEST(BLineDuration, CountsTheDeepestSampleWithTheProbeMinimumAndAccumulation)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        int probeMinimum; // µs; 0: no probe
        int ticks;
    };
    const Case cases[] = {
        {"worked", {}, 0, 1024 + 650},
        {"probe minimum", {}, 50, 2000},
        {"depth above the probe minimum", {}, 10, 1674},
        {"accumulated", {{"Accumulator", "2"}}, 0, 3348},
        {"accumulated probe minimum", {{"Accumulator", "2"}}, 50, 4000},
        {"tempo delay", {{"B tempo delay zero value", "100"}}, 0, 1774},
        {"deeper at 40 MHz", {{"B Image Rect", "[R] 0, 2000, 0, 127"}, {"B Sampling Freq", "40000000"}}, 0, 2650},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProbeMinimum probe(c.probeMinimum);
        const BoundLine line(c.values);
        EXPECT_EQ(line.helpers().bLine.GetDuration(), c.ticks);
    }
}

TEST(PWLineDuration, AddsTheGateAndABurstLimitedByTheRate)
{
    // 1039 samples to the gate start; 8 ticks per 5 MHz cycle.
    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        int prp;
        int gateSamples;
        int ticks;
    };
    const Case cases[] = {
        {"worked: 7 cycles", {}, 200, 52, 1039 + 52 + 650 + 7 * 8},
        {"no transmit frequency", {{"PW Tx Freq", "0"}}, 200, 52, 1039 + 52 + 650},
        {"tempo delay", {{"B tempo delay zero value", "100"}}, 200, 52, 1797 + 100},
        {"decimation 2", {{"PW Decimation", "2"}}, 200, 56, 1039 + 56 + 650 + 7 * 8},
        {"10 cycles at 20 kHz fire 4", {{"PW SV Size", "1540"}}, 50, 80, 1039 + 80 + 650 + 4 * 8},
        {"2 cycles still fire 4", {{"PW SV Size", "308"}}, 50, 16, 1039 + 16 + 650 + 4 * 8},
        {"10 cycles at 10 kHz fire 8", {{"PW SV Size", "1540"}}, 100, 80, 1039 + 80 + 650 + 8 * 8},
        {"unset period: whole gate", {{"PW SV Size", "1540"}}, -1, 80, 1039 + 80 + 650 + 10 * 8},
        {"zero period counts as unset", {{"PW SV Size", "1540"}}, 0, 80, 1039 + 80 + 650 + 10 * 8},
        {"unset period, burst limit", {{"PW SV Size", "1540"}, {"PW Max Pulses", "6"}}, -1, 80, 1039 + 80 + 650 + 6 * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoundLine line(c.values);
        EXPECT_EQ(line.helpers().pwLine.GetGateSamples(), c.gateSamples);
        EXPECT_EQ(line.helpers().pwLine.GetDuration(c.prp), c.ticks);
    }
}

TEST(LineDurationDeclarations, AppendAndNameTheTempoDelayOnce)
{
    const std::vector<varAssignments> earlier{{"earlier", VARTYPE_INTEGER, ACCESS_READ}};
    std::vector<varAssignments> bFirst = earlier;
    BLineDuration().GetVariablesToAssign(bFirst);
    PWLineDuration().GetVariablesToAssign(bFirst);
    std::vector<varAssignments> pwFirst = earlier;
    PWLineDuration().GetVariablesToAssign(pwFirst);
    BLineDuration().GetVariablesToAssign(pwFirst);
    for (const auto* list : {&bFirst, &pwFirst}) {
        ASSERT_EQ(list->size(), 1u + 4 + 12);
        EXPECT_STREQ(list->front().name, "earlier");
        EXPECT_EQ(TempoDelays(*list), 1u);
        for (const varAssignments& entry : *list)
            EXPECT_EQ(entry.access, ACCESS_READ) << entry.name;
    }
    EXPECT_STREQ(bFirst[1].name, "B tempo delay zero value");
    EXPECT_STREQ(pwFirst[11].name, "B tempo delay zero value");

    // Triplex PRP, motor control and M LRP hold the B helper.
    for (const int kind : {7, 9, 10}) {
        std::vector<varAssignments> list;
        StrategyFactory::CreateType(StrategyType(kind))->GetVariablesToAssign(list);
        ASSERT_GE(list.size(), 4u) << kind;
        EXPECT_STREQ(list[1].name, "B Image Rect") << kind;
        EXPECT_EQ(TempoDelays(list), 1u) << kind;
    }
}

} // namespace
