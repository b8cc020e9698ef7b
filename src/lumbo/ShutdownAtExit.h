#pragma once

namespace lumbo {

// A program may end without shutting the SDK down: it returns from main,
// calls exit(), or registers lumboShutdown with atexit before or after the
// start-up. The objects of the libraries below (the driver factory, the
// board, the loggers) are static, and the C library destroys them at exit
// in the reverse order of their making; the SDK's threads and memories,
// left to that order, would outlive what they use. A guard held over the
// start-up has the shut-down run at exit ahead of the destruction of every
// static object made until the guard goes; once the process is ending, a
// later shut-down finds nothing to do.
//
// Two ways of ending cannot shut down: exit() called from a callback, on one
// of the SDK's threads (or within an export, from the pre-run callback),
// whose shut-down would join or wait for the very thread that is exiting;
// and exit() in a child of fork(), which has none of the SDK's threads and
// only copies of its objects. There the process ends at once with the
// status given, its output streams flushed: the static objects below the
// SDK are not destroyed under threads that still read them.
class ShutdownAtExit {
public:
    using Shutdown = void (*)();

    explicit ShutdownAtExit(Shutdown shutdown);
    // Registers the shut-down to run at exit, once per process.
    ~ShutdownAtExit();
    ShutdownAtExit(const ShutdownAtExit&) = delete;
    ShutdownAtExit& operator=(const ShutdownAtExit&) = delete;

    // True once the exit's shut-down has run: what it released is gone, and
    // so may be the static objects below the SDK.
    static bool Ended();
    // True on the start-up's thread once its thread-local objects are
    // destroyed, as they are before the exit handlers run: the mutexes the
    // shut-down takes keep their records there, so a shut-down called from
    // an exit handler runs on a thread of its own.
    static bool PastThreadLocals();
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
};

} // namespace lumbo
