#pragma once

namespace platform {

// Marks the calling thread as being within a lock's own bookkeeping: holding
// the inner mutex that guards its state, or changing its list of what the
// thread holds. A signal's handler that calls exit() may interrupt the
// thread there; the exit then runs the thread's thread-local destructors on
// that very thread, and one that gives back what the thread holds would wait
// for the inner mutex the thread itself holds, or read a list half changed.
// Those destructors ask Interrupted() and leave everything as it is then:
// the thread never comes back to it, and the process is ending.
class ThreadBookkeeping {
public:
    ThreadBookkeeping();
    ~ThreadBookkeeping();
    ThreadBookkeeping(const ThreadBookkeeping&) = delete;
    ThreadBookkeeping& operator=(const ThreadBookkeeping&) = delete;

    // True on a thread within some lock's bookkeeping: a thread-local
    // destructor that runs then was called by an exit that interrupted it.
    static bool Interrupted();
};

} // namespace platform
