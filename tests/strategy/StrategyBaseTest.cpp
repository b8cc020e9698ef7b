/*
 * Checks what strategies share: the names of the kinds, the loading and storing of a table entry,
 * and the rules by which the base class runs updates and reports writes. ProbeStrategy adds 1 to
 * its input and counts its runs. The fixture writes a table, opens it and ties the first entry to
 * the variables; Bind then creates the probe and sets its permissions, without which it does not
 * run. The last tests look at the defaults of a plain kind and at the line duration taken from the
 * driver.
 */
#include "StrategyTestSupport.h"

#include "../presets/ChangeSetReceiver.h"

#include "Strategy/LineDensityStrategy.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "simulators/PciSimulatedKit.h"
#include "sysutil/VariableUtility.h"

using namespace strategy_test;

namespace {

TEST(StrategyKindNames, MapBothWaysExactly)
{
    // The match is case sensitive: only the exact spelling of the last kind yields 19.
    const std::pair<const wchar_t*, int> names[] = {
        {L"Line Density", 0},
        {L"Touch Screen Event To Variable Convertor", 15},
        {L"Adjust speed of sound", 19},
        {L"Adjust Speed Of Sound", -1},
        {L"adjust speed of sound", -1},
        {L"", -1},
    };
    for (const auto& [name, type] : names)
        EXPECT_EQ(StrategyInfo::StringToType(name), type) << name;
    EXPECT_STREQ(StrategyInfo::TypeToString(StrategyType(19)), L"Adjust speed of sound");
    // A number without a name gives an empty string, not a null pointer.
    EXPECT_STREQ(StrategyInfo::TypeToString(StrategyType(20)), L"");
    EXPECT_STREQ(StrategyInfo::TypeToString(StrategyTypeNone), L"");
    EXPECT_TRUE(StrategyInfo::g_initalized);
}

TEST(StrategyTableEntry, LoadsAndStoresItsAttributes)
{
    StrategyInfo info;
    info.type = StrategyType(4);
    info.id = "size";
    // The letters outside ASCII have to survive the way into the attribute and back.
    info.name = L"Größe";
    // An invalid node takes nothing.
    kvzXMLNode invalid;
    EXPECT_FALSE(info.Store(invalid));

    kvzXMLFile other;
    ASSERT_TRUE(other.newDocument(L"strategy", true));
    kvzXMLNode element = other.getRootElement();
    ASSERT_TRUE(info.Store(element));
    StrategyInfo read;
    EXPECT_TRUE(read.Load(element));
    EXPECT_EQ(read.type, 4);
    EXPECT_EQ(read.id, "size");
    EXPECT_EQ(read.name, L"Größe");

    // Without a type the entry is of no kind, its other fields still read.
    element.setAttribute(L"type", L"");
    StrategyInfo untyped;
    // Set beforehand to show that a failed Load resets the type and does not leave the old one.
    untyped.type = StrategyType(3);
    EXPECT_FALSE(untyped.Load(element));
    EXPECT_EQ(untyped.type, StrategyTypeNone);
    EXPECT_EQ(untyped.id, "size");
    EXPECT_EQ(untyped.name, L"Größe");
}

// Reads "In", writes "Out" (write only) and "Side" (outside Update).
class ProbeStrategy : public Strategy {
public:
    ProbeStrategy() : Strategy(StrategyType(3)) {}
    void GetVariablesToAssign(std::vector<varAssignments>& list) const override
    {
        Strategy::GetVariablesToAssign(list);
        VariableUtility::AddAssignment(list, "In", VARTYPE_INTEGER, ACCESS_READ);
        // Write access keeps "Out" from counting as an input. "Side" is not declared at all, yet
        // DoAction can still write it.
        VariableUtility::AddAssignment(list, "Out", VARTYPE_INTEGER, ACCESS_WRITE);
    }
    // With no change set to collect it, the write is posted as a change of its own.
    bool DoAction(int, int32_t value) override { return UpdateVariable("Side", value, nullptr); }
    int MinLineDuration() const { return GetMinLineDuration(); }
    int runs = 0;

protected:
    void Update(VariableChangeSet& changed, bool) override
    {
        ++runs;
        // Passing the set records the write there for the caller, and it is not posted.
        UpdateVariable("Out", GetIntVariable("In", 0, 0, nullptr, nullptr) + 1, &changed);
    }
};

class StrategyBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders.LoadVariables({{"in", "integer", "1"}, {"out", "integer", "0"}, {"side", "integer", "0"}});
        // "Triplex Active" is the kind with number 3, the one the probe is constructed with.
        folders.WriteTable(Table({Entry("Triplex Active", "p", {{"In", "in"}, {"Out", "out"}, {"Side", "side"}})}));
        ASSERT_TRUE(file.open(folders.folder().file("strategies.xml"), true));
        node = file.getRootElement().getFirstChild();
        bindings.Initialize(node, {{SOURCE_IMAGING, &folders.store}});
    }
    // Kept out of SetUp so that a test can first use a strategy that was never created.
    // Permissions come last, from the list the strategy declares.
    void Bind()
    {
        StrategyInfo info;
        info.Load(node);
        strategy.Create(info, &bindings);
        std::vector<varAssignments> list;
        strategy.GetVariablesToAssign(list);
        bindings.SetPermissions(list);
    }

    StrategyFolders folders;
    kvzXMLFile file;
    kvzXMLNode node;
    CAssignedVariableCollection bindings;
    ProbeStrategy strategy;
};

TEST_F(StrategyBase, RunsOncePerPassAndOnlyForItsInputs)
{
    VariableChangeSet inputs{folders.Find("in"), folders.Find("out")};
    std::set<Strategy*> done;
    VariableChangeSet newly;
    strategy.UpdateIfAssigned(inputs, done, newly);
    EXPECT_EQ(strategy.runs, 0) << "a strategy never created does not run";

    Bind();
    EXPECT_EQ(strategy.GetInfo().id, "p");
    // A change of its own output must not start it again, nor mark it as done for this pass.
    strategy.UpdateIfAssigned({folders.Find("out")}, done, newly);
    EXPECT_EQ(strategy.runs, 0) << "its own write-only output";
    EXPECT_TRUE(done.empty());

    strategy.UpdateIfAssigned(inputs, done, newly);
    // Same done set as before: the strategy finds itself in it and skips the second run.
    strategy.UpdateIfAssigned(inputs, done, newly);
    EXPECT_EQ(strategy.runs, 1);
    EXPECT_EQ(done, std::set<Strategy*>{&strategy});
    EXPECT_EQ(newly, VariableChangeSet{folders.Find("out")});
}

TEST_F(StrategyBase, PostsOnlyWhatItWritesOutsideUpdate)
{
    Bind();
    // Listens before the update, so a post made by UpdateAll would show up as an extra set below.
    ChangeSetReceiver receiver;
    VariableChangeSet changed;
    strategy.UpdateAll(changed);
    EXPECT_EQ(changed, VariableChangeSet{folders.Find("out")});
    // The input is 1, so the output becomes 2.
    EXPECT_EQ(folders.Int("out"), 2);
    EXPECT_TRUE(strategy.DoAction(0, 9));
    receiver.drain();
    const std::vector<std::set<std::string>> posted{{"side"}};
    EXPECT_EQ(receiver.sets(), posted);
    EXPECT_EQ(folders.Int("side"), 9);
}

TEST(StrategyDefaults, DeclareNothingAndHandleNoAction)
{
    LineDensityStrategy strategy(StrategyType(0));
    // The stale element shows that the list is emptied and not appended to.
    std::vector<varAssignments> list{{"stale", VARTYPE_INTEGER, ACCESS_READ}};
    strategy.GetVariablesToAssign(list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(strategy.DoAction(0, 1));
}

TEST(StrategyDriver, MinimumLineDurationComesFromTheDriver)
{
    ProbeStrategy strategy;
    KvzDriverFactory::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
    // Removes a driver an earlier test may have left, so that the 0 stands for having none.
    KvzDriverFactory::destroyInstance();
    EXPECT_EQ(strategy.MinLineDuration(), 0);
    ASSERT_NE(KvzDriverFactory::newDriver(2), nullptr);
    EXPECT_EQ(strategy.MinLineDuration(), 978);
    // Leaves no driver behind for the tests that follow.
    KvzDriverFactory::destroyInstance();
}

} // namespace
