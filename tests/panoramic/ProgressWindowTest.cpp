#include "Panoramic/ProgressThread.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using P = CProgressThread;

// The states the thread published, waited for by count.
class Recorder {
public:
    P::Observer observer()
    {
        return [this](const ProgressState& s) {
            std::lock_guard guard(m_lock);
            m_states.push_back(s);
            m_changed.notify_all();
        };
    }
    std::vector<ProgressState> waitFor(std::size_t count)
    {
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, kvztest::kPatience, [&] { return m_states.size() >= count; });
        return m_states;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<ProgressState> m_states;
};

// Runs the messages through a fresh thread and returns its state once it has ended.
ProgressState after(const std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>>& messages)
{
    P thread;
    for (const auto& [message, params] : messages)
        EXPECT_TRUE(thread.Post(message, params.first, params.second));
    EXPECT_TRUE(thread.Post(P::kEnd));
    EXPECT_TRUE(thread.Join(5000));
    return thread.State();
}

} // namespace

TEST(ProgressWindow, MessagesSetRangePositionAndVisibility)
{
    ProgressState state = after({{P::kSetRange, {3, 40}}, {P::kSetPosition, {10, 0}}, {P::kStep, {}}, {P::kStep, {}}, {P::kShow, {}}});
    EXPECT_EQ(state.low, 3);
    EXPECT_EQ(state.high, 40);
    EXPECT_EQ(state.position, 12);
    EXPECT_TRUE(state.shown);
    EXPECT_TRUE(state.topmost);

    state = after({{P::kShow, {}}, {P::kStartTimer, {}}, {P::kStopTimer, {}}, {P::kHide, {}}, {0x1234, {}}});
    EXPECT_FALSE(state.shown);
    EXPECT_FALSE(state.topmost);
    EXPECT_FALSE(state.timerOn);
    EXPECT_EQ(state.position, 0);
}

TEST(ProgressWindow, TextArrivesOwnedAndANullStringEmptiesIt)
{
    Recorder recorder;
    P thread(recorder.observer());
    EXPECT_TRUE(thread.PostText(L"Loading motion table"));
    std::vector<ProgressState> states = recorder.waitFor(1);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].text, L"Loading motion table");
    EXPECT_TRUE(thread.PostText(nullptr));
    states = recorder.waitFor(2);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[1].text, L"");
}

TEST(ProgressWindow, RunningBarGoesBackToOneAtItsUpperEnd)
{
    Recorder recorder;
    P thread(recorder.observer());
    thread.Post(P::kSetRange, 0, 3);
    thread.Post(P::kSetPosition, 2);
    thread.Post(P::kStartTimer);
    // Three messages, then ticks: 2 -> 3 reaches the end -> 1, then 2.
    const std::vector<ProgressState> states = recorder.waitFor(5);
    ASSERT_GE(states.size(), 5u);
    EXPECT_TRUE(states[2].timerOn);
    EXPECT_EQ(states[3].position, 1);
    EXPECT_EQ(states[4].position, 2);
    thread.Post(P::kStopTimer);

    // A bar set to its upper end goes back to 1 at the next tick.
    Recorder atEnd;
    P second(atEnd.observer());
    second.Post(P::kSetRange, 0, 3);
    second.Post(P::kSetPosition, 3);
    second.Post(P::kStartTimer);
    const std::vector<ProgressState> ticks = atEnd.waitFor(4);
    ASSERT_GE(ticks.size(), 4u);
    EXPECT_EQ(ticks[3].position, 1);
}

TEST(ProgressWindow, TextsPostedAfterTheEndAreFreedByTheQueue)
{
    P thread;
    ASSERT_TRUE(thread.Post(P::kEnd));
    // Queued behind the end: the thread never takes them, the queue frees
    // them when the thread ends (the leak checker watches).
    for (int i = 0; i < 3; ++i)
        thread.PostText(L"never shown");
    ASSERT_TRUE(thread.Join(5000));
    EXPECT_FALSE(thread.PostText(L"too late"));
    EXPECT_EQ(thread.State().text, L"");
}
