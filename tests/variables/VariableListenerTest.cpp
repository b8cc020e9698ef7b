#include "VariableTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs an action on each notification.
class ActingListener : public CVariableListener {
public:
    explicit ActingListener(std::function<void(VariableChangeSet&)> action = {}) : m_action(std::move(action)) {}
    void OnVariableChanged(VariableChangeSet& changed) override
    {
        ++calls;
        if (m_action)
            m_action(changed);
    }
    using CVariableListener::EndListening;
    int calls = 0;

private:
    std::function<void(VariableChangeSet&)> m_action;
};

} // namespace

TEST(VariableListenerTest, AVariableWithoutListenersStillEntersTheSet)
{
    TestVariable<int> variable;
    VariableChangeSet changed;
    variable.SetValue(1, changed);
    EXPECT_EQ(changed, VariableChangeSet{&variable});
}

TEST(VariableListenerTest, EachRegistrationIsCalledUntilListeningEnds)
{
    TestVariable<int> variable;
    RecordingListener listener;
    listener.ListenTo(&variable);
    listener.ListenTo(&variable);
    VariableChangeSet changed;
    variable.SetValue(1, changed);
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(listener.lastSet.count(&variable), 1u);
    listener.EndListening();
    variable.SetValue(2, changed);
    EXPECT_EQ(listener.calls, 2);
}

TEST(VariableListenerTest, AListenerAddedDuringNotificationRunsInTheSamePass)
{
    TestVariable<int> variable;
    ActingListener late;
    ActingListener adder([&](VariableChangeSet&) {
        if (late.calls == 0)
            late.ListenTo(&variable);
    });
    adder.ListenTo(&variable);
    VariableChangeSet changed;
    variable.SetValue(1, changed);
    EXPECT_EQ(late.calls, 1);
}

TEST(VariableListenerTest, AListenerThatLeavesDuringTheWalkSkipsNoOther)
{
    TestVariable<int> variable;
    ActingListener* self = nullptr;
    ActingListener leaver([&](VariableChangeSet&) { self->EndListening(); });
    self = &leaver;
    ActingListener after;
    leaver.ListenTo(&variable);
    after.ListenTo(&variable);
    VariableChangeSet changed;
    variable.SetValue(1, changed);
    EXPECT_EQ(leaver.calls, 1);
    EXPECT_EQ(after.calls, 1);
    variable.SetValue(2, changed);
    EXPECT_EQ(leaver.calls, 1);
    EXPECT_EQ(after.calls, 2);
}

TEST(VariableListenerTest, DestructionFromEitherSideUnlinks)
{
    RecordingListener survivor;
    {
        TestVariable<int> variable;
        survivor.ListenTo(&variable);
        survivor.ListenTo(&variable);
    }
    EXPECT_EQ(survivor.unregistered, 2);
    // Its watched list no longer holds the variable: ending is safe.
    survivor.EndListening();

    TestVariable<int> variable;
    {
        RecordingListener gone;
        gone.ListenTo(&variable);
    }
    VariableChangeSet changed;
    EXPECT_TRUE(variable.SetValue(5, changed)); // would touch the dead listener
}

TEST(VariableListenerTest, AListenerLeavingWhileAVariableDiesIsHandled)
{
    auto variable = std::make_unique<TestVariable<int>>();
    RecordingListener other;
    class Leaver : public CVariableListener {
    public:
        void OnVariableChanged(VariableChangeSet&) override {}
        int told = 0;

    protected:
        void OnUnregisterVariable(const CVariableBase*) override
        {
            ++told;
            EndListening();
        }
    } leaver;
    leaver.ListenTo(variable.get());
    other.ListenTo(variable.get());
    variable.reset();
    EXPECT_EQ(leaver.told, 1);
    EXPECT_EQ(other.unregistered, 1);
}

TEST(VariableListenerTest, ACascadeHoldsEachVariableOnce)
{
    TestVariable<int> first("first");
    TestVariable<int> second("second");
    ActingListener chain([&](VariableChangeSet& changed) { second.SetValue(first.GetValue() * 2, changed); });
    chain.ListenTo(&first);
    chain.ListenTo(&first);
    VariableChangeSet changed;
    first.SetValue(3, changed);
    EXPECT_EQ(changed, (VariableChangeSet{&first, &second}));
    EXPECT_EQ(second.GetValue(), 6);
}
