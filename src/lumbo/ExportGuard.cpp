#include "lumbo/ExportGuard.h"

#include "lumbo/Refusal.h"
#include "lumbo/ShutdownAtExit.h"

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
               L"thread or display it runs on)",
               exportName);
        return;
    }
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
}

ExportGuard::~ExportGuard()
{
    if (m_state == State::Refused)
        return;
    // The callbacks' calls let in have returned before the lock goes.
    m_beside.reset();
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

void ExportGuard::Yield(std::chrono::milliseconds pause) const
{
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
    ExportLock& lock = exportLock();
    const std::lock_guard hold(lock.mutex);
    return lock.depth > 0 && lock.owner == std::this_thread::get_id();
}

ExportGuard::SdkThread::SdkThread()
{
    onSdkThread = true;
}

ExportGuard::SdkThread::~SdkThread()
{
    onSdkThread = false;
}

ExportGuard::AwaitingSdkThreads::AwaitingSdkThreads() : m_marked(false)
{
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
    ExportLock& lock = exportLock();
    std::unique_lock hold(lock.mutex);
    // The holder goes on once the calls it let in have returned.
    if (--lock.awaiting == 0)
        lock.changed.wait(hold, [&] { return lock.lent == 0; });
}

} // namespace lumbo
