#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// A mutex that its owning thread may lock again (each lock matched by one
// unlock), with a time-out on locking. Only the owner can release it.
//
// When a thread ends while holding it, the mutex is abandoned: it is freed,
// and the next lock call reports false once without acquiring it. An exit()
// whose signal handler interrupted the thread within a lock, unlock or
// holder call leaves what the thread holds held (ThreadBookkeeping).
class RecursiveTimedMutex {
public:
    RecursiveTimedMutex();
    ~RecursiveTimedMutex();
    RecursiveTimedMutex(const RecursiveTimedMutex&) = delete;
    RecursiveTimedMutex& operator=(const RecursiveTimedMutex&) = delete;

    // milliseconds < 0 waits without end, 0 tries once.
    bool lock(int milliseconds);
    // False when the calling thread does not hold the mutex.
    bool unlock();
    // The thread id of the holder, or kNoThreadId.
    uint32_t holder() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace platform
