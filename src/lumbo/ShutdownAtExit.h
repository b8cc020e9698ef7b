#pragma once

#include <functional>
#include <vector>

namespace lumbo {

// A program may end without shutting the SDK down: it returns from main,
// calls exit(), or registers lumboShutdown with atexit before or after the
// start-up. The objects of the libraries below (the driver factory, the
// board, the loggers) are static, and the C library destroys them at exit
// in the reverse order of their making; the SDK's threads and memories,
// left to that order, would outlive what they use. A guard held over the
// start-up has the SDK ended at exit ahead of the destruction of every
// static object made until the guard goes; the first of the exit's
// handlers to come to the SDK (its own, or the program's lumboShutdown)
// ends it, and a later one finds nothing to do.
//
// Ending it is the shut-down, on a thread of its own, waited for at most
// kShutdownPatienceMs (a shut-down waiting longer waits for a callback that
// never returns, or a call of another thread behind one: it is left to the
// process's end, which it no longer holds up), unless the exiting thread
// is one the shut-down would wait for: one of the SDK's threads or
// a callback (exit() called in a callback), or a thread within an export
// (exit() called by a signal handler). That thread never returns to what
// it was doing, so the SDK is halted instead: on a thread of its own,
// imaging stops and the SDK's other threads come to rest, the SDK is held
// for the rest of the process (a call of another thread waits), and its
// objects are left to the process's end. The exit waits for the halt at
// most kHaltPatienceMs: a thread still waiting then for what the exiting
// thread holds waits for ever and reads nothing. The exit then goes on as
// the C and C++ run-times make it, the program's exit handlers and static
// destructors included.
//
// In a child of fork(), which has none of the SDK's threads and only
// copies of its objects, the process ends at once with the status given,
// its output streams flushed: the static objects below the SDK are not
// destroyed under threads that do not exist there.
class ShutdownAtExit {
public:
    static constexpr int kHaltPatienceMs = 500;
    // For the exit's own shut-down: one still waiting this long (for a
    // callback that never returns, or for another thread's call held up
    // behind one) is left to the process's end.
    static constexpr int kShutdownPatienceMs = 1000;
    // For an exit that goes on past a shut-down given up on, and for work
    // off the hold (below): a process still there this long after the SDK's
    // exit handler ends with the exit's status, its stdio streams flushed.
    static constexpr int kExitPatienceMs = 2000;
    // For an exit that came halfway through an export (a signal's handler
    // calling exit()): the thread may have been interrupted holding any
    // lock, the allocator's or a stream's included, and the exit's handlers
    // and destructors may wait for it for good, so the process ends this
    // long after the SDK's exit handler (or a lumboShutdown the program
    // registered, should it come first), with the exit's status, by
    // threads made with the start-up (ExitDeadline).
    static constexpr int kInterruptedExitPatienceMs = 800;

    using Shutdown = void (*)();
    // Called on the exiting thread: the halt's steps, to run in turn on a
    // thread of their own (any may wait for what the exiting thread holds).
    using Halt = std::vector<std::function<void()>> (*)();

    ShutdownAtExit(Shutdown shutdown, Halt halt);
    // Registers the shut-down to run at exit, once per process.
    ~ShutdownAtExit();
    ShutdownAtExit(const ShutdownAtExit&) = delete;
    ShutdownAtExit& operator=(const ShutdownAtExit&) = delete;

    // Work one of the SDK's threads does without holding the SDK that reads
    // what the exit destroys (the driver, the loggers): a restart's table
    // calculation. Work that comes once the exit's end of the SDK has begun
    // is not admitted, and does nothing; work admitted before is told to
    // stop (the sequencers' calculations are abandoned at their next step),
    // and the SDK's own exit handler returns only once every such work has
    // ended, so that none reads what the static destructors after it
    // destroy. Work still under way kExitPatienceMs after that handler came
    // (a lock the exiting thread holds for good) ends the process then,
    // with the exit's status and its stdio streams flushed.
    class OffTheHold {
    public:
        OffTheHold();
        ~OffTheHold();
        OffTheHold(const OffTheHold&) = delete;
        OffTheHold& operator=(const OffTheHold&) = delete;

        bool Admitted() const { return m_admitted; }

    private:
        bool m_admitted;
    };

    // True once the exit's end of the SDK has begun: the SDK's threads
    // start nothing more.
    static bool Ending();
    // True once the exit's shut-down has run: what it released is gone, and
    // so may be the static objects below the SDK.
    static bool Ended();
    // True on a watched thread once its thread-local objects are
    // destroyed, as the exiting thread's are before the exit handlers run,
    // and any thread's before its keys' destructors: the mutexes the
    // shut-down takes keep their records there, so a shut-down called there
    // runs on a thread of its own.
    static bool PastThreadLocals();
    // Watches the calling thread for PastThreadLocals: the start-up's, the
    // SDK's own and every thread that calls an export.
    static void WatchThisThread();
    // Ends the SDK at exit as above, once per process; for a shut-down
    // called past the exiting thread's thread-local objects where it is
    // one the shut-down would wait for.
    static void EndAtExit();
    // Called on a thread that exits: whether it is one the shut-down would
    // wait for, an SDK thread or a callback, or a thread within an export
    // (a signal's handler came there), taking or leaving it included.
    static bool ExitingThreadIsAwaited();
    // True in a process other than the one whose start-up the SDK last
    // made (a child of fork()), until the SDK is shut down.
    static bool InOtherProcess();
    // The start-up made the SDK's objects in this process; a start-up
    // refused before it made any leaves a forked child free to start its own.
    static void Started();
    // The shut-down released what the start-up made: a child forked from
    // now on may start the SDK of its own.
    static void Released();

private:
    Shutdown m_shutdown;
    Halt m_halt;
};

} // namespace lumbo
