#include "lumbo/ExportGuard.h"

#include "lumbo/Refusal.h"
#include "lumbo/ShutdownAtExit.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <condition_variable>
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
    std::mutex mutex;
    std::condition_variable changed;
    std::thread::id owner;
    int depth = 0;
    int awaiting = 0;
    int lent = 0;
    std::uint64_t nextTicket = 0;
    std::uint64_t serving = 0;
    std::set<std::uint64_t> leftTickets;

    bool anyoneWaiting() const { return serving != nextTicket; }
    bool turnOf(std::uint64_t ticket) const { return depth == 0 && serving == ticket; }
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

// Asynchronous signals wait while a program's thread is within an export,
// and while any thread works the export lock: a handler that called exit()
// there would leave the SDK, or a library below it, halfway through its
// work, its mutexes held for ever (the exit's own shut-down and the static
// destructors would wait for them). The signal comes once the export has
// returned. The faults a thread causes itself are never held.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t held;
        sigfillset(&held);
        for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
            sigdelset(&held, fault);
        pthread_sigmask(SIG_BLOCK, &held, &m_before);
    }
    ~SignalsHeld()
    {
        if (m_restore)
            pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

    // The signals stay held past the scope; the mask to put back then.
    const sigset_t& Keep()
    {
        m_restore = false;
        return m_before;
    }

private:
    sigset_t m_before;
    bool m_restore = true;
};

// The program's own signal mask while its thread is within an outermost
// export, put back when the export returns and for its callbacks.
thread_local sigset_t programSignals;
thread_local bool programSignalsHeld = false;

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
    if (use == Use::Changing && onSdkThread) {
        Refuse(exportName,
               L"%S: called from a callback: a callback makes no changing call (it would stop or change the very "
               L"run, thread or display it is called from)",
               exportName);
        return;
    }
    SignalsHeld signalsHeld;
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
        lock.changed.wait(hold, [&] { return lock.turnOf(ticket); });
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
    m_state = State::Held;
    m_outermost = !onSdkThread;
    if (m_outermost) {
        programSignals = signalsHeld.Keep();
        programSignalsHeld = true;
        m_signalsHeld = true;
    }
    // An exit on this thread may come within an export (in a callback).
    ShutdownAtExit::WatchThisThread();
}

ExportGuard::~ExportGuard()
{
    if (m_state == State::Refused)
        return;
    // The callbacks' calls let in have returned before the lock goes.
    m_beside.reset();
    {
        const SignalsHeld signalsHeld;
        ExportLock& lock = exportLock();
        {
            const std::lock_guard hold(lock.mutex);
            if (m_state == State::Lent) {
                --lock.lent;
            } else {
                if (--lock.depth > 0)
                    return;
                lock.owner = std::thread::id();
            }
        }
        lock.changed.notify_all();
    }
    // A signal that came meanwhile is handled now.
    if (m_signalsHeld) {
        programSignalsHeld = false;
        pthread_sigmask(SIG_SETMASK, &programSignals, nullptr);
    }
}

void ExportGuard::Yield(std::chrono::milliseconds pause) const
{
    const SignalsHeld signalsHeld;
    ExportLock& lock = exportLock();
    const std::thread::id self = std::this_thread::get_id();
    {
        const std::lock_guard hold(lock.mutex);
        if (!m_outermost || lock.depth != 1 || lock.owner != self)
            return;
        lock.depth = 0;
        lock.owner = std::thread::id();
    }
    lock.changed.notify_all();
    std::this_thread::sleep_for(pause);
    std::unique_lock hold(lock.mutex);
    const std::uint64_t ticket = lock.nextTicket++;
    lock.changed.wait(hold, [&] { return lock.turnOf(ticket); });
    lock.take();
    lock.owner = self;
    lock.depth = 1;
}

bool ExportGuard::OnSdkThread()
{
    return onSdkThread;
}

bool ExportGuard::HeldByThisThread()
{
    const SignalsHeld signalsHeld;
    ExportLock& lock = exportLock();
    const std::lock_guard hold(lock.mutex);
    return lock.depth > 0 && lock.owner == std::this_thread::get_id();
}

bool ExportGuard::AwaitedByThisThread()
{
    const SignalsHeld signalsHeld;
    ExportLock& lock = exportLock();
    const std::lock_guard hold(lock.mutex);
    return lock.depth > 0 && lock.owner == std::this_thread::get_id() && lock.awaiting > 0;
}

ExportGuard::SdkThread::SdkThread()
{
    onSdkThread = true;
    ShutdownAtExit::WatchThisThread();
}

ExportGuard::SdkThread::~SdkThread()
{
    onSdkThread = false;
}

ExportGuard::InCallback::InCallback() : m_before(onSdkThread)
{
    onSdkThread = true;
    // The program's code runs with the program's signal mask.
    if (programSignalsHeld)
        pthread_sigmask(SIG_SETMASK, &programSignals, &m_signalsBefore);
}

ExportGuard::InCallback::~InCallback()
{
    if (programSignalsHeld)
        pthread_sigmask(SIG_SETMASK, &m_signalsBefore, nullptr);
    onSdkThread = m_before;
}

ExportGuard::AwaitingSdkThreads::AwaitingSdkThreads() : m_marked(false)
{
    const SignalsHeld signalsHeld;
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
    const SignalsHeld signalsHeld;
    ExportLock& lock = exportLock();
    std::unique_lock hold(lock.mutex);
    // The holder goes on once the calls it let in have returned.
    if (--lock.awaiting == 0)
        lock.changed.wait(hold, [&] { return lock.lent == 0; });
}

} // namespace lumbo
