#include "lumbo/ExportGuard.h"

#include "lumbo/Refusal.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumbo {

namespace {

// Who holds the exports and how deeply, whether it waits for the SDK's
// threads, and how many calls of those threads it let in meanwhile;
// guarded by its mutex.
struct ExportLock {
    std::mutex mutex;
    std::condition_variable changed;
    std::thread::id owner;
    int depth = 0;
    int awaiting = 0;
    int lent = 0;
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

ExportGuard::ExportGuard(const char* exportName, bool besideCallbacks, bool onlyIfFree) : m_state(State::Refused)
{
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
    if (onlyIfFree && lock.depth > 0)
        return;
    if (!onSdkThread) {
        lock.changed.wait(hold, [&] { return lock.depth == 0; });
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSdkThreadPatienceMs);
        if (!lock.changed.wait_until(hold, deadline, [&] { return lock.depth == 0 || lock.awaiting > 0; })) {
            hold.unlock();
            Refuse(exportName,
                   L"%S: called from a callback while another thread's call held the SDK for %d ms: refused",
                   exportName, kSdkThreadPatienceMs);
            return;
        }
        if (lock.depth > 0) {
            // The holder waits for this very thread: the call runs while
            // the holder waits, as it would with nobody else calling.
            ++lock.lent;
            m_state = State::Lent;
            return;
        }
    }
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
