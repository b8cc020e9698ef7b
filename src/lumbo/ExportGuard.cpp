#include "lumbo/ExportGuard.h"

#include "lumbo/OwnedMutex.h"
#include "lumbo/Refusal.h"
#include "lumbo/ShutdownAtExit.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <set>
#include <mutex>
#include <thread>

namespace lumbo {

namespace {

// Who holds the exports and how deeply, whether it waits for the SDK's
// threads, and how many calls of those threads it let in meanwhile;
// guarded by its mutex. A call waiting for the SDK draws a ticket; the SDK
// goes to the ticket served next, so that calls get it in the order they
// came. A callback's call that gave up waiting (or was let in beside the
// holder) leaves its ticket, which is passed over.
struct ExportLock {
    OwnedMutex mutex;
    OwnedMutex::Condition changed;
    std::thread::id owner;
    int depth = 0;
    int awaiting = 0;
    int lent = 0;
    std::uint64_t nextTicket = 0;
    std::uint64_t serving = 0;
    std::set<std::uint64_t> leftTickets;
    // The ticket of a thread that left its wait for good (an exit() in a
    // signal's handler came there); set without the mutex, which that
    // thread may have been interrupted holding, and passed over.
    std::atomic<std::uint64_t> abandoned{std::numeric_limits<std::uint64_t>::max()};

    bool anyoneWaiting() const { return serving != nextTicket; }
    bool turnOf(std::uint64_t ticket)
    {
        if (serving == abandoned.load())
            take();
        return depth == 0 && serving == ticket;
    }
    // Under the mutex.
    void passOverLeft()
    {
        while (!leftTickets.empty() && *leftTickets.begin() == serving) {
            leftTickets.erase(leftTickets.begin());
            ++serving;
        }
    }
    void leave(std::uint64_t ticket)
    {
        leftTickets.insert(ticket);
        passOverLeft();
    }
    // The ticket served now takes the SDK.
    void take()
    {
        ++serving;
        passOverLeft();
    }
};

// Never destroyed: a program may call an export, or end, while static
// objects go at exit.
ExportLock& exportLock()
{
    static ExportLock* lock = new ExportLock;
    return *lock;
}

thread_local bool onSdkThread = false;
// Set once one of the SDK's threads has left its work: what runs after it
// (its thread-local objects' and keys' destructors) is the program's code
// at the thread's end.
thread_local bool sdkThreadEnded = false;
// How deeply the calling thread holds the lock: a mirror of the lock's own
// record for this thread, kept where the thread reads it without the
// lock's mutex (an exit() in a signal's handler may come while the thread
// holds it).
thread_local int heldHere = 0;
// The calling thread is in the lock's bookkeeping (it may hold its mutex),
// or waits its turn with the ticket drawn.
thread_local int workingTheLock = 0;
thread_local bool waitingTurn = false;
thread_local std::uint64_t waitingTicket = 0;

struct WorkingTheLock {
    WorkingTheLock() { ++workingTheLock; }
    ~WorkingTheLock() { --workingTheLock; }
    WorkingTheLock(const WorkingTheLock&) = delete;
    WorkingTheLock& operator=(const WorkingTheLock&) = delete;
};

// The SDK's own threads take no asynchronous signal of the process's
// outside the program's callbacks: a signal sent to the process goes to a
// thread of the program's, and a handler runs on the SDK's thread only
// where the program's code does. The faults a thread causes itself are
// never held.
sigset_t asynchronousSignals()
{
    sigset_t held;
    sigfillset(&held);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
        sigdelset(&held, fault);
    return held;
}

// On one of the SDK's threads: the mask it was started with (the starting
// thread's), which its callbacks run with.
thread_local sigset_t programSignals;
thread_local bool sdkSignalsHeld = false;

} // namespace

ExportGuard::ExportGuard(const char* exportName, Use use) : m_state(State::Refused)
{
    // Before the lock: a thread of the parent may have held its mutex when
    // the process forked, and nobody is left in the child to let it go.
    if (ShutdownAtExit::InOtherProcess()) {
        Refuse(exportName, L"%S: the SDK runs in the process that started it: refused in a child of fork()",
               exportName);
        return;
    }
    if (use == Use::Changing && sdkThreadEnded) {
        Refuse(exportName,
               L"%S: called as one of the SDK's threads ends (a destructor of its thread-local objects or keys): "
               L"a changing call there would wait for that very thread: refused",
               exportName);
        return;
    }
    if (use == Use::Changing && onSdkThread) {
        Refuse(exportName,
               L"%S: called from a callback: a callback makes no changing call (it would stop or change the very "
               L"run, thread or display it is called from)",
               exportName);
        return;
    }
    const WorkingTheLock working;
    const bool besideCallbacks = use == Use::Reading;
    // Marked once the lock is held (below): a thread that holds none marks
    // nothing.
    struct BesideOnceHeld {
        ExportGuard& guard;
        bool beside;
        ~BesideOnceHeld()
        {
            if (beside && guard.m_state == State::Held)
                guard.m_beside.emplace();
        }
    } besideOnceHeld{*this, besideCallbacks};
    ExportLock& lock = exportLock();
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock hold(lock.mutex);
    if (lock.depth > 0 && lock.owner == self) {
        ++lock.depth;
        ++heldHere;
        m_state = State::Held;
        return;
    }
    if (use == Use::OnlyIfFree && (lock.depth > 0 || lock.anyoneWaiting()))
        return;
    const std::uint64_t ticket = lock.nextTicket++;
    if (use == Use::Briefly) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBriefTurnMs);
        if (!lock.changed.wait_until(hold, deadline, [&] { return lock.turnOf(ticket); })) {
            lock.leave(ticket);
            hold.unlock();
            lock.changed.notify_all();
            return;
        }
    } else if (!onSdkThread) {
        waitingTicket = ticket;
        waitingTurn = true;
        lock.changed.wait(hold, [&] { return lock.turnOf(ticket); });
        waitingTurn = false;
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSdkThreadPatienceMs);
        if (!lock.changed.wait_until(hold, deadline, [&] { return lock.turnOf(ticket) || lock.awaiting > 0; })) {
            lock.leave(ticket);
            hold.unlock();
            lock.changed.notify_all();
            Refuse(exportName,
                   L"%S: called from a callback while another thread's call held the SDK for %d ms: refused",
                   exportName, kSdkThreadPatienceMs);
            return;
        }
        if (!lock.turnOf(ticket)) {
            // The holder waits for this very thread: the call runs while
            // the holder waits, as it would with nobody else calling.
            lock.leave(ticket);
            ++lock.lent;
            m_state = State::Lent;
            hold.unlock();
            lock.changed.notify_all();
            return;
        }
    }
    lock.take();
    lock.owner = self;
    lock.depth = 1;
    heldHere = 1;
    m_state = State::Held;
    m_outermost = !onSdkThread;
    // An exit on this thread may come within an export (in a callback).
    ShutdownAtExit::WatchThisThread();
}

ExportGuard::~ExportGuard()
{
    if (m_state == State::Refused)
        return;
    // The callbacks' calls let in have returned before the lock goes.
    m_beside.reset();
    const WorkingTheLock working;
    ExportLock& lock = exportLock();
    {
        const std::lock_guard hold(lock.mutex);
        if (m_state == State::Lent) {
            --lock.lent;
        } else {
            --heldHere;
            if (--lock.depth > 0)
                return;
            lock.owner = std::thread::id();
        }
    }
    lock.changed.notify_all();
}

bool ExportGuard::Yield(std::chrono::milliseconds pause) const
{
    return m_outermost && yieldHold(pause, m_beside.has_value());
}

bool ExportGuard::YieldHeld(std::chrono::milliseconds pause)
{
    return !onSdkThread && yieldHold(pause, false);
}

bool ExportGuard::yieldHold(std::chrono::milliseconds pause, bool beside)
{
    const WorkingTheLock working;
    ExportLock& lock = exportLock();
    const std::thread::id self = std::this_thread::get_id();
    // A call reading beside callbacks lets none in while it has let go:
    // those let in have returned first.
    {
        std::unique_lock hold(lock.mutex);
        if (lock.depth != 1 || lock.owner != self)
            return false;
        if (beside) {
            --lock.awaiting;
            lock.changed.wait(hold, [&] { return lock.lent == 0; });
        }
        lock.depth = 0;
        lock.owner = std::thread::id();
        heldHere = 0;
    }
    lock.changed.notify_all();
    std::this_thread::sleep_for(pause);
    std::unique_lock hold(lock.mutex);
    const std::uint64_t ticket = lock.nextTicket++;
    // As a call waiting its turn: an exit() from a signal's handler here
    // leaves the turn to the calls behind (LetGoForGood).
    waitingTicket = ticket;
    waitingTurn = true;
    lock.changed.wait(hold, [&] { return lock.turnOf(ticket); });
    waitingTurn = false;
    lock.take();
    lock.owner = self;
    lock.depth = 1;
    heldHere = 1;
    if (beside)
        ++lock.awaiting;
    return true;
}

bool ExportGuard::OnSdkThread()
{
    return onSdkThread;
}

bool ExportGuard::SdkThreadEnded()
{
    return sdkThreadEnded;
}

bool ExportGuard::HeldByThisThread()
{
    return heldHere > 0;
}

bool ExportGuard::WithinExportHere()
{
    return heldHere > 0 || (workingTheLock > 0 && !waitingTurn);
}

void ExportGuard::LetGoForGood()
{
    ExportLock& lock = exportLock();
    lock.mutex.ReleaseIfOwned();
    if (waitingTurn && heldHere == 0)
        lock.abandoned = waitingTicket;
    lock.changed.notify_all();
}

ExportGuard::SdkThread::SdkThread()
{
    onSdkThread = true;
    ShutdownAtExit::WatchThisThread();
    HoldSignalsHere();
}

void ExportGuard::HoldSignalsHere()
{
    if (sdkSignalsHeld)
        return;
    const sigset_t held = asynchronousSignals();
    pthread_sigmask(SIG_BLOCK, &held, &programSignals);
    sdkSignalsHeld = true;
}

ExportGuard::SdkThread::~SdkThread()
{
    // The thread stays the SDK's to its very end: its thread-local objects'
    // and keys' destructors, run after this, call as its callbacks do
    // (beside the thread that joins it), and make no changing call.
    sdkThreadEnded = true;
}

ExportGuard::InCallback::InCallback() : m_before(onSdkThread)
{
    onSdkThread = true;
    // The program's code runs with the program's signal mask: a signal it
    // raises there is handled there, at once.
    if (sdkSignalsHeld)
        pthread_sigmask(SIG_SETMASK, &programSignals, &m_signalsBefore);
}

ExportGuard::InCallback::~InCallback()
{
    if (sdkSignalsHeld)
        pthread_sigmask(SIG_SETMASK, &m_signalsBefore, nullptr);
    onSdkThread = m_before;
}

ExportGuard::AwaitingSdkThreads::AwaitingSdkThreads() : m_marked(false)
{
    const WorkingTheLock working;
    ExportLock& lock = exportLock();
    {
        const std::lock_guard hold(lock.mutex);
        if (lock.depth == 0 || lock.owner != std::this_thread::get_id())
            return;
        ++lock.awaiting;
        m_marked = true;
    }
    // A callback's call already waiting comes in now.
    lock.changed.notify_all();
}

ExportGuard::AwaitingSdkThreads::~AwaitingSdkThreads()
{
    if (!m_marked)
        return;
    const WorkingTheLock working;
    ExportLock& lock = exportLock();
    std::unique_lock hold(lock.mutex);
    // The holder goes on once the calls it let in have returned.
    if (--lock.awaiting == 0)
        lock.changed.wait(hold, [&] { return lock.lent == 0; });
}

} // namespace lumbo
