#include "VariableTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

bool onlyShort(const std::wstring& text)
{
    return text.size() < 4;
}

bool onlyEven(const int& value)
{
    return value % 2 == 0;
}

} // namespace

TEST(VariableCollectionTest, FindsThroughAliasesAndChecksTypes)
{
    TestCollection store;
    auto* target = store.AddVariable<int>("gain?probe?A");
    auto* alias = store.AddAlias("gain", "gain?probe?A");
    store.AddVariable<float>("depth");

    EXPECT_EQ(store.FindVariable("gain", true), target);
    EXPECT_EQ(store.FindVariable("gain", false), alias);
    EXPECT_EQ(store.FindIntVariable("gain"), target);
    EXPECT_EQ(store.FindVariable(nullptr, true), nullptr);
    EXPECT_EQ(store.FindVariable("missing", true), nullptr);

    EXPECT_EQ(store.GetIntVariable("depth", 42), 42);
    EXPECT_EQ(store.FindIntVariable("depth"), nullptr);
    EXPECT_FALSE(store.SetVariable("depth", 3, nullptr, CVariableCollection::UPDATE_NONE));
    EXPECT_EQ(store.GetVariableType("gain"), VARTYPE_INTEGER);
    EXPECT_EQ(store.GetVariableType("missing"), -1);

    EXPECT_TRUE(store.SetVariable("gain", 7, nullptr, CVariableCollection::UPDATE_NONE));
    EXPECT_EQ(target->GetValue(), 7);
    EXPECT_EQ(store.GetVariableValue("gain"), L"7");
    EXPECT_EQ(store.GetVariableValue("missing"), L"");

    // An alias that names nothing finds nothing; the alias itself is no
    // typed variable.
    store.AddAlias("dangling", "nowhere");
    EXPECT_EQ(store.FindVariable("dangling", true), nullptr);
    EXPECT_EQ(VariableCast<std::string>(store.FindVariable("dangling", false), VARTYPE_INTEGER), nullptr);
}

TEST(VariableCollectionTest, AliasCyclesEndTheSearch)
{
    TestCollection store;
    store.AddAlias("a", "b");
    store.AddAlias("b", "c");
    store.AddAlias("c", "a");
    EXPECT_EQ(store.FindVariable("a", true), nullptr);
    EXPECT_EQ(store.GetIntVariable("a", -3), -3);
    EXPECT_EQ(CAlias::Resolve(store.FindVariable("a", false)), nullptr);
}

TEST(VariableCollectionTest, PositionsFollowTheByteOrderOfIds)
{
    TestCollection store;
    EXPECT_EQ(store.GetVariable(0), nullptr);
    store.AddVariable<int>("b");
    store.AddVariable<int>("A");
    store.AddVariable<int>("a");
    EXPECT_EQ(store.GetVariable(0)->GetID(), "A");
    EXPECT_EQ(store.GetVariable(1)->GetID(), "a");
    EXPECT_EQ(store.GetVariable(2)->GetID(), "b");
    EXPECT_EQ(store.GetVariable(3), nullptr);
    EXPECT_EQ(store.GetVariable(-1), nullptr);
}

TEST(VariableCollectionTest, CallbacksAttachWhenAddedLaterAndAfterRemoveAll)
{
    TestCollection store;
    store.AddCallback("name", &onlyShort);
    store.AddCallback("count", &onlyEven);
    for (int round = 0; round < 2; ++round) {
        store.AddVariable<std::wstring>("name");
        store.AddVariable<int>("count");
        EXPECT_FALSE(store.SetVariable("name", std::wstring(L"toolong"), nullptr, CVariableCollection::UPDATE_NONE));
        EXPECT_TRUE(store.SetVariable("name", std::wstring(L"ok"), nullptr, CVariableCollection::UPDATE_NONE));
        EXPECT_FALSE(store.SetVariable("count", 3, nullptr, CVariableCollection::UPDATE_NONE));
        store.RemoveAll();
        EXPECT_EQ(store.FindVariable("name", false), nullptr);
    }
    // Registered on a variable that exists already.
    auto* late = store.AddVariable<int>("late");
    store.AddCallback("late", &onlyEven);
    VariableChangeSet changed;
    EXPECT_FALSE(late->SetValue(1, changed));
}

TEST(VariableCollectionTest, ValidateCallbacksMovesRefusedValues)
{
    TestCollection store;
    auto* count = store.AddVariable<int>("count");
    auto* name = store.AddVariable<std::wstring>("name");
    name->LoadRanges(Ranges({R(L"toolong"), R(L"abc"), R(L"xyz")}));
    VariableChangeSet changed;
    count->SetValue(5, changed);
    name->SetValue(L"toolong", changed);
    store.AddCallback("count", &onlyEven);
    store.AddCallback("name", &onlyShort);
    changed.clear();
    store.ValidateCallbacks(changed);
    EXPECT_EQ(count->GetValue(), 4);
    EXPECT_EQ(name->GetValue(), L"abc");
    EXPECT_EQ(changed, (VariableChangeSet{count, name}));
}

TEST(VariableCollectionTest, AddingUnderAnExistingIdReplacesAndFreesTheEarlier)
{
    TestCollection store;
    auto* first = store.AddVariable<int>("gain");
    RecordingListener listener;
    listener.ListenTo(first);
    auto* second = store.AddVariable<int>("gain");
    EXPECT_EQ(store.FindVariable("gain", false), second);
    // The earlier variable is gone and told its listener so.
    EXPECT_EQ(listener.unregistered, 1);
    VariableChangeSet changed;
    second->SetValue(3, changed);
    EXPECT_EQ(listener.calls, 0);
}

namespace {

// Notes the store's generation when a variable it listens to dies.
class GenerationAtDeath : public CVariableListener {
public:
    explicit GenerationAtDeath(const CVariableCollection& store) : m_store(store) {}
    void OnVariableChanged(VariableChangeSet&) override {}
    std::vector<std::uint64_t> seen;

protected:
    void OnUnregisterVariable(const CVariableBase*) override { seen.push_back(m_store.GetGeneration()); }

private:
    const CVariableCollection& m_store;
};

} // namespace

TEST(VariableCollectionTest, TheGenerationMovesOnWithEveryAddReplacementAndRemoval)
{
    TestCollection store;
    GenerationAtDeath watcher(store);
    std::uint64_t last = store.GetGeneration();
    const auto movedOn = [&] {
        const bool moved = store.GetGeneration() != last;
        last = store.GetGeneration();
        return moved;
    };

    watcher.ListenTo(store.AddVariable<int>("gain"));
    EXPECT_TRUE(movedOn());
    VariableChangeSet changed;
    EXPECT_TRUE(store.SetVariable("gain", 4, &changed, CVariableCollection::UPDATE_NONE));
    EXPECT_FALSE(movedOn());

    // A listener of a replaced or removed variable sees a generation that
    // moves on again once the variable is gone.
    watcher.ListenTo(store.AddVariable<int>("gain"));
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_NE(watcher.seen[0], last);
    EXPECT_NE(watcher.seen[0], store.GetGeneration());
    EXPECT_TRUE(movedOn());
    store.RemoveAll();
    ASSERT_EQ(watcher.seen.size(), 2u);
    EXPECT_NE(watcher.seen[1], last);
    EXPECT_NE(watcher.seen[1], store.GetGeneration());
    EXPECT_TRUE(movedOn());
}

TEST(VariableCollectionTest, ClearBoundariesOnlyForTheSource)
{
    TestCollection store;
    auto* imaging = store.AddVariable<int>("imaging", SOURCE_IMAGING);
    auto* gui = store.AddVariable<int>("gui", SOURCE_GUI);
    imaging->LoadRanges(Ranges({R(L"1")}));
    gui->LoadRanges(Ranges({R(L"1")}));
    store.ClearBoundaries(SOURCE_IMAGING);
    int min = 0, max = 0;
    EXPECT_FALSE(imaging->GetRangeMinMax(min, max));
    EXPECT_TRUE(gui->GetRangeMinMax(min, max));
}

TEST(VariableCollectionTest, NewVariableMakesTheDescribedType)
{
    for (int type = VARTYPE_INTEGER; type < VARTYPE_END; ++type) {
        std::unique_ptr<CVariableBase> variable(
            TestCollection::NewVariable(MakeInfo("v", static_cast<EVariableType>(type)), SOURCE_SYSTEM));
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->GetType(), type);
        EXPECT_FALSE(variable->IsAlias());
    }
    std::unique_ptr<CVariableBase> alias(TestCollection::NewVariable(MakeInfo("v", VARTYPE_FLOAT, true), SOURCE_GUI));
    EXPECT_TRUE(alias->IsAlias());
    EXPECT_EQ(TestCollection::NewVariable(MakeInfo("v", static_cast<EVariableType>(-1)), SOURCE_GUI), nullptr);
}
