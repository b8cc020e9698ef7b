#include "VariableTestSupport.h"

#include "platform/MessageQueue.h"
#include "platform/ThreadId.h"
#include "platform/Window.h"
#include "platform/WindowThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>

namespace {

constexpr UINT kChangeSetMessage = WM_APP + 7;

// The host's side: a window thread that receives change sets, owns them and
// frees them.
class HostWindowThread {
public:
    HostWindowThread()
        : m_thread(
              [this](HWND, UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
                  std::unique_ptr<VariableChangeSet> set(reinterpret_cast<VariableChangeSet*>(lParam));
                  std::lock_guard lock(m_mutex);
                  m_sets.push_back(*set);
                  m_wParams.push_back(wParam);
                  m_handlerThreads.push_back(platform::CurrentThreadId());
                  return 1;
              },
              [](const MSG& msg) { delete reinterpret_cast<VariableChangeSet*>(msg.lParam); })
    {
        CVariableCollection::SetMessaging(m_thread.window(), kChangeSetMessage);
    }
    ~HostWindowThread()
    {
        stop();
        CVariableCollection::SetMessaging(nullptr, 0);
    }
    void stop() { m_thread.stop(); }
    std::vector<VariableChangeSet> sets()
    {
        std::lock_guard lock(m_mutex);
        return m_sets;
    }
    bool allOnOwnerThread()
    {
        std::lock_guard lock(m_mutex);
        return std::all_of(m_handlerThreads.begin(), m_handlerThreads.end(),
                           [this](std::uint32_t id) { return id == m_thread.threadId(); });
    }
    bool allWParamsZero()
    {
        std::lock_guard lock(m_mutex);
        return std::all_of(m_wParams.begin(), m_wParams.end(), [](WPARAM w) { return w == 0; });
    }

private:
    std::mutex m_mutex;
    std::vector<VariableChangeSet> m_sets;
    std::vector<WPARAM> m_wParams;
    std::vector<std::uint32_t> m_handlerThreads;
    WindowThread m_thread;
};

class ChangeSetDeliveryTest : public ::testing::Test {
protected:
    void TearDown() override { CVariableCollection::SetUpdateOverride(CVariableCollection::UPDATE_NONE); }
    TestCollection store;
};

} // namespace

TEST_F(ChangeSetDeliveryTest, PostedAndSentSetsReachTheWindowOnceEach)
{
    auto* gain = store.AddVariable<int>("gain");
    auto* depth = store.AddVariable<int>("depth");
    HostWindowThread host;

    EXPECT_TRUE(store.SetVariable("gain", 1, nullptr, CVariableCollection::UPDATE_POST));
    EXPECT_TRUE(store.SetVariable("depth", 2, nullptr, CVariableCollection::UPDATE_SEND));
    // A send returns once the window has the set.
    const auto afterSend = host.sets();
    EXPECT_EQ(std::count(afterSend.begin(), afterSend.end(), VariableChangeSet{depth}), 1);

    // A batch of the caller's own goes as one set.
    auto batch = std::make_unique<VariableChangeSet>();
    store.SetVariable("gain", 3, batch.get(), CVariableCollection::UPDATE_SEND);
    store.SetVariable("depth", 4, batch.get(), CVariableCollection::UPDATE_SEND);
    EXPECT_LE(host.sets().size(), 2u);
    EXPECT_TRUE(CVariableCollection::UpdateVariables(std::move(batch), CVariableCollection::UPDATE_POST));

    host.stop();
    const auto sets = host.sets();
    // A send from another thread is handled before posts that wait.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(std::count(sets.begin(), sets.end(), VariableChangeSet{gain}), 1);
    EXPECT_EQ(std::count(sets.begin(), sets.end(), VariableChangeSet{depth}), 1);
    EXPECT_EQ(sets[2], (VariableChangeSet{gain, depth}));
    EXPECT_TRUE(host.allOnOwnerThread());
    EXPECT_TRUE(host.allWParamsZero());
}

TEST_F(ChangeSetDeliveryTest, EmptyOrUndeliverableSetsAreFreedHere)
{
    auto* gain = store.AddVariable<int>("gain");
    HostWindowThread host;
    // Unchanged value: accepted, but nothing is delivered.
    EXPECT_TRUE(store.SetVariable("gain", 0, nullptr, CVariableCollection::UPDATE_SEND));
    EXPECT_FALSE(CVariableCollection::UpdateVariables(nullptr, CVariableCollection::UPDATE_SEND));
    EXPECT_FALSE(CVariableCollection::UpdateVariables(std::make_unique<VariableChangeSet>(),
                                                      CVariableCollection::UPDATE_SEND));
    auto set = std::make_unique<VariableChangeSet>(VariableChangeSet{gain});
    EXPECT_FALSE(CVariableCollection::UpdateVariables(std::move(set), CVariableCollection::UPDATE_NONE));
    host.stop();
    EXPECT_TRUE(host.sets().empty());

    // The window is gone: posting and sending fail, and the set is freed
    // (the leak checker sees to that).
    for (auto type : {CVariableCollection::UPDATE_POST, CVariableCollection::UPDATE_SEND}) {
        auto lost = std::make_unique<VariableChangeSet>(VariableChangeSet{gain});
        EXPECT_FALSE(CVariableCollection::UpdateVariables(std::move(lost), type));
    }
}

TEST_F(ChangeSetDeliveryTest, NothingIsDeliveredBeforeSetMessaging)
{
    auto* gain = store.AddVariable<int>("gain");
    CVariableCollection::SetMessaging(nullptr, 0);
    auto set = std::make_unique<VariableChangeSet>(VariableChangeSet{gain});
    EXPECT_FALSE(CVariableCollection::UpdateVariables(std::move(set), CVariableCollection::UPDATE_POST));
    EXPECT_TRUE(store.SetVariable("gain", 5, nullptr, CVariableCollection::UPDATE_POST));
    EXPECT_EQ(gain->GetValue(), 5);
}

TEST_F(ChangeSetDeliveryTest, TheOverrideReplacesTheCallersChoice)
{
    store.AddVariable<int>("gain");
    HostWindowThread host;
    EXPECT_EQ(CVariableCollection::SetUpdateOverride(CVariableCollection::UPDATE_POST),
              CVariableCollection::UPDATE_NONE);
    // Asked for no delivery, posted under the override.
    EXPECT_TRUE(store.SetVariable("gain", 1, nullptr, CVariableCollection::UPDATE_NONE));
    EXPECT_EQ(CVariableCollection::SetUpdateOverride(CVariableCollection::UPDATE_NONE),
              CVariableCollection::UPDATE_POST);
    // The callers' choice again: nothing delivered.
    EXPECT_TRUE(store.SetVariable("gain", 2, nullptr, CVariableCollection::UPDATE_NONE));
    host.stop();
    EXPECT_EQ(host.sets().size(), 1u);
}

TEST_F(ChangeSetDeliveryTest, SetsPostedToAWindowThatGoesAwayAreDiscardedByIt)
{
    auto* gain = store.AddVariable<int>("gain");
    std::promise<HWND> created;
    std::promise<void> posted;
    int handled = 0;
    std::thread owner([&] {
        created.set_value(platform::createWindow(
            [&](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
                ++handled;
                delete reinterpret_cast<VariableChangeSet*>(lParam);
                return 0;
            },
            [](const MSG& msg) { delete reinterpret_cast<VariableChangeSet*>(msg.lParam); }));
        posted.get_future().wait();
        // The thread ends without running its loop: the waiting set is
        // handed to the discard handler, not lost.
    });
    CVariableCollection::SetMessaging(created.get_future().get(), kChangeSetMessage);
    EXPECT_TRUE(store.SetVariable("gain", 9, nullptr, CVariableCollection::UPDATE_POST));
    posted.set_value();
    owner.join();
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(gain->GetValue(), 9);
    CVariableCollection::SetMessaging(nullptr, 0);
}
