#include "lumbo/PendingResequence.h"

#include "lumbo/Collector.h"
#include "lumbo/Displays.h"
#include "lumbo/ExportGuard.h"
#include "lumbo/ImagingSetup.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/LumboState.h"
#include "lumbo/lumbo.h"
#include "lumbo/ParamChanges.h"
#include "Presets/CModeVariableCollection.h"
#include "lumbo/ShutdownAtExit.h"
#include "seqbuild/CSequencerVariables.h"
#include "platform/ThreadCpuClocks.h"
#include "seqbuild/Sequencer.h"
#include "variables/CVariableBase.h"
#include "variables/CVariableCollection.h"
#include "variables/VariableChangeSet.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace lumbo {

namespace {

// The wait before trying again when another thread held the SDK.
constexpr std::chrono::milliseconds kRetry{2};
// How often the thread looks for the first picture of a restart.
constexpr std::chrono::milliseconds kPictureWatch{5};
// Writes a value as text without telling anyone, as the store's own
// derived collections may (the sequencer reads the values before and after
// a change).
struct QuietWriter : CVariableCollection {
    using CVariableCollection::SetValueString;
};

// A change this recent counts as the one just made: a restart due while
// changes keep coming follows one.
constexpr std::chrono::milliseconds kJustChanged{5};

// Whether a display layout of the re-sequencing thread is under way, for
// threads that hold no export. Never destroyed: a call may come while the
// exit destroys static objects, or after lumboShutdown.
struct LayoutUnderWay {
    std::mutex mutex;
    std::condition_variable done;
    bool underWay = false;

    void set(bool now)
    {
        {
            const std::lock_guard lock(mutex);
            underWay = now;
        }
        if (!now)
            done.notify_all();
    }
};

LayoutUnderWay& layoutUnderWay()
{
    static LayoutUnderWay* layout = new LayoutUnderWay;
    return *layout;
}

// Counts the parameter setters' calls, with the SDK held.
std::atomic<unsigned> setterCalls{0};

bool imagingNow()
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver && driver->isRunning();
}

} // namespace

PendingResequence::PendingResequence()
    : m_thread([this] {
          ExportGuard::HoldSignalsHere();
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

void PendingResequence::Note(const Setting* setting)
{
    LumboState& state = LumboState::Get();
    // The displays hold their images back from the first change on, until
    // laid out for the last, and the collector its raw frames until imaging
    // restarts: later changes find them held.
    const bool first = !Pending();
    if (first) {
        if (Displays* displays = state.displays.get())
            displays->HoldBack();
        if (Collector* collector = state.collector.get())
            collector->HoldRawFrames();
        m_laidOut.clear();
        m_unknown = false;
    }
    if (setting && setting->variable)
        m_laidOut.try_emplace(setting->variable, setting->before);
    else
        m_unknown = true;
    {
        const std::lock_guard lock(m_mutex);
        if (const unsigned call = setterCalls.load(); call != m_lastCall) {
            const Clock::time_point now = Clock::now();
            const CVariableBase* set = setting ? setting->variable : nullptr;
            m_sliding = set && set == m_lastCallSet && now - m_lastCallAt < std::chrono::milliseconds(kQuietMs);
            m_lastCall = call;
            m_lastCallAt = now;
            m_lastCallSet = set;
        }
    }
    // The sequencer being calculated is not read here: the change is
    // weighed once that layout runs.
    if (!first && !Calculating() && backToLaidOut()) {
        dropPending();
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        const Clock::time_point now = Clock::now();
        if (!m_pending) {
            m_pending = true;
            m_firstNoted = now;
            // A slider's change soon after the last restart is due kMostMs
            // after that restart.
            const bool restartedLately =
                m_restarted && now < m_restartedAt + std::chrono::milliseconds(kMostMs);
            m_first = restartedLately ? m_restartedAt : now;
        }
        m_last = now;
        ++m_wakes;
    }
    m_changed.notify_all();
}

bool PendingResequence::backToLaidOut()
{
    if (m_unknown)
        return false;
    std::vector<std::pair<CVariableBase*, std::wstring>> differing;
    for (const auto& [variable, before] : m_laidOut)
        if (std::wstring now = variable->GetValueString(); now != before)
            differing.emplace_back(variable, std::move(now));
    LumboState& state = LumboState::Get();
    Sequencer* sequencer = state.sequencer.get();
    if (differing.empty()) {
        // The sequencer read the values of the first change: it reads them
        // back and has nothing to load.
        if (sequencer) {
            sequencer->GetVariables(false);
            sequencer->ForgetPendingUpdates();
        }
        return true;
    }
    // Values the sequencer alone reads, none a display reads: the sequencer
    // reads them as laid out and then as set, so that it marks what they
    // alone change.
    VariableChangeSet changed;
    for (const auto& [variable, now] : differing) {
        if (!state.sequencerVariables || !state.sequencerVariables->IsVariableAssigned(*variable))
            return false;
        changed.insert(variable);
    }
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!sequencer || !driver || !driver->isRunning() || driver->isMotorProbe() ||
        (state.displays && state.displays->ReadsAny(changed)))
        return false;
    const CVariableCollection* modes = state.modeVariables.get();
    for (const auto& [variable, now] : differing)
        QuietWriter::SetValueString(variable, m_laidOut.at(variable), modes);
    sequencer->GetVariables(false);
    sequencer->ForgetPendingUpdates();
    for (const auto& [variable, now] : differing)
        QuietWriter::SetValueString(variable, now, modes);
    sequencer->GetVariables(false);
    // Marked exactly: a change left pending restarts for what is marked.
    const int marked = sequencer->PendingUpdates();
    return marked != -1 && Sequencer::LoadsWhileRunning(marked);
}

void PendingResequence::dropPending()
{
    {
        const std::lock_guard lock(m_mutex);
        m_pending = false;
    }
    m_laidOut.clear();
    // What is still marked goes to the running board.
    if (Sequencer* sequencer = LumboState::Get().sequencer.get(); sequencer && sequencer->PendingUpdates() != 0)
        resequence(true);
    releaseHolds();
}

void PendingResequence::releaseHolds()
{
    LumboState& state = LumboState::Get();
    if (Collector* collector = state.collector.get())
        collector->ReleaseRawFrames();
    if (Displays* displays = state.displays.get())
        displays->ReleaseHold();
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
    m_laidOut.clear();
    resequence(true);
    // Imaging restarted, or stays as it was when the values cannot image.
    if (Collector* collector = LumboState::Get().collector.get())
        collector->ReleaseRawFrames();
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
    m_laidOut.clear();
    resequence(true);
    if (Collector* collector = LumboState::Get().collector.get())
        collector->ReleaseRawFrames();
    Displays* displays = LumboState::Get().displays.get();
    if (!displays)
        return nullptr;
    displays->ReadSettingsAndLock();
    // Locked: no pass shows a frame of the new layout before this.
    restartedOn(*displays);
    m_layingOut = true;
    layoutUnderWay().set(true);
    return displays;
}

bool PendingResequence::startCalculation()
{
    if (!Pending() || !restartsToLayOut())
        return false;
    LumboState& state = LumboState::Get();
    m_calculating = state.sequencer.get();
    // From here on every call but the setters and the getters of values
    // and rates waits for the restart, so that the collector can be joined
    // with the SDK let go.
    {
        const std::lock_guard lock(m_mutex);
        m_pending = false;
        m_ratesBefore[0] = m_calculating->GetFR(false);
        m_ratesBefore[1] = m_calculating->GetFR(true);
        m_calculation = Calculation::UnderWay;
        m_joiningUnheld = true;
    }
    m_laidOut.clear();
    StopBoard();
    // The calculation reads the values as they stand now, and what it
    // writes back waits for the load: setters go on with the variables.
    state.sequencerVariables->CopyVariables();
    m_calculatingUnder = state.displays.get();
    layoutUnderWay().set(true);
    return true;
}

void PendingResequence::stopCollecting()
{
    // Joining the collector waits for its pass and the processing thread's
    // (a display's last picture, a callback's calls): setters meanwhile
    // take the SDK, find the layout under way and record their values.
    StopCollecting();
    // No processing pass reads the cine blocks the calculation lays out.
    if (m_calculatingUnder)
        m_calculatingUnder->Lock(true);
    {
        const std::lock_guard lock(m_mutex);
        m_joiningUnheld = false;
    }
    m_changed.notify_all();
}

void PendingResequence::AwaitCollectorJoined() const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_joiningUnheld; });
}

void PendingResequence::calculate()
{
    bool calculated = false;
    {
        // The exit's destruction of the driver waits for the calculation,
        // which drops its work at its next step once the exit has begun.
        const ShutdownAtExit::OffTheHold offTheHold;
        calculated = offTheHold.Admitted() && m_calculating->Calculate(false);
    }
    {
        const std::lock_guard lock(m_mutex);
        m_calculated = calculated;
        m_calculation = Calculation::Done;
    }
}

Displays* PendingResequence::publishCalculated()
{
    bool calculated = false;
    {
        const std::lock_guard lock(m_mutex);
        if (m_calculation != Calculation::Done)
            return nullptr;
        m_calculation = Calculation::None;
        calculated = m_calculated;
    }
    thaw();
    LumboState& state = LumboState::Get();
    // A change made meanwhile that lays the acquisition out anew supersedes
    // the layout: it is calculated again for the values as they stand, with
    // imaging still stopped (the displays, which read those values, would
    // otherwise process frames of another layout).
    const int calculatedMarks = m_calculating->PendingUpdates();
    m_calculating->ForgetPendingUpdates();
    m_calculating->GetVariables(false);
    const int marksSince = m_calculating->PendingUpdates();
    m_calculating->m_updateMask = calculatedMarks | marksSince;
    if (calculated && marksSince != 0 && !Sequencer::LoadsWhileRunning(marksSince)) {
        {
            const std::lock_guard lock(m_mutex);
            m_pending = false;
            m_calculation = Calculation::UnderWay;
        }
        m_laidOut.clear();
        state.sequencerVariables->CopyVariables();
        return nullptr;
    }
    // Imaging restarts whether or not the values could be laid out, as
    // after any re-sequencing: with the tables of the last that could.
    if (calculated)
        m_calculating->Load(false);
    lumboRunImage();
    // A change noted meanwhile that this layout takes as it is (a gain, a
    // value taken back) goes to the running board, or is nothing to do.
    if (Pending() && backToLaidOut())
        dropPending();
    const bool stillPending = Pending();
    // The run let the raw frames through: those of a layout already left
    // behind are held again.
    if (Collector* collector = state.collector.get())
        stillPending ? collector->HoldRawFrames() : collector->ReleaseRawFrames();
    // The displays stay locked from the calculation on: no pass processes a
    // frame of the new layout before they have read its settings.
    Displays* displays = m_calculatingUnder;
    if (!displays) {
        layoutUnderWay().set(false);
        return nullptr;
    }
    displays->ReadSettingsLocked();
    // The layout is of values a later change has left behind: its pictures
    // stay held back until that change is laid out, and its first picture
    // is not waited for before that.
    if (stillPending)
        displays->HoldBack();
    else
        restartedOn(*displays);
    m_layingOut = true;
    return displays;
}

Displays* PendingResequence::publishInTurn()
{
    for (;;) {
        // Once the exit has begun a calculation is not loaded: the thread
        // reaches nothing more of the SDK until it is joined.
        if (!ShutdownAtExit::Ending()) {
            // Briefly: a holder may be the one joining this thread.
            const ExportGuard guard("lumbo resequencing", ExportGuard::Use::Briefly);
            if (guard.Held())
                return publishCalculated();
        }
        bool stopping = false;
        {
            std::unique_lock lock(m_mutex);
            if (m_calculation == Calculation::None)
                return nullptr;
            if (ShutdownAtExit::Ending())
                m_changed.wait(lock, [&] { return m_stop; });
            stopping = m_stop;
        }
        if (stopping) {
            // The holder joining this thread holds the SDK for it.
            thaw();
            if (m_calculatingUnder)
                m_calculatingUnder->Unlock();
            layoutUnderWay().set(false);
            return nullptr;
        }
    }
}

void PendingResequence::thaw()
{
    if (CSequencerVariables* variables = LumboState::Get().sequencerVariables.get())
        variables->ThawVariables();
}

void PendingResequence::layOut(Displays* displays)
{
    if (!displays)
        return;
    displays->LayOutAndUnlock();
    m_layingOut = false;
    layoutUnderWay().set(false);
}

bool PendingResequence::Calculating() const
{
    const std::lock_guard lock(m_mutex);
    return m_calculation != Calculation::None;
}

bool PendingResequence::CalculationAwaited() const
{
    const std::lock_guard lock(m_mutex);
    return m_calculation == Calculation::UnderWay ||
           (m_calculation == Calculation::Done && !ShutdownAtExit::Ending());
}

bool PendingResequence::calculationUnderWay() const
{
    const std::lock_guard lock(m_mutex);
    return m_calculation == Calculation::UnderWay;
}

bool PendingResequence::RatesBefore(double& frameRate, double& dataRate) const
{
    const std::lock_guard lock(m_mutex);
    if (m_calculation == Calculation::None)
        return false;
    frameRate = m_ratesBefore[0];
    dataRate = m_ratesBefore[1];
    return true;
}

bool PendingResequence::StillChanging() const
{
    const std::lock_guard lock(m_mutex);
    const auto quiet = std::chrono::milliseconds(kQuietMs);
    return m_pending && m_sliding && Clock::now() - m_lastCallAt < quiet;
}

void PendingResequence::ImagingStarted()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_wakes;
    }
    m_changed.notify_all();
}

void PendingResequence::AwaitLayoutUnheld()
{
    LayoutUnderWay& layout = layoutUnderWay();
    std::unique_lock lock(layout.mutex);
    layout.done.wait_for(lock, std::chrono::milliseconds(kFirstPictureMs), [&] { return !layout.underWay; });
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

PendingResequence::Clock::time_point PendingResequence::dueAt(Clock::time_point now) const
{
    const Clock::time_point quiet = m_last + std::chrono::milliseconds(kQuietMs);
    Clock::time_point due = std::min(quiet, m_first + std::chrono::milliseconds(kMostMs));
    // Due while changes keep coming: right after the next one (a restart
    // under way holds the SDK, and the change would wait for it), or once
    // they go quiet.
    if (due < quiet && now - m_last > kJustChanged)
        due = quiet;
    if (awaitingFirstPicture(now))
        due = std::max(due,
                       std::min(now + kPictureWatch, m_restartedAt + std::chrono::milliseconds(kFirstPictureMs)));
    return due;
}

void PendingResequence::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // The exit has begun: nothing more is laid out.
        if (!m_pending || ShutdownAtExit::Ending()) {
            m_changed.wait(lock);
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (const Clock::time_point due = dueAt(now); now < due) {
            m_changed.wait_until(lock, due);
            continue;
        }
        // Other threads' calls kept the SDK from this one: it takes its turn.
        const bool overdue = now - m_firstNoted >= 2 * std::chrono::milliseconds(kMostMs);
        const unsigned wakes = m_wakes;
        lock.unlock();
        bool done = false;
        bool stopped = false;
        bool calculating = false;
        Displays* toLayOut = nullptr;
        {
            // Never waits long for the SDK: a holder may be the one joining this thread.
            const ExportGuard guard("lumbo resequencing",
                                    overdue ? ExportGuard::Use::Briefly : ExportGuard::Use::OnlyIfFree);
            if (guard.Held()) {
                // Stopped, the layout waits until imaging needs it: a
                // setter never waits for one meanwhile.
                stopped = !imagingNow();
                calculating = !stopped && startCalculation();
                if (!stopped && !calculating)
                    toLayOut = completeToLayout();
                done = true;
            }
        }
        // The tables are calculated with the SDK let go: setters go on.
        if (calculating) {
            stopCollecting();
            do {
                calculate();
                toLayOut = publishInTurn();
            } while (calculationUnderWay());
        }
        // The displays' layout (their scan tables and buffers, tens of
        // milliseconds after a new depth) reads no variable: a parameter
        // call made meanwhile need not wait for it.
        layOut(toLayOut);
        if (!done && !overdue)
            std::this_thread::sleep_for(kRetry);
        lock.lock();
        if (stopped)
            m_changed.wait(lock, [&] { return m_stop || !m_pending || m_wakes != wakes; });
    }
}

namespace {

// For an outermost call: a layout being calculated is waited for until it
// runs, with the SDK let go meanwhile, so that the calls behind this one
// (setters) go on. What is pending afterwards, if anything: a call let in
// meanwhile may have shut the SDK down. Nothing once the exit's end of the
// SDK has begun: a calculation it abandoned keeps the displays locked
// until the exit's shut-down joins its thread, and nothing more is laid
// out.
PendingResequence* finishCalculation(const ExportGuard& guard)
{
    PendingResequence* pending = LumboState::Get().pendingResequence.get();
    if (ShutdownAtExit::Ending()) {
        // A restart joining the collector without the SDK held is let end
        // before the exit's shut-down stops what it stops (a callback's
        // calls run meanwhile).
        if (pending) {
            const ExportGuard::AwaitingSdkThreads awaiting;
            pending->AwaitCollectorJoined();
        }
        return nullptr;
    }
    // The displays' layout after it, too: waiting for their lock here
    // would hold the setters up behind this call for tens of milliseconds.
    while (pending && (pending->Calculating() || pending->LayingOut()) && guard.Yield(kRetry))
        pending = LumboState::Get().pendingResequence.get();
    return pending;
}

} // namespace

void CompletePendingChanges(const ExportGuard& guard)
{
    if (!guard.Outermost())
        return;
    if (PendingResequence* pending = finishCalculation(guard)) {
        pending->AwaitLayout();
        pending->Complete();
    }
}

void CompleteSettledChanges(const ExportGuard& guard)
{
    if (!guard.Outermost())
        return;
    if (PendingResequence* pending = finishCalculation(guard)) {
        pending->AwaitLayout();
        // A slider still moving: imaging starts with the layout as it
        // stands, and the change follows as one made while imaging.
        if (!pending->StillChanging())
            pending->Complete();
    }
}

void CountSetterCall()
{
    ++setterCalls;
}

void AwaitLayoutBeforeExport()
{
    // In a child of fork() the locks may have been held by the parent's
    // threads: the guard refuses the call there.
    if (ShutdownAtExit::InOtherProcess() || ExportGuard::OnSdkThread() || ExportGuard::HeldByThisThread())
        return;
    PendingResequence::AwaitLayoutUnheld();
}

void AwaitPendingLayout(const ExportGuard& guard)
{
    if (!guard.Outermost())
        return;
    if (const PendingResequence* pending = finishCalculation(guard))
        pending->AwaitLayout();
}

void FinishLayoutCalculation()
{
    if (!ExportGuard::HeldByThisThread() || ExportGuard::OnSdkThread())
        return;
    for (;;) {
        const PendingResequence* pending = LumboState::Get().pendingResequence.get();
        if (!pending || !pending->CalculationAwaited() || !ExportGuard::YieldHeld(kRetry))
            return;
    }
}

bool LayoutCalculating()
{
    const PendingResequence* pending = LumboState::Get().pendingResequence.get();
    return pending && pending->Calculating();
}

} // namespace lumbo
