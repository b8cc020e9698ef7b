#include "lumbo/ShutdownAtExit.h"

#include "lumbo/ExportGuard.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace lumbo {

namespace {

// Constant-initialised and never destroyed: read by a shut-down registered
// before the start-up, which runs after every static object made since.
constinit std::atomic<ShutdownAtExit::Shutdown> registered{nullptr};
constinit std::atomic<bool> ended{false};
constinit thread_local bool threadLocalsGone = false;
// The process whose start-up made the SDK's objects; 0 once shut down.
constinit std::atomic<pid_t> startedIn{0};

// Destroyed with the thread's other thread-local objects.
struct ThreadLocalsWatch {
    ~ThreadLocalsWatch() { threadLocalsGone = true; }
};

void watchThisThread()
{
    thread_local ThreadLocalsWatch watch;
    (void)watch;
}

// Whether the exiting thread is one the shut-down would wait for: an SDK
// thread running a callback, or a thread within an export.
bool exitingThreadIsAwaited()
{
    return ExportGuard::OnSdkThread() || ExportGuard::HeldByThisThread();
}

// On a thread of its own, whichever thread exits.
void shutDownAtExit(int status, void*)
{
    if (ShutdownAtExit::InOtherProcess() || (!ended.load() && exitingThreadIsAwaited())) {
        ended = true;
        std::fflush(nullptr);
        _exit(status);
    }
    if (ShutdownAtExit::Shutdown shutdown = registered.load(); shutdown && !ended.load())
        std::thread(shutdown).join();
    ended = true;
}

} // namespace

ShutdownAtExit::ShutdownAtExit(Shutdown shutdown) : m_shutdown(shutdown)
{
    watchThisThread();
}

ShutdownAtExit::~ShutdownAtExit()
{
    // on_exit rather than atexit: the exit's status is needed where the
    // process cannot shut down and ends at once.
    if (registered.exchange(m_shutdown) == nullptr)
        on_exit(shutDownAtExit, nullptr);
}

bool ShutdownAtExit::Ended()
{
    return ended.load();
}

bool ShutdownAtExit::PastThreadLocals()
{
    return threadLocalsGone;
}

bool ShutdownAtExit::InOtherProcess()
{
    const pid_t started = startedIn.load();
    return started != 0 && started != getpid();
}

void ShutdownAtExit::Started()
{
    startedIn = getpid();
}

void ShutdownAtExit::Released()
{
    startedIn = 0;
}

} // namespace lumbo
