#include "lumbo/ShutdownAtExit.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/ExitDeadline.h"
#include "lumbo/ExportGuard.h"
#include "seqbuild/SequencerBase.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumbo {

namespace {

// Constant-initialised and never destroyed: read by a shut-down registered
// before the start-up, which runs after every static object made since.
constinit std::atomic<ShutdownAtExit::Shutdown> registered{nullptr};
constinit std::atomic<ShutdownAtExit::Halt> registeredHalt{nullptr};
// The exit's end of the SDK has begun, and has ended.
constinit std::atomic<bool> begun{false};
constinit std::atomic<bool> ended{false};
constinit thread_local bool threadLocalsGone = false;
// The status the exit ends with, once the SDK's own exit handler has it.
constinit std::atomic<int> exitStatus{-1};
// The SDK's threads' work under way without the SDK held (OffTheHold).
constinit std::atomic<int> workOffTheHold{0};
// The process whose start-up made the SDK's objects; 0 once shut down.
constinit std::atomic<pid_t> startedIn{0};

// Destroyed with the thread's other thread-local objects.
struct ThreadLocalsWatch {
    ~ThreadLocalsWatch() { threadLocalsGone = true; }
};


// Holds the SDK for the rest of the process: a call another thread of the
// program makes while the exit destroys the static objects waits, instead
// of reading them.
void keepTheSdk()
{
    static const ExportGuard* const kept = new ExportGuard("exit");
    (void)kept;
}

// What the exit runs on a thread of its own and waits for, for a bounded
// time; never destroyed: the work may outlast the wait.
struct ExitWork {
    std::mutex mutex;
    std::condition_variable done;
    bool over = false;
};

ExitWork& exitWork()
{
    static ExitWork* const work = new ExitWork;
    return *work;
}

// Runs `work` on a thread of its own and waits for it at most
// `patienceMs`; true when it ended in time. A work given up on runs on
// until it ends, or until the process does.
bool runAtExit(const std::function<void()>& work, int patienceMs)
{
    ExitWork& exiting = exitWork();
    std::thread([work, &exiting] {
        work();
        {
            const std::lock_guard hold(exiting.mutex);
            exiting.over = true;
        }
        exiting.done.notify_all();
    }).detach();
    std::unique_lock hold(exiting.mutex);
    return exiting.done.wait_for(hold, std::chrono::milliseconds(patienceMs), [&] { return exiting.over; });
}

// Runs the halt on a thread of its own and waits for it, at most
// kHaltPatienceMs.
void haltAtExit(ShutdownAtExit::Halt halt)
{
    // The exiting thread's hold stands for the halt's.
    const bool holdsSdk = ExportGuard::HeldByThisThread();
    runAtExit(
        [holdsSdk, steps = halt()] {
            // A call that holds the SDK while waiting for the exiting thread
            // lets the halt in beside it; one that holds it for longer than an
            // SDK thread's patience is not waited for.
            const ExportGuard::SdkThread sdkThread;
            if (!holdsSdk)
                keepTheSdk();
            // Each step done is told under the mutex: what it read is read
            // before the exit destroys anything, even when a later step is
            // still waiting once the exit goes on.
            for (const std::function<void()>& step : steps) {
                step();
                const std::lock_guard hold(exitWork().mutex);
            }
        },
        ShutdownAtExit::kHaltPatienceMs);
}

// Returns once no work of the SDK's threads runs without the SDK held, or
// ends the process with the exit's status when some still does
// kExitPatienceMs from now. Polled: the exiting thread may hold any lock
// the work takes.
void awaitWorkOffTheHold(int status)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ShutdownAtExit::kExitPatienceMs);
    while (workOffTheHold.load() > 0) {
        if (std::chrono::steady_clock::now() >= end) {
            std::fflush(nullptr);
            _exit(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The SDK's own exit handler.
void shutDownAtExit(int status, void*)
{
    // As the process's status keeps it: never negative.
    exitStatus = status & 0xFF;
    if (ShutdownAtExit::InOtherProcess()) {
        ended = true;
        std::fflush(nullptr);
        _exit(status);
    }
    // Before anything that allocates or locks: a signal's handler that came
    // halfway through an export may have interrupted the thread in the
    // allocator, or holding any lock of the SDK's or of a library below.
    if (ExportGuard::WithinExportHere())
        ExitDeadline::Arm(exitStatus, ShutdownAtExit::kInterruptedExitPatienceMs);
    ShutdownAtExit::EndAtExit();
    // Also for an end begun by the program's own lumboShutdown at exit,
    // which came before this handler and without the status.
    awaitWorkOffTheHold(exitStatus.load());
}

} // namespace

ShutdownAtExit::ShutdownAtExit(Shutdown shutdown, Halt halt) : m_shutdown(shutdown), m_halt(halt)
{
    WatchThisThread();
}

ShutdownAtExit::~ShutdownAtExit()
{
    registeredHalt = m_halt;
    // on_exit rather than atexit: the exit's status is needed where the
    // process cannot shut down and ends at once.
    if (registered.exchange(m_shutdown) == nullptr)
        on_exit(shutDownAtExit, nullptr);
}

void ShutdownAtExit::WatchThisThread()
{
    thread_local ThreadLocalsWatch watch;
    (void)watch;
}

ShutdownAtExit::OffTheHold::OffTheHold()
{
    // Counted before the exit is looked at, as the exit raises its flag
    // before it counts: one of the two sees the other.
    ++workOffTheHold;
    m_admitted = !begun.load();
}

ShutdownAtExit::OffTheHold::~OffTheHold()
{
    --workOffTheHold;
}

bool ShutdownAtExit::Ending()
{
    return begun.load();
}

void ShutdownAtExit::EndAtExit()
{
    if (begun.exchange(true))
        return;
    // A lumboShutdown the program registered comes here before the SDK's
    // exit handler, and arms it first.
    if (ExportGuard::WithinExportHere())
        ExitDeadline::Arm(exitStatus, kInterruptedExitPatienceMs);
    // A calculation admitted before drops its work at its next step: the
    // SDK's exit handler waits for it.
    SequencerBase::AbandonCalculations();
    if (ExitingThreadIsAwaited()) {
        if (Halt halt = registeredHalt.load())
            haltAtExit(halt);
    } else if (Shutdown shutdown = registered.load()) {
        const auto shutDown = [shutdown] {
            shutdown();
            keepTheSdk();
        };
        // A shut-down that waits this long waits for a call or a callback
        // of another thread that does not return: it is left to the
        // process's end, and the exit goes on without it, as it would where
        // the exiting thread held the SDK.
        // The driver and the board it may still be reaching are left too.
        if (!runAtExit(shutDown, kShutdownPatienceMs)) {
            KvzDriverFactory::leaveToProcessEnd();
            ExitDeadline::Arm(exitStatus, kExitPatienceMs);
        }
    }
    ended = true;
}

bool ShutdownAtExit::ExitingThreadIsAwaited()
{
    // A call that only waited for its turn is not waited for: the calls
    // behind it, the shut-down's among them, go on.
    ExportGuard::LetGoForGood();
    return ExportGuard::OnSdkThread() || ExportGuard::WithinExportHere();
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
    ExitDeadline::Start();
}

void ShutdownAtExit::Released()
{
    ExitDeadline::End();
    startedIn = 0;
}

} // namespace lumbo
