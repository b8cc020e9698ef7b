/*
 * Checks in how many passes a collection carries a set of changed variables through strategies
 * that feed one another. Each RelayStrategy copies its input plus one to its output, and the links
 * of a case decide who reads whom and in which order they run. UpdateAssigned gets the starting
 * set and adds to it, so the test compares the run counts and the final set.
 */
#include "StrategyTestSupport.h"

#include "sysutil/VariableUtility.h"

#include <map>

using namespace strategy_test;

namespace {

// Reads "In", writes "Out" := In + 1, and counts its runs.
class RelayStrategy : public Strategy {
public:
    RelayStrategy() : Strategy(StrategyType(3)) {}
    void GetVariablesToAssign(std::vector<varAssignments>& list) const override
    {
        Strategy::GetVariablesToAssign(list);
        VariableUtility::AddAssignment(list, "In", VARTYPE_INTEGER, ACCESS_READ);
        VariableUtility::AddAssignment(list, "Out", VARTYPE_INTEGER, ACCESS_WRITE);
    }
    int runs = 0;

protected:
    void Update(VariableChangeSet& changed, bool) override
    {
        ++runs;
        // Handing over the change set lets a write of a new value reach the collection, which is
        // what brings the reader of "Out" into a later pass.
        UpdateVariable("Out", GetIntVariable("In", 0, 0, nullptr, nullptr) + 1, &changed);
    }
};

// Makes AddStrategy callable, so that the test can put in its own relays instead of strategies
// made from the table.
class PassesCollection : public StrategyCollection {
public:
    using StrategyCollection::AddStrategy;
};

struct Link {
    std::string in;
    std::string out;
};

struct PassCase {
    const char* name;
    std::vector<Link> links; // in the order the strategies run
    std::vector<std::string> start;
    std::vector<int> runs;
    std::vector<std::string> endSet;
};

std::vector<PassCase> Cases()
{
    std::vector<Link> chain;
    std::vector<std::string> chainSet;
    std::vector<int> chainRuns;
    // Twelve links join v0 to v12. Each reader comes after its writer and waits for the next pass,
    // so a pass advances one link and the twelfth relay is left with no run.
    for (int i = 0; i < 12; ++i) {
        chain.push_back({"v" + std::to_string(i), "v" + std::to_string(i + 1)});
        if (i < 11)
            chainSet.push_back("v" + std::to_string(i));
        chainRuns.push_back(i < 11 ? 1 : 0);
    }
    // The eleventh pass writes v11; its reader does not run and v12 stays.
    chainSet.push_back("v11");
    // In the mutual case v0 = 100 makes v1 101, and the second relay then writes 102 to v0. That
    // is a new value but not a new member of the set, so the first relay does not run again.
    return {
        {"empty set", {{"v0", "v1"}}, {}, {0}, {}},
        {"writer after its reader", {{"v1", "v2"}, {"v0", "v1"}}, {"v0"}, {1, 1}, {"v0", "v1", "v2"}},
        {"reader after its writer waits a pass", {{"v0", "v1"}, {"v1", "v2"}}, {"v0"}, {1, 1}, {"v0", "v1", "v2"}},
        // B rewrites v0, already in the caller's set: no third pass.
        {"mutual writers", {{"v0", "v1"}, {"v1", "v0"}}, {"v0"}, {1, 1}, {"v0", "v1"}},
        {"two inputs, one run", {{"v0", "v2"}, {"v1", "v2"}}, {"v0", "v1"}, {1, 1}, {"v0", "v1", "v2"}},
        {"chain stops after eleven passes", chain, {"v0"}, chainRuns, chainSet},
    };
}

class UpdatePasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(UpdatePasses, RunStrategiesUntilNothingNewChanges)
{
    const PassCase& c = GetParam();
    StrategyFolders folders;
    std::vector<StrategyFolders::Var> vars;
    for (int i = 0; i <= 12; ++i)
        vars.push_back({"v" + std::to_string(i), "integer", "0"});
    folders.LoadVariables(vars);
    std::string table = "<strategies>";
    for (const Link& link : c.links)
        table += Entry("Triplex Active", "x", {{"In", link.in}, {"Out", link.out}});
    folders.WriteTable(table + "</strategies>");

    // The bindings of the table's entries, without the collection's own creation.
    kvzXMLFile file;
    ASSERT_TRUE(file.open(folders.folder().file("strategies.xml"), true));
    // Declared before the collection and so destroyed after it, because the strategies keep
    // pointers to their bindings. Holding them by unique_ptr keeps those addresses fixed while the
    // vector grows.
    std::vector<std::unique_ptr<CAssignedVariableCollection>> bindings;
    PassesCollection collection;
    std::vector<RelayStrategy*> relays;
    VariableChangeSet ignored;
    for (kvzXMLNode node = file.getRootElement().getFirstChild(); node.isValid(); ++node) {
        bindings.push_back(std::make_unique<CAssignedVariableCollection>());
        bindings.back()->Initialize(node, {{SOURCE_IMAGING, &folders.store}});
        auto relay = std::make_unique<RelayStrategy>();
        StrategyInfo info;
        info.Load(node);
        relay->Create(info, bindings.back().get());
        std::vector<varAssignments> permissions;
        relay->GetVariablesToAssign(permissions);
        bindings.back()->SetPermissions(permissions);
        // The plain pointer is taken before the move; the collection owns the relay from the next
        // line on.
        relays.push_back(relay.get());
        collection.AddStrategy(std::move(relay), ignored);
    }
    // Being added may already run a relay, so the counts start afresh here.
    for (RelayStrategy* relay : relays)
        relay->runs = 0;

    VariableChangeSet changed;
    for (const std::string& id : c.start) {
        // Adding leaves small numbers at most, so 100 makes each relayed value a real change. Set
        // reports to a set of its own, hence the insert by hand.
        folders.Set<int>(id.c_str(), 100);
        changed.insert(folders.Find(id.c_str()));
    }
    collection.UpdateAssigned(changed);

    std::vector<int> runs;
    for (RelayStrategy* relay : relays)
        runs.push_back(relay->runs);
    EXPECT_EQ(runs, c.runs);
    std::set<std::string> ids;
    for (const CVariableBase* variable : changed)
        ids.insert(variable->GetID());
    EXPECT_EQ(ids, std::set<std::string>(c.endSet.begin(), c.endSet.end()));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdatePasses, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                             // GoogleTest accepts letters, digits and underscores in test names,
                             // so the spaces and commas of the case names are replaced.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
