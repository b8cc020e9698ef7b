#include "platform/MessageQueue.h"
#include "platform/ThreadId.h"
#include "platform/TickCount.h"
#include "platform/Window.h"
#include "platform/WindowThread.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

using namespace platform;

namespace {

constexpr UINT kRecord = WM_APP + 1;

// A window thread that records what it receives and answers sends with
// wParam * 2.
class ReceiverThread {
public:
    ReceiverThread()
        : m_thread([this](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
              m_received.push_back(wParam);
              m_handlerThreads.push_back(CurrentThreadId());
              return static_cast<LRESULT>(wParam * 2);
          })
    {
    }

    void stop() { m_thread.stop(); }
    HWND window() const { return m_thread.window(); }
    std::uint32_t threadId() const { return m_thread.threadId(); }
    // Read only after stop().
    const std::vector<WPARAM>& received() const { return m_received; }
    const std::vector<std::uint32_t>& handlerThreads() const { return m_handlerThreads; }

private:
    std::vector<WPARAM> m_received;
    std::vector<std::uint32_t> m_handlerThreads;
    WindowThread m_thread;
};

} // namespace

TEST(MessageQueueTest, PostedMessagesRunInOrderOnTheOwnerThread)
{
    ReceiverThread receiver;
    for (WPARAM i = 0; i < 100; ++i)
        ASSERT_TRUE(postMessage(receiver.window(), kRecord, i, 0));
    receiver.stop();
    ASSERT_EQ(receiver.received().size(), 100u);
    for (WPARAM i = 0; i < 100; ++i)
        EXPECT_EQ(receiver.received()[i], i);
    for (auto id : receiver.handlerThreads())
        EXPECT_EQ(id, receiver.threadId());
}

TEST(MessageQueueTest, SendFromAnotherThreadWaitsForTheOwnersResult)
{
    ReceiverThread receiver;
    EXPECT_EQ(windowThreadId(receiver.window()), receiver.threadId());
    LRESULT result = 0;
    ASSERT_TRUE(sendMessage(receiver.window(), kRecord, 21, 0, &result));
    EXPECT_EQ(result, 42);
    receiver.stop();
    ASSERT_EQ(receiver.received().size(), 1u);
    EXPECT_EQ(receiver.handlerThreads()[0], receiver.threadId());
}

TEST(MessageQueueTest, SendOnTheOwnerThreadCallsTheProcedureDirectly)
{
    int calls = 0;
    HWND window = createWindow([&](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
        ++calls;
        return static_cast<LRESULT>(wParam + 1);
    });
    LRESULT result = 0;
    EXPECT_TRUE(sendMessage(window, kRecord, 6, 0, &result));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(destroyWindow(window));
}

TEST(MessageQueueTest, UnknownAndDestroyedWindowsRefuseMessages)
{
    EXPECT_FALSE(isWindow(nullptr));
    EXPECT_FALSE(postMessage(nullptr, kRecord, 0, 0));
    HWND window = createWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    EXPECT_TRUE(isWindow(window));
    EXPECT_TRUE(destroyWindow(window));
    EXPECT_FALSE(isWindow(window));
    EXPECT_FALSE(postMessage(window, kRecord, 0, 0));
    EXPECT_FALSE(sendMessage(window, kRecord, 0, 0));
    EXPECT_FALSE(destroyWindow(window));
}

TEST(MessageQueueTest, OnlyTheOwnerThreadDestroysAWindow)
{
    HWND window = createWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    bool destroyedElsewhere = true;
    std::thread([&] { destroyedElsewhere = destroyWindow(window); }).join();
    EXPECT_FALSE(destroyedElsewhere);
    EXPECT_TRUE(destroyWindow(window));
}

TEST(MessageQueueTest, PendingPostsGoToTheDiscardHandler)
{
    std::vector<WPARAM> discarded;
    HWND window = createWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; },
                               [&](const MSG& msg) { discarded.push_back(msg.wParam); });
    ASSERT_TRUE(postMessage(window, kRecord, 1, 0));
    ASSERT_TRUE(postMessage(window, kRecord, 2, 0));
    EXPECT_TRUE(destroyWindow(window));
    EXPECT_EQ(discarded, (std::vector<WPARAM>{1, 2}));
    MSG msg;
    EXPECT_FALSE(peekMessage(msg));
}

TEST(MessageQueueTest, ThreadEndDestroysItsWindowsAndDiscardsTheirPosts)
{
    std::vector<WPARAM> discarded;
    HWND window = nullptr;
    std::thread([&] {
        window = createWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; },
                              [&](const MSG& msg) { discarded.push_back(msg.wParam); });
        postMessage(window, kRecord, 5, 0);
    }).join();
    EXPECT_FALSE(isWindow(window));
    EXPECT_EQ(discarded, (std::vector<WPARAM>{5}));
}

TEST(MessageQueueTest, SendToAThreadThatEndsWithoutLookingFails)
{
    std::promise<HWND> created;
    std::promise<void> sendStarted;
    std::thread owner([&] {
        created.set_value(createWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; }));
        sendStarted.get_future().wait();
    });
    HWND window = created.get_future().get();
    std::thread sender([&] {
        sendStarted.set_value();
        EXPECT_FALSE(sendMessage(window, kRecord, 0, 0));
    });
    sender.join();
    owner.join();
}

TEST(MessageQueueTest, TwoThreadsSendingToEachOtherDoNotDeadlock)
{
    HWND mine = createWindow([](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
        return static_cast<LRESULT>(wParam + 100);
    });
    // The other thread's window, while handling our send, sends back to us.
    HWND relay = nullptr;
    std::promise<HWND> made;
    std::thread relayThread([&] {
        made.set_value(createWindow([mine](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
            if (wParam == 0) {
                postQuitMessage();
                return 0;
            }
            LRESULT inner = 0;
            sendMessage(mine, kRecord, wParam, 0, &inner);
            return inner;
        }));
        runMessageLoop();
    });
    relay = made.get_future().get();
    LRESULT result = 0;
    EXPECT_TRUE(sendMessage(relay, kRecord, 5, 0, &result));
    EXPECT_EQ(result, 105);
    postMessage(relay, kRecord, 0, 0);
    relayThread.join();
    EXPECT_TRUE(destroyWindow(mine));
}

namespace {

uint32_t g_messageTick = 0;
uint32_t messageTick()
{
    return g_messageTick;
}

} // namespace

TEST(MessageQueueTest, PostsCarryTheirTimeAndOneNumberCanBeTakenOut)
{
    TickCount::SetSource(&messageTick);
    struct Seen {
        UINT message;
        WPARAM wParam;
        uint32_t time;
    };
    std::vector<Seen> seen;
    HWND window = createWindow([&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        const MSG* current = currentMessage();
        seen.push_back({message, wParam, current ? current->time : 0xFFFFFFFFu});
        return 0;
    });
    EXPECT_EQ(nullptr, currentMessage());
    g_messageTick = 0xFFFFFFF0u;
    ASSERT_TRUE(postMessage(window, kRecord, 1, 0));
    g_messageTick = 5;
    ASSERT_TRUE(postMessage(window, kRecord + 1, 2, 0));
    ASSERT_TRUE(postMessage(window, kRecord, 3, 0));
    ASSERT_TRUE(postMessage(window, kRecord + 1, 4, 0));

    MSG taken;
    ASSERT_TRUE(removePostedMessage(window, kRecord + 1, taken));
    EXPECT_EQ(2u, taken.wParam);
    EXPECT_EQ(5u, taken.time);
    EXPECT_FALSE(removePostedMessage(window, kRecord + 2, taken));

    g_messageTick = 9;
    LRESULT result = 0;
    ASSERT_TRUE(sendMessage(window, kRecord + 2, 7, 0, &result));
    MSG msg;
    while (peekMessage(msg))
        dispatchMessage(msg);
    ASSERT_EQ(4u, seen.size());
    EXPECT_EQ(7u, seen[0].wParam);
    EXPECT_EQ(9u, seen[0].time);
    EXPECT_EQ(1u, seen[1].wParam);
    EXPECT_EQ(0xFFFFFFF0u, seen[1].time);
    EXPECT_EQ(3u, seen[2].wParam);
    EXPECT_EQ(4u, seen[3].wParam);
    EXPECT_EQ(5u, seen[3].time);
    EXPECT_EQ(nullptr, currentMessage());
    destroyWindow(window);
    TickCount::SetSource(nullptr);
}
