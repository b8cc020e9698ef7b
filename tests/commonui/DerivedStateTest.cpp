/*
 * Checks action states that are derived from other states by rules in an XML file. Each test
 * writes the file, loads it, sends input states over the process-wide channels and compares the
 * whole sequence a Recorder received, so a lost, extra or repeated signal shows up. A Recorder
 * made after the load still begins with the value its channel holds.
 */
#include "commonui/DerivedState.h"

#include "ProtocolSuiteFolders.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

constexpr const char* kDerivedStateFile = "button_states.xml";

// Shows every state sent for one key, as a button would.
class Recorder : public IActionStateConsumer {
public:
    // The members are built before this body runs, so a value delivered during registration can
    // already be stored.
    explicit Recorder(const ActionStateInfo& key) { RegisterActionSignal(key); }

    void OnActionState(const ActionStateInfo&, int state) override { states.push_back(state); }
    void OnActionText(const ActionStateInfo&, const std::wstring&, const std::wstring&) override {}

    std::vector<int> states;
};

// The action-state channels keep their last values for the whole process,
// so each test's states get a sender of their own.
class DerivedStates : public ::testing::Test {
protected:
    // The counter makes the senders T1, T2 and so on. Clearing here and in the destructor keeps
    // one test's set from listening during another.
    DerivedStates() : m_sender("T" + std::to_string(++s_run)) { DerivedState::DestroyAll(); }
    ~DerivedStates() override { DerivedState::DestroyAll(); }

    // The file, with every "$" in it replaced by this test's sender.
    void write(const std::string& text) const
    {
        // The dollar sign is escaped because a bare one matches the end of the text in a regular
        // expression.
        suite.settings(kDerivedStateFile, std::regex_replace(text, std::regex("\\$"), m_sender));
    }

    ActionStateInfo key(const wchar_t* method) const
    {
        // Widening character by character is enough, as the sender is just a T and digits.
        return ActionStateInfo(std::wstring(m_sender.begin(), m_sender.end()), ActionStateType(3), method);
    }

    void send(const wchar_t* method, int state) const { IActionStateConsumer::ActionStateSignal(key(method), state); }

    ProtocolSuiteFolders suite;

private:
    static inline int s_run = 0;
    std::string m_sender;
};

} // namespace

TEST_F(DerivedStates, OrSendsOneWhileAnyInputIsOn)
{
    write(R"(<States><D sender="$" type="enable" method="D" combine="Or">
  <In sender="$" type="enable" method="A"/><In sender="$" type="enable" method="B"/>
</D></States>)");
    ASSERT_TRUE(DerivedState::LoadAll());
    Recorder derived(key(L"D"));
    send(L"A", 1);
    send(L"B", 1);
    send(L"A", 0);
    // The result stays 1 through all three sends, and an unchanged result is not recorded again.
    EXPECT_EQ(derived.states, std::vector<int>{1});
    send(L"B", 0);
    EXPECT_EQ(derived.states, (std::vector<int>{1, 0}));
}

TEST_F(DerivedStates, AndAppliesNegationWhicheverInputChangedLast)
{
    write(R"(<States>
  <D sender="$" type="enable" method="D"><In sender="$" type="enable" method="A"/><Not sender="$" type="enable" method="B"/></D>
  <D sender="$" type="enable" method="Lower" combine="or"><In sender="$" type="enable" method="A"/><In sender="$" type="enable" method="B"/></D>
</States>)");
    ASSERT_TRUE(DerivedState::LoadAll());
    Recorder derived(key(L"D"));
    Recorder lower(key(L"Lower"));
    // B never sent takes no part.
    send(L"A", 1);
    EXPECT_EQ(derived.states, std::vector<int>{1});
    send(L"B", 1);
    send(L"B", 0);
    send(L"A", 0);
    send(L"A", 1);
    // Step by step: A on gives 1, B on makes its negation 0, B off gives 1, A off gives 0, A on
    // gives 1.
    EXPECT_EQ(derived.states, (std::vector<int>{1, 0, 1, 0, 1}));
    // "or" is not "Or": A on and B off ends at 0, as AND gives.
    EXPECT_EQ(lower.states, (std::vector<int>{1, 0}));
}

TEST_F(DerivedStates, InputSentBeforeLoadingIsEvaluatedAtConnection)
{
    // No derived state exists yet, so this 0 is kept by the channel alone.
    send(L"B", 0);
    write(R"(<States><D sender="$" type="enable" method="D"><Not sender="$" type="enable" method="B"/></D></States>)");
    ASSERT_TRUE(DerivedState::LoadAll());
    Recorder derived(key(L"D"));
    EXPECT_EQ(derived.states, std::vector<int>{1});
}

TEST_F(DerivedStates, SkippedElementsAndSharedInputs)
{
    // Off is disabled as a whole by feedback="0" and None has no inputs, so neither sends
    // anything. On an input the same attribute drops just that input. A feeds both D1 and D2, and
    // each must follow it by its own rule.
    write(R"(<States>
  <D sender="$" type="enable" method="Off" feedback="0"><In sender="$" type="enable" method="A"/></D>
  <D sender="$" type="enable" method="None"/>
  <D sender="$" type="enable" method="D1"><In sender="$" type="enable" method="A"/><In sender="$" type="enable" method="B" feedback="0"/></D>
  <D sender="$" type="enable" method="D2" combine="Or"><Not sender="$" type="enable" method="A"/></D>
</States>)");
    send(L"B", 0);
    ASSERT_TRUE(DerivedState::LoadAll());
    Recorder off(key(L"Off")), none(key(L"None")), d1(key(L"D1")), d2(key(L"D2"));
    send(L"A", 1);
    send(L"A", 0);
    EXPECT_TRUE(off.states.empty());
    EXPECT_TRUE(none.states.empty());
    // B is left out of D1, or its 0 would keep D1 at 0.
    EXPECT_EQ(d1.states, (std::vector<int>{1, 0}));
    // With a single input "Or" passes on the negated A: 1 gives 0, then 0 gives 1.
    EXPECT_EQ(d2.states, (std::vector<int>{0, 1}));
}

TEST_F(DerivedStates, LoadingAgainReplacesTheWholeSet)
{
    write(R"(<States><D sender="$" type="enable" method="D"><In sender="$" type="enable" method="A"/></D></States>)");
    ASSERT_TRUE(DerivedState::LoadAll());
    ASSERT_TRUE(DerivedState::LoadAll());
    Recorder derived(key(L"D"));
    send(L"A", 1);
    EXPECT_EQ(derived.states, std::vector<int>{1});

    // The first set is gone: a change of A no longer reaches D.
    write(R"(<States><D sender="$" type="enable" method="D"><In sender="$" type="enable" method="B"/></D></States>)");
    ASSERT_TRUE(DerivedState::LoadAll());
    send(L"A", 0);
    // D's channel still holds the 1 from the old set, and B has not been sent yet, so nothing new
    // arrives.
    EXPECT_EQ(derived.states, std::vector<int>{1});
    send(L"B", 0);
    EXPECT_EQ(derived.states, (std::vector<int>{1, 0}));
}

TEST_F(DerivedStates, MissingFileLeavesNoDerivedStateAndLogsNothing)
{
    write(R"(<States><D sender="$" type="enable" method="D"><In sender="$" type="enable" method="A"/></D></States>)");
    ASSERT_TRUE(DerivedState::LoadAll());
    // The set loaded above is still active here, so the failed reload has to drop it as well;
    // otherwise A would reach D below.
    std::filesystem::remove(suite.scratch.path() / "Settings" / kDerivedStateFile);
    const auto lines = LogLineCapture::during([] { EXPECT_FALSE(DerivedState::LoadAll()); });
    EXPECT_TRUE(lines.empty());
    Recorder derived(key(L"D"));
    send(L"A", 1);
    EXPECT_TRUE(derived.states.empty());
}
