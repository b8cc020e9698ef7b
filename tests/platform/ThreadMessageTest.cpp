#include "platform/MessageQueue.h"
#include "platform/ThreadId.h"
#include "platform/ThreadMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

using namespace platform;

namespace {

constexpr UINT kText = 0x9000;
constexpr UINT kEnd = 0x9101;

} // namespace

TEST(ThreadMessage, ReachesTheThreadsOwnLoopInOrder)
{
    std::promise<uint32_t> ready;
    std::vector<MSG> received;
    std::thread receiver([&] {
        MessageQueue::current();
        ready.set_value(CurrentThreadId());
        MSG msg;
        while (getMessage(msg)) {
            received.push_back(msg);
            if (msg.message == kEnd)
                break;
        }
    });
    const uint32_t id = ready.get_future().get();
    for (WPARAM w = 1; w <= 3; ++w)
        EXPECT_TRUE(postThreadMessage(id, kText + UINT(w), w, LPARAM(w * 10)));
    EXPECT_TRUE(postThreadMessage(id, kEnd, 0, 0));
    receiver.join();

    ASSERT_EQ(received.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(received[i].hwnd, nullptr);
        EXPECT_EQ(received[i].message, kText + 1 + i);
        EXPECT_EQ(received[i].wParam, i + 1);
        EXPECT_EQ(received[i].lParam, LPARAM((i + 1) * 10));
    }
    // The thread has ended: its queue is gone.
    EXPECT_FALSE(postThreadMessage(id, kText, 0, 0));
}

TEST(ThreadMessage, WaitingMessagesAreDiscardedWhenTheThreadEndsFirst)
{
    std::promise<uint32_t> ready;
    std::promise<void> finish;
    std::thread receiver([&] {
        MessageQueue::current();
        ready.set_value(CurrentThreadId());
        finish.get_future().wait(); // ends without looking at its queue again
    });
    const uint32_t id = ready.get_future().get();
    std::atomic<int> discarded{0};
    auto freeText = [&](const MSG& msg) {
        delete reinterpret_cast<std::wstring*>(msg.wParam);
        ++discarded;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(postThreadMessage(id, kText, WPARAM(new std::wstring(L"text")), 0, freeText));
    finish.set_value();
    receiver.join();
    EXPECT_EQ(discarded.load(), 3);

    // No queue, no message: the parameters stay the caller's.
    EXPECT_FALSE(postThreadMessage(id, kText, 0, 0, freeText));
    EXPECT_EQ(discarded.load(), 3);
}

TEST(ThreadMessage, AThreadWithoutAQueueTakesNothing)
{
    std::promise<uint32_t> ready;
    std::promise<void> finish;
    std::thread idle([&] {
        ready.set_value(CurrentThreadId());
        finish.get_future().wait();
    });
    EXPECT_FALSE(postThreadMessage(ready.get_future().get(), kText, 0, 0));
    finish.set_value();
    idle.join();
}
