/*
 * Checks how a collection builds, keeps and drops its strategies, and how commands and actions
 * find them. The creation tests write a table, have Initialize read it and then call Create, which
 * can be repeated: it evaluates the entries anew, keeps strategies by id and runs their updates.
 * The command and action tests need no table and add ActionStrategy objects directly, whose
 * recorded calls show who was asked and how often.
 */
#include "StrategyTestSupport.h"

#include "../sysutil/LogLineCapture.h"

using namespace strategy_test;

namespace {

// Makes the two inherited methods public for the tests.
class TestCollection : public StrategyCollection {
public:
    using StrategyCollection::AddStrategy;
    using StrategyCollection::FindByID;
};

std::vector<Strategy*> OfType(const StrategyCollection& collection, int type)
{
    std::vector<Strategy*> found;
    unsigned index = 0;
    // FindByType moves the index on by itself, also on the lookup that finds nothing. Two
    // strategies therefore leave it at 3, which the check below relies on.
    while (Strategy* strategy = collection.FindByType(StrategyType(type), index))
        found.push_back(strategy);
    EXPECT_EQ(index, found.size() + 1);
    return found;
}

class StrategyCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A depth of 50 at speed 1540 comes out as 50000, so an output still at 0 means that no
        // update ran.
        folders.LoadVariables({{"depthIn", "integer", "50"},
                               {"c", "integer", "1540"},
                               {"depthOut", "integer", "0"},
                               {"depthOut2", "integer", "0"},
                               {"on", "boolean", "true"}});
    }
    // An "Adjust Depth" entry; exists as for Entry.
    static std::string Depth(const std::string& id, const std::string& out, const std::string& exists = "true")
    {
        return Entry("Adjust Depth", id, {{"Depth In", "depthIn"}, {"SoundVelocity", "c"}, {"Depth Out", out}}, exists);
    }

    StrategyFolders folders;
    TestCollection collection;
};

TEST_F(StrategyCreation, CreateRunsEachStrategyAndKeepsItAcrossCreations)
{
    // Four entries, of which two come to life: the unknown kind and the one whose exists is
    // "false" are passed over, and Create still returns true.
    folders.WriteTable(Table({Depth("a", "depthOut"), Entry("Line Density", "ld", {}),
                              Entry("No Such Kind", "unknown", {}), Entry("Adjust Depth", "gone", {}, "false")}));
    collection.Initialize(folders.Collections());
    EXPECT_TRUE(collection.Create());
    EXPECT_EQ(folders.Int("depthOut"), 50000);
    const std::vector<Strategy*> first = OfType(collection, 17);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->GetInfo().id, "a");
    EXPECT_EQ(OfType(collection, 0).size(), 1u);

    // Cleared so that the 50000 below must come from the second Create.
    folders.Set<int>("depthOut", 0);
    EXPECT_TRUE(collection.Create());
    // Compares pointers: it is the same object, not an equal one.
    EXPECT_EQ(OfType(collection, 17), first);
    EXPECT_EQ(folders.Int("depthOut"), 50000) << "a kept strategy runs its full update again";
}

TEST_F(StrategyCreation, ExistsDecidesWhichStrategiesLive)
{
    // Here exists is bound to a variable, which Create reads again on each call.
    folders.WriteTable(Table({Depth("a", "depthOut", "b:on")}));
    collection.Initialize(folders.Collections());
    collection.Create();
    ASSERT_EQ(OfType(collection, 17).size(), 1u);

    folders.Set<bool>("on", false);
    collection.Create();
    EXPECT_TRUE(OfType(collection, 17).empty());
    EXPECT_EQ(collection.FindByID("a"), nullptr);

    folders.Set<bool>("on", true);
    // Cleared to show that the strategy coming back runs its update like a new one.
    folders.Set<int>("depthOut", 0);
    collection.Create();
    ASSERT_EQ(OfType(collection, 17).size(), 1u);
    EXPECT_EQ(folders.Int("depthOut"), 50000);
}

TEST_F(StrategyCreation, EntriesSharingAnIdTradeTheLaterStrategy)
{
    folders.WriteTable(Table({Depth("same", "depthOut"), Depth("same", "depthOut2")}));
    collection.Initialize(folders.Collections());
    collection.Create();
    const std::vector<Strategy*> first = OfType(collection, 17);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(collection.FindByID("same"), first[0]);

    collection.Create();
    const std::vector<Strategy*> second = OfType(collection, 17);
    ASSERT_EQ(second.size(), 2u);
    // The id leads to the later of the two old strategies, so the first entry receives what the
    // second had. The second entry then finds none left under that id and gets a new one.
    EXPECT_EQ(second[0], first[1]);
    EXPECT_NE(second[1], first[1]);
    EXPECT_EQ(collection.FindByID("same"), second[0]);
}

TEST_F(StrategyCreation, AnUnreadableTableLeavesNoEntries)
{
    folders.WriteTable(Table({Depth("a", "depthOut")}));
    collection.Initialize(folders.Collections());
    collection.Create();
    ASSERT_EQ(OfType(collection, 17).size(), 1u);

    const std::string path = folders.folder().path().string() + "/strategies.xml";
    // Both entries are valid, so a reader that kept what came before the damage would be noticed
    // in the outputs.
    const std::string good = Table({Depth("a", "depthOut"), Depth("b", "depthOut2")});
    // Three ways to fail: no file at all, a table cut off 40 characters before its end, and a
    // second root element after a complete one.
    for (const std::string& text : {std::string(), good.substr(0, good.size() - 40), good + "<extra/>"}) {
        SCOPED_TRACE(text);
        // Removed first, because an empty text stands for a missing file and nothing is written
        // for it.
        std::filesystem::remove(path);
        if (!text.empty())
            folders.WriteTable(text);
        const auto lines = LogLineCapture::during([&] { collection.Initialize(folders.Collections()); });
        const auto errors = linesWith(lines, L"strategies.xml");
        EXPECT_EQ(errors.size(), 1u);
        // The first Create left 50000 here, which would look like an update by a strategy that
        // should be gone.
        folders.Set<int>("depthOut", 0);
        folders.Set<int>("depthOut2", 0);
        // Having no entries is no failure for Create; it also drops the strategy made from the
        // earlier table.
        EXPECT_TRUE(collection.Create());
        EXPECT_TRUE(OfType(collection, 17).empty());
        EXPECT_EQ(folders.Int("depthOut"), 0);
        EXPECT_EQ(folders.Int("depthOut2"), 0);
    }
}

// Answers actions of the "Triplex Active" kind and counts them.
class ActionStrategy : public Strategy {
public:
    explicit ActionStrategy(bool handles) : Strategy(StrategyType(3)), m_handles(handles) {}
    bool DoAction(int action, int32_t value) override
    {
        // Recorded before the answer is given, so refused calls count too.
        calls.emplace_back(action, value);
        return m_handles;
    }
    std::vector<std::pair<int, int>> calls;

protected:
    void Update(VariableChangeSet&, bool) override {}

private:
    bool m_handles;
};

struct CommandCase {
    // Also used as the suffix of the test's name, so only letters, digits and underscores will do.
    const char* name;
    int command;
    int repeat;
    // If false, the first strategy refuses and the collection has to ask the next of the same
    // kind.
    bool firstHandles;
    size_t firstCalls;
    size_t secondCalls;
};

class StrategyCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(StrategyCommands, ReachTheFirstStrategyOfTheirKind)
{
    const CommandCase& c = GetParam();
    TestCollection collection;
    auto first = std::make_unique<ActionStrategy>(c.firstHandles);
    auto second = std::make_unique<ActionStrategy>(true);
    // The collection takes ownership below; these pointers stay usable for as long as it keeps the
    // strategies.
    ActionStrategy* a = first.get();
    ActionStrategy* b = second.get();
    VariableChangeSet changed;
    // The order of adding is the order in which they are asked.
    collection.AddStrategy(std::move(first), changed);
    collection.AddStrategy(std::move(second), changed);

    collection.DoCommand(StrategyCommand(c.command), 7, c.repeat);
    EXPECT_EQ(a->calls.size(), c.firstCalls);
    EXPECT_EQ(b->calls.size(), c.secondCalls);
    for (const auto& call : a->calls)
        EXPECT_EQ(call, std::make_pair(c.command, 7)); // commands 0 and 1 carry actions 0 and 1
}

// A repeat of 3 calls the first strategy three times, while 0 and -1 still call it once. When it
// refuses, a repeat of 2 reaches both strategies twice. The last three commands do not belong to
// this kind and reach neither.
INSTANTIATE_TEST_SUITE_P(Cases, StrategyCommands,
                         ::testing::Values(CommandCase{"repeat3", 0, 3, true, 3, 0},
                                           CommandCase{"repeat0", 1, 0, true, 1, 0},
                                           CommandCase{"repeatNegative", 0, -1, true, 1, 0},
                                           CommandCase{"unhandledGoesOn", 0, 2, false, 2, 2},
                                           CommandCase{"noRow", 15, 1, true, 0, 0},
                                           CommandCase{"otherKind", 2, 1, true, 0, 0},
                                           CommandCase{"outsideTable", 36, 1, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StrategyActions, ReachTheCollectionUntilItIsDestroyed)
{
    // Valid only inside the block, since the collection destroys the strategy at its end.
    ActionStrategy* strategy = nullptr;
    {
        TestCollection collection;
        auto owned = std::make_unique<ActionStrategy>(true);
        strategy = owned.get();
        VariableChangeSet changed;
        collection.AddStrategy(std::move(owned), changed);
        // Shows that a collection receives actions without being registered by the test:
        // sub-action 1 with value 42 arrives as the pair (1, 42).
        IActionHandler::HandleAction(ActionType(8), 1, 42, 0);
        ASSERT_EQ(strategy->calls.size(), 1u);
        EXPECT_EQ(strategy->calls[0], std::make_pair(1, 42));
    }
    // Dropped: a handler left registered would be a dangling one here.
    IActionHandler::HandleAction(ActionType(8), 1, 42, 0);
}

} // namespace
