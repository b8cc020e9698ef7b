#pragma once

#include "platform/Message.h"
#include "platform/Window.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// The message queue of one thread, drained by that thread's message loop
// (getMessage / dispatchMessage). Posts from any thread wait in it in order;
// sends from other threads are run by the owner whenever it looks at its
// queue, before any posted message.
class MessageQueue : public std::enable_shared_from_this<MessageQueue> {
public:
    explicit MessageQueue(std::uint32_t threadId);
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // The calling thread's queue, made on first use and closed when the
    // thread ends.
    static std::shared_ptr<MessageQueue> current();
    // The open queue of the thread with that id, or null when the thread has
    // none (it never looked at its queue) or its queue is closed.
    static std::shared_ptr<MessageQueue> ofThread(std::uint32_t threadId);

    std::uint32_t threadId() const { return m_threadId; }

    // False once the queue is closed.
    bool post(const MSG& msg, DiscardHandler discard);
    // Called on another thread than the owner; see platform::sendMessage.
    bool send(const MSG& msg, LRESULT& result);

    // Owner thread only. Waits for the next posted message, running sent
    // ones meanwhile; a due timer gives WM_TIMER when nothing is posted.
    // False when a quit was asked for (postQuitMessage, or WM_QUIT posted
    // to the thread) and nothing is left before it.
    bool get(MSG& msg);
    // Owner thread only. Runs sent messages and takes a posted one if there
    // is one, without waiting.
    bool peek(MSG& msg);
    // Takes out the first waiting post of that number to the window; it is
    // the caller's then, not handed to a discard handler.
    bool removePosted(HWND window, UINT message, MSG& msg);
    void quit();

    // Owner thread only. WM_TIMER for the window with that id every elapse
    // milliseconds (at least 1) until killTimer; setting a running timer
    // again restarts it with the new period. Timers of a thread whose loop
    // waits in get; the GUI thread's windows use Qt's timers.
    void setTimer(HWND window, std::uintptr_t id, unsigned elapse);
    bool killTimer(HWND window, std::uintptr_t id);

    // Called on the posting or sending thread after each post and each send
    // from another thread, so that a loop that does not wait in get (the GUI
    // thread's, inside Qt's event loop) learns that work is waiting. An
    // empty hook removes it.
    void setWakeHook(std::function<void()> hook);

    // Hands the window's waiting posted messages to their discard handlers
    // and fails the sends waiting for it.
    void dropWindow(HWND window);
    // Ends the queue: every waiting message is dropped as above and later
    // posts and sends fail.
    void close();

private:
    struct Posted {
        MSG msg;
        DiscardHandler discard;
    };
    struct Timer {
        HWND window;
        std::uintptr_t id;
        std::chrono::milliseconds period;
        std::chrono::steady_clock::time_point due;
    };
    struct Sent {
        MSG msg;
        LRESULT result = 0;
        bool done = false;
        bool handled = false;
        std::shared_ptr<MessageQueue> sender;
    };

    void runSentMessages();
    void callWakeHook();
    void finish(const std::shared_ptr<Sent>& sent, bool handled, LRESULT result);
    void waitFor(const std::shared_ptr<Sent>& sent);
    bool takePosted(MSG& msg);
    bool takeDueTimer(MSG& msg);

    const std::uint32_t m_threadId;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Posted> m_posted;
    std::deque<std::shared_ptr<Sent>> m_sent;
    std::vector<Timer> m_timers;
    bool m_closed = false;
    bool m_quit = false;
    std::function<void()> m_wakeHook;
};

// The calling thread's message loop.
bool getMessage(MSG& msg);
bool peekMessage(MSG& msg);
LRESULT dispatchMessage(const MSG& msg);
void postQuitMessage();
// Dispatches messages until postQuitMessage.
void runMessageLoop();

} // namespace platform
