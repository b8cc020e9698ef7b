#pragma once

#include <atomic>

namespace lumbo {

// Ends the process with an exit's status once the exit has taken too long:
// an exit that a signal's handler made halfway through an export goes on
// into code (the SDK's exit handler, the libraries' below, the C library's)
// that may wait for a lock the interrupted thread holds for good, the
// allocator's, a stream's or the checkers' own among them. Such an exit
// can make nothing more and take no lock, so the threads that end it are
// made beforehand, with the start-up, and arming them takes nothing but a
// semaphore's post, which is safe in a signal's handler.
//
// Once armed, and the status told, one thread waits the patience, then
// flushes the stdio streams and ends the process; a second ends it
// kFlushPatienceMs later without flushing, should a stream's lock be one
// the exiting thread holds. Both end it with the exit_group system call
// itself: the C library's _exit and the checkers' own ending may wait for
// locks too.
class ExitDeadline {
public:
    static constexpr int kFlushPatienceMs = 100;

    // Makes the threads, for a start-up; nothing where they run already.
    static void Start();
    // Ends and joins them, for the shut-down; an armed deadline is never
    // ended.
    static void End();
    // Safe in a signal's handler and at exit: ends the process
    // `patienceMs` after `status` (written once, by the exit's handler,
    // maybe later) is told, with it. Where no start-up made the threads it
    // does nothing; a second call changes nothing.
    static void Arm(const std::atomic<int>& status, int patienceMs);
};

} // namespace lumbo
