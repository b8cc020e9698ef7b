#include "VariableTestSupport.h"

#include <gtest/gtest.h>

TEST(AliasVariableTest, KeyHelpers)
{
    const std::string key = CAlias::GetAliasID("gain", "mode", L"B");
    EXPECT_EQ(key, "gain?mode?B");
    EXPECT_EQ(CAlias::GetVarID(key), "gain");
    EXPECT_EQ(CAlias::GetOptID(key), "mode");
    EXPECT_EQ(CAlias::GetOptValue(key), L"B");
    EXPECT_FALSE(CAlias::IsOptimizedVarID("gain"));
    EXPECT_TRUE(CAlias::IsOptimizedVarID(key));
    EXPECT_EQ(CAlias::GetVarID("plain"), "plain");
    EXPECT_EQ(CAlias::GetOptID("plain"), "plain");
    EXPECT_EQ(CAlias::GetOptValue("plain"), L"plain");
}

TEST(AliasVariableTest, ANewAliasStandsForNothing)
{
    CAlias alias(MakeInfo("a", VARTYPE_INTEGER, true), SOURCE_SYSTEM);
    EXPECT_TRUE(alias.IsAlias());
    EXPECT_EQ(alias.GetValue(), "");
    EXPECT_FALSE(alias.IsOptimized());
    std::vector<const char*> ids;
    EXPECT_FALSE(alias.GetOptimizationIDs(ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(alias.GetCurrentChild(), nullptr);
    EXPECT_EQ(alias.GetType(), VARTYPE_INTEGER);
}

TEST(AliasVariableTest, OneOptimizationVariablePerAliasAndChildrenSwitchWithIt)
{
    TestCollection store;
    auto* mode = store.AddVariable<std::wstring>("mode");
    auto* other = store.AddVariable<std::wstring>("other");
    auto* alias = new CAlias(MakeInfo("gain", VARTYPE_INTEGER, true), SOURCE_SYSTEM);
    store.Add(alias);
    RecordingListener listener;
    listener.ListenTo(alias);

    ASSERT_TRUE(alias->SetOptimization(mode, L"A"));
    ASSERT_TRUE(alias->SetOptimization(mode, L"B"));
    EXPECT_EQ(alias->GetValue(), "gain?mode?B");
    std::vector<const char*> ids;
    ASSERT_TRUE(alias->GetOptimizationIDs(ids));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_STREQ(ids[0], "gain?mode?A");
    EXPECT_STREQ(ids[1], "gain?mode?B");
    EXPECT_FALSE(alias->SetOptimization(other, L"A"));
    EXPECT_EQ(alias->GetValue(), "gain?mode?B");

    VariableChangeSet changed;
    mode->SetValue(L"A", changed);
    EXPECT_EQ(alias->GetValue(), "gain?mode?A");
    EXPECT_EQ(changed.count(alias), 1u);
    EXPECT_EQ(listener.calls, 1);

    changed.clear();
    mode->SetValue(L"C", changed);
    EXPECT_EQ(alias->GetValue(), "");
    EXPECT_EQ(store.FindVariable("gain", true), nullptr);
}

TEST(AliasVariableTest, ARenamingAliasPassesItsTargetsChangesOn)
{
    TestCollection store;
    auto* target = store.AddVariable<int>("target");
    CAlias* alias = store.AddAlias("renamed", "target");
    // Setting the same target again must not register the alias twice.
    store.SetText("renamed", "target");
    EXPECT_EQ(alias->GetCurrentChild(), target);
    RecordingListener listener;
    listener.ListenTo(alias);
    VariableChangeSet changed;
    target->SetValue(5, changed);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(changed, (VariableChangeSet{target, alias}));
}

TEST(AliasVariableTest, AliasesStandingForEachOtherDoNotPassChangesRoundForEver)
{
    TestCollection store;
    auto* start = store.AddVariable<int>("start");
    CAlias* a = store.AddAlias("a", "b");
    CAlias* b = store.AddAlias("b", "a");
    // b was not there when a was given its value; give it again.
    store.SetText("a", "b");
    RecordingListener listener;
    listener.ListenTo(a);
    // a also listens to start, so a change reaches the ring.
    a->AddChild(start, &store);
    VariableChangeSet changed;
    VariableChangeSet seed{b};
    a->OnVariableChanged(seed);
    EXPECT_GE(listener.calls, 1);
    EXPECT_EQ(CAlias::Resolve(a), nullptr);
    start->SetValue(1, changed);
}

TEST(AliasVariableTest, AnOptimizationVariableThatGoesAwayIsForgotten)
{
    TestCollection store;
    store.AddVariable<std::wstring>("mode");
    auto* alias = new CAlias(MakeInfo("gain", VARTYPE_INTEGER, true), SOURCE_SYSTEM);
    store.Add(alias);
    ASSERT_TRUE(alias->SetOptimization(store.FindVariable("mode", false), L"A"));
    store.AddVariable<std::wstring>("mode"); // replaces and deletes the first
    alias->RefreshOptValue();                // must not read the dead variable
    EXPECT_EQ(alias->GetValue(), "gain?mode?A");
}

TEST(AliasVariableTest, AnOptimizationChangeMadeWhileTheAliasSwitchesIsNotLost)
{
    TestCollection store;
    auto* mode = store.AddVariable<std::wstring>("mode");
    auto* alias = new CAlias(MakeInfo("gain", VARTYPE_INTEGER, true), SOURCE_SYSTEM);
    store.Add(alias);
    alias->SetOptimization(mode, L"A");
    alias->SetOptimization(mode, L"B");
    alias->SetOptimization(mode, L"C");
    // Hearing of the switch to B, this listener moves the mode on to C.
    class Redirect : public CVariableListener {
    public:
        explicit Redirect(CVariable<std::wstring>* mode) : m_mode(mode) {}
        void OnVariableChanged(VariableChangeSet& changed) override
        {
            if (m_mode->GetValue() == L"B")
                m_mode->SetValue(L"C", changed);
        }

    private:
        CVariable<std::wstring>* m_mode;
    } redirect(mode);
    redirect.ListenTo(alias);
    VariableChangeSet changed;
    mode->SetValue(L"A", changed);
    mode->SetValue(L"B", changed);
    EXPECT_EQ(mode->GetValue(), L"C");
    EXPECT_EQ(alias->GetValue(), "gain?mode?C");
}
