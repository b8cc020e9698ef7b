#include "lumbo/PendingResequence.h"

#include "lumbo/Displays.h"
#include "lumbo/ExportGuard.h"
#include "lumbo/LumboState.h"
#include "lumbo/ParamChanges.h"
#include "platform/ThreadCpuClocks.h"

#include <algorithm>

namespace lumbo {

namespace {

// The wait before trying again when another thread held the SDK.
constexpr std::chrono::milliseconds kRetry{2};
// How often the thread looks for the first picture of a restart.
constexpr std::chrono::milliseconds kPictureWatch{5};

} // namespace

PendingResequence::PendingResequence()
    : m_thread([this] {
          const platform::ThreadCpuClocks::Enrolment cpu("resequencing");
          run();
      })
{
}

PendingResequence::~PendingResequence()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PendingResequence::Note()
{
    // The displays hold their images back from the first change on, until
    // laid out for the last: later changes find them held.
    if (Displays* displays = LumboState::Get().displays.get(); displays && !Pending())
        displays->HoldBack();
    bool due = false;
    {
        const std::lock_guard lock(m_mutex);
        const Clock::time_point now = Clock::now();
        if (!m_pending) {
            m_pending = true;
            m_firstNoted = now;
            // A slider's change that waited for the last restart's picture
            // is due kMostMs after that restart, not after the wait.
            const bool restartedLately =
                m_restarted && now < m_restartedAt + std::chrono::milliseconds(kMostMs);
            m_first = restartedLately ? m_restartedAt : now;
        }
        m_last = now;
        // The thread had its chances: another thread's calls kept the SDK.
        due = now - m_firstNoted >= 2 * std::chrono::milliseconds(kMostMs);
    }
    if (due)
        Complete();
    else
        m_changed.notify_all();
}

bool PendingResequence::AwaitingShownRestart()
{
    const std::lock_guard lock(m_mutex);
    const Clock::time_point now = Clock::now();
    if (m_pending || !m_restarted || now >= m_restartedAt + std::chrono::milliseconds(kFirstPictureMs))
        return false;
    const std::optional<Clock::time_point> shown = m_restarted->FirstShownSinceMark();
    return !shown || now < *shown + std::chrono::milliseconds(kShownMs);
}

bool PendingResequence::Pending() const
{
    const std::lock_guard lock(m_mutex);
    return m_pending;
}

void PendingResequence::Complete()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_pending)
            return;
        m_pending = false;
    }
    resequence(true);
    if (Displays* displays = LumboState::Get().displays.get()) {
        restartedOn(*displays);
        displays->UpdateAll();
    }
}

void PendingResequence::restartedOn(Displays& displays)
{
    displays.MarkRestart();
    const std::lock_guard lock(m_mutex);
    m_restarted = &displays;
    m_shownAtRestart = displays.FramesShown();
    m_restartedAt = Clock::now();
}

bool PendingResequence::awaitingFirstPicture(Clock::time_point now) const
{
    return m_restarted && m_restarted->FramesShown() == m_shownAtRestart &&
           now < m_restartedAt + std::chrono::milliseconds(kFirstPictureMs);
}

Displays* PendingResequence::completeToLayout()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_pending)
            return nullptr;
        m_pending = false;
    }
    resequence(true);
    Displays* displays = LumboState::Get().displays.get();
    if (!displays)
        return nullptr;
    displays->ReadSettingsAndLock();
    // Locked: no pass shows a frame of the new layout before this.
    restartedOn(*displays);
    m_layingOut = true;
    return displays;
}

void PendingResequence::AwaitLayout() const
{
    if (!m_layingOut)
        return;
    // The layout holds the displays' lock until it is done.
    if (Displays* displays = LumboState::Get().displays.get()) {
        displays->Lock(true);
        displays->Unlock();
    }
}

void PendingResequence::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (!m_pending) {
            m_changed.wait(lock);
            continue;
        }
        const Clock::time_point now = Clock::now();
        Clock::time_point due =
            std::min(m_last + std::chrono::milliseconds(kQuietMs), m_first + std::chrono::milliseconds(kMostMs));
        if (awaitingFirstPicture(now))
            due = std::max(due, std::min(now + kPictureWatch,
                                         m_restartedAt + std::chrono::milliseconds(kFirstPictureMs)));
        if (now < due) {
            m_changed.wait_until(lock, due);
            continue;
        }
        lock.unlock();
        bool done = false;
        Displays* layOut = nullptr;
        {
            // Never waits for the SDK: a holder may be the one joining this thread.
            const ExportGuard guard("lumbo resequencing", ExportGuard::Use::OnlyIfFree);
            if (guard.Held()) {
                layOut = completeToLayout();
                done = true;
            }
        }
        // The displays' layout (their scan tables and buffers, tens of
        // milliseconds after a new depth) reads no variable: a parameter
        // call made meanwhile need not wait for it.
        if (layOut) {
            layOut->LayOutAndUnlock();
            m_layingOut = false;
        }
        if (!done)
            std::this_thread::sleep_for(kRetry);
        lock.lock();
    }
}

void CompletePendingChanges(const ExportGuard& guard)
{
    if (!guard.Outermost())
        return;
    if (PendingResequence* pending = LumboState::Get().pendingResequence.get()) {
        pending->AwaitLayout();
        pending->Complete();
    }
}

void AwaitShownRestart(const ExportGuard& guard)
{
    if (!guard.Outermost())
        return;
    // Taken anew after each pause: a call made meanwhile may have shut the
    // SDK down.
    for (;;) {
        PendingResequence* pending = LumboState::Get().pendingResequence.get();
        if (!pending || !pending->AwaitingShownRestart())
            return;
        guard.Yield(kPictureWatch);
    }
}

void AwaitPendingLayout(const ExportGuard& guard)
{
    if (!guard.Outermost())
        return;
    if (const PendingResequence* pending = LumboState::Get().pendingResequence.get())
        pending->AwaitLayout();
}

} // namespace lumbo
