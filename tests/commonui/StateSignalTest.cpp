/*
 * Checks that raising a static state signal calls the consumers alive at that moment, in the order
 * they were created. A consumer subscribes by being constructed and drops out when destroyed, so
 * the recorders here only note what reaches them. The signals are process-wide: a recorder that
 * outlived its test would show up in the peer counts and journals of the others. A helper library
 * with a consumer of its own is used to show that both sides use the same signal object. The last
 * test covers the application agent, a similar process-wide pointer that has to be null again once
 * the agent is gone.
 */
#include "commonui/IProAgent.h"
#include "commonui/IStateChangeConsumer.h"
#include "StateConsumerLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// Several recorders write to one journal, so the order of calls across consumers can be compared
// as well as their content. The journal is held by reference and must outlive the recorder.
class UserModeRecorder : public IUserModeConsumer {
public:
    UserModeRecorder(std::string name, Journal& journal) : m_name(std::move(name)), m_journal(journal) {}

    void OnStateChange(UserMode mode, UserModeParam param) override
    {
        // An entry reads name:mode,param. Leaving mode 1 gives "A:1,1" and entering mode 0 gives
        // "A:0,0", since eUserModeLeft prints as 1 and eUserModeEntered as 0.
        m_journal.push_back(m_name + ":" + std::to_string(mode) + "," + std::to_string(param));
        // Calling an empty std::function throws, and most recorders here have no hook.
        if (onCall)
            onCall();
    }

    // Runs inside the signal's delivery, after the entry is written, which lets a test act while
    // the signal is still being raised.
    std::function<void()> onCall;

private:
    std::string m_name;
    Journal& m_journal;
};

class AppStateRecorder : public IAppStateConsumer {
public:
    void OnStateChange(EAppStateChange code, const StateChangeInfo& info) override
    {
        calls.emplace_back(code, info.phase);
        lastData = info.data;
    }

    std::vector<std::pair<EAppStateChange, int>> calls;
    // The raw pointer from the last call, neither owned nor followed; tests compare its address
    // only.
    void* lastData = nullptr;
};

class ImagingModeRecorder : public IImagingModeConsumer {
public:
    void OnStateChange(imagingMode mode, bool) override { modes.push_back(mode); }
    std::vector<imagingMode> modes;
};

const UserMode kImaging = UserMode(0);
const UserMode kMeasurements = UserMode(1);

// A mode change is two raises, first leaving the old mode, then entering the new one.
// changeUserMode(1, 0) therefore sends "1,1" and then "0,0" to a consumer.
void changeUserMode(UserMode from, UserMode to)
{
    IUserModeConsumer::m_onStateChangeSignal(from, eUserModeLeft);
    IUserModeConsumer::m_onStateChangeSignal(to, eUserModeEntered);
}

} // namespace

TEST(StateSignals, StartUnnamedAndWithoutPeers)
{
    EXPECT_STREQ(IImagingModeConsumer::m_onStateChangeSignal.name(), "NoName-Signal");
    EXPECT_STREQ(IUserModeConsumer::m_onStateChangeSignal.name(), "NoName-Signal");
    EXPECT_STREQ(ISystemStateConsumer::m_onStateChangeSignal.name(), "NoName-Signal");
    EXPECT_STREQ(IAppStateConsumer::m_onStateChangeSignal.name(), "NoName-Signal");
    EXPECT_TRUE(IUserModeConsumer::m_onStateChangeSignal.peers().empty());
    EXPECT_TRUE(IAppStateConsumer::m_onStateChangeSignal.peers().empty());
    EXPECT_TRUE(IImagingModeConsumer::m_onStateChangeSignal.peers().empty());
    // The second library's consumer subscribed while it loaded.
    ASSERT_EQ(ISystemStateConsumer::m_onStateChangeSignal.peers().size(), 1u);
    // Indexing is allowed because the ASSERT above ends the test unless there is exactly one peer.
    EXPECT_STREQ(ISystemStateConsumer::m_onStateChangeSignal.peers()[0]->name(), "NoName-Slot");

    // Raising with nobody listening does nothing.
    changeUserMode(kMeasurements, kImaging);
}

TEST(StateSignals, UserModeChangeReachesConsumersInSubscriptionOrder)
{
    Journal journal;
    // Held by pointer so that A can be destroyed while B and the journal live on.
    auto a = std::make_unique<UserModeRecorder>("A", journal);
    UserModeRecorder b("B", journal);
    changeUserMode(kMeasurements, kImaging);
    // The first raise reaches both consumers before the second one starts, so the entries are
    // grouped by signal and not by consumer.
    EXPECT_EQ(journal, (Journal{"A:1,1", "B:1,1", "A:0,0", "B:0,0"}));

    journal.clear();
    a.reset();
    changeUserMode(kImaging, kMeasurements);
    EXPECT_EQ(journal, (Journal{"B:0,1", "B:1,0"}));
    EXPECT_EQ(IUserModeConsumer::m_onStateChangeSignal.peers().size(), 1u);
}

TEST(StateSignals, RaiseFromInsideAHandlerIsIgnored)
{
    Journal journal;
    UserModeRecorder a("A", journal);
    UserModeRecorder b("B", journal);
    // Were the nested raise delivered, the journal would gain mode 3 entries, and A's hook would
    // raise again from within itself without end.
    a.onCall = [] { IUserModeConsumer::m_onStateChangeSignal(UserMode(3), eUserModeEntered); };
    IUserModeConsumer::m_onStateChangeSignal(kMeasurements, eUserModeEntered);
    EXPECT_EQ(journal, (Journal{"A:1,0", "B:1,0"}));

    // The guard is released afterwards.
    a.onCall = nullptr;
    IUserModeConsumer::m_onStateChangeSignal(kImaging, eUserModeEntered);
    // Two entries from the first raise and two from this one; a guard left set would keep the size
    // at 2.
    EXPECT_EQ(journal.size(), 4u);
}

TEST(StateSignals, EachKindHasItsOwnSignal)
{
    AppStateRecorder app;
    ImagingModeRecorder imaging;
    int data = 0;
    StateChangeInfo info{StateChangeInfo::eData, &data};
    IAppStateConsumer::m_onStateChangeSignal(eAppReport, info);
    IImagingModeConsumer::m_onStateChangeSignal(imagingMode(2), true);
    // eData arrives as phase 4, and the single entry shows that the imaging signal did not reach
    // this consumer.
    EXPECT_EQ(app.calls, (std::vector<std::pair<EAppStateChange, int>>{{eAppReport, 4}}));
    EXPECT_EQ(app.lastData, &data);
    EXPECT_EQ(imaging.modes, std::vector<imagingMode>{imagingMode(2)});
}

TEST(StateSignals, SignalsAreSharedWithOtherLibraries)
{
    // The library's counter runs for the whole process, so the test compares with a starting value
    // and not with zero.
    const int before = LibrarySystemStateCount();
    ISystemStateConsumer::m_onStateChangeSignal(eSystemTextInput, true);
    EXPECT_EQ(LibrarySystemStateCount(), before + 1);
    EXPECT_EQ(LibrarySystemStateLastCode(), eSystemTextInput);
    EXPECT_TRUE(LibrarySystemStateLastValue());

    struct Local : ISystemStateConsumer {
        void OnStateChange(ESystemStateChange code, bool value) override { seen.emplace_back(code, value); }
        std::vector<std::pair<ESystemStateChange, bool>> seen;
    } local;
    // Raised from the library's code and received by a consumer defined here. If the library had
    // its own copy of the static signal, local.seen would stay empty.
    LibraryRaiseSystemState(eSystemProbeSelected, false);
    EXPECT_EQ(local.seen, (std::vector<std::pair<ESystemStateChange, bool>>{{eSystemProbeSelected, false}}));
    // The library's consumer hears the library's own raise too, which makes two calls since the
    // start.
    EXPECT_EQ(LibrarySystemStateCount(), before + 2);
}

TEST(ApplicationAgent, DestroyingTheAgentClearsIt)
{
    // The constructor registers the agent, but nothing in this struct clears m_agent. The null
    // after the block therefore has to come from the base class.
    struct Agent : IProAgent {
        Agent() { m_agent = this; }
    };
    EXPECT_EQ(IProAgent::GetAgent(), nullptr);
    {
        Agent agent;
        agent.push_back(L"first");
        EXPECT_EQ(IProAgent::GetAgent(), &agent);
        EXPECT_EQ(IProAgent::GetAgent()->front(), L"first");
    }
    EXPECT_EQ(IProAgent::GetAgent(), nullptr);
}
