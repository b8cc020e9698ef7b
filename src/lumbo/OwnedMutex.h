#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace lumbo {

// A mutex that knows its owner, and the condition to wait on it with. A
// thread that will never come back to what it holds (a signal's handler
// calling exit() interrupted it, maybe within a wait that had taken the
// mutex again) lets it go with ReleaseIfOwned, so that the exit's other
// threads do not wait for it for ever. Locking it again on the thread that
// holds it leaves it held instead of hanging. The condition waits on a
// futex of its own: a waiter that never returns from its wait holds up
// nobody's notification (the C library's condition variable makes a
// later broadcast wait for the waiters it woke).
class OwnedMutex {
public:
    OwnedMutex();
    ~OwnedMutex();
    OwnedMutex(const OwnedMutex&) = delete;
    OwnedMutex& operator=(const OwnedMutex&) = delete;

    void lock();
    void unlock();
    // Unlocks it when the calling thread holds it; whether it did.
    bool ReleaseIfOwned();

    class Condition {
    public:
        Condition() = default;
        Condition(const Condition&) = delete;
        Condition& operator=(const Condition&) = delete;

        template <typename Ready>
        void wait(std::unique_lock<OwnedMutex>& hold, Ready ready)
        {
            while (!ready())
                waitOnce(*hold.mutex(), nullptr);
        }
        // False when the deadline passed with ready() still false.
        template <typename Ready>
        bool wait_until(std::unique_lock<OwnedMutex>& hold, std::chrono::steady_clock::time_point deadline,
                        Ready ready)
        {
            while (!ready()) {
                if (std::chrono::steady_clock::now() >= deadline)
                    return ready();
                waitOnce(*hold.mutex(), &deadline);
            }
            return true;
        }
        void notify_all();

    private:
        void waitOnce(OwnedMutex& mutex, const std::chrono::steady_clock::time_point* deadline);
        // Raised by every notification.
        std::atomic<std::uint32_t> m_sequence{0};
    };

private:
    pthread_mutex_t m_mutex;
};

} // namespace lumbo
