#pragma once

#include <signal.h>

#include <chrono>
#include <optional>

namespace lumbo {

// Serialises the exports: every export holds one for its whole call, so
// that two threads of a program never run the SDK's objects at once. Calls
// take the SDK in the order they came: a thread that calls again and again
// waits its turn behind a call that came while it held the SDK, and no
// thread waits for ever while others take turns. The lock is recursive: an
// export that calls another, or a callback that calls an export from
// within one (the pre-run callback), holds it again.
//
// The SDK's own threads (collecting, processing) run the program's raw-data
// and display callbacks, and a callback may call an export while another
// thread holds the lock. Where that thread waits for the SDK's threads (a
// stop joining the collector or letting the last processing pass end, a
// change waiting for the pass to end, a getter waiting for a display a
// callback holds), it lets their calls in meanwhile, and goes on once they
// have returned: a callback's call never waits for a call that waits for
// the callback. Elsewhere a callback's call waits for the holder's to
// return; after kSdkThreadPatienceMs it is refused with its reason, so that
// a wait the SDK does not know of (a lock the callback's thread holds)
// cannot hang both threads. A changing call (Use::Changing) from a
// callback is refused: it would stop, join or destroy the very thread or
// display the callback runs on.
//
// Signals are the program's: the guard blocks none on the program's
// threads, which take theirs within an export as anywhere else. What the
// guard itself and the exit's end of the SDK need to know of the calling
// thread (does it hold the SDK, is it taking it or waiting its turn) is
// kept in the thread's own memory, read without a lock, so that a signal's
// handler calling exit() halfway through an export finds it; the lock's
// mutex knows its owner and its waits hold up nobody, so that such a
// thread lets go of what it held (LetGoForGood). The SDK's own threads
// hold the asynchronous signals except in the program's callbacks, which
// run with the mask of the thread that started them.
//
// A thread of the SDK's stays one to its very end: its thread-local
// objects' and keys' destructors call the SDK as its callbacks do, beside
// the call that joins it, and a changing call there is refused.
//
// The SDK's threads and memories live in the process that started it: in a
// child of fork() every export is refused, as none of those threads exists
// there.
class ExportGuard {
public:
    static constexpr int kSdkThreadPatienceMs = 250;
    static constexpr int kBriefTurnMs = 20;

    enum class Use {
        // Any export.
        Plain,
        // The export only reads displays and cine rings, and may wait for a
        // display or ring a callback's thread holds: callbacks' calls run
        // meanwhile (as AwaitingSdkThreads), reading beside it.
        Reading,
        // Refused at once, saying nothing, while another thread holds the
        // SDK or waits for it.
        OnlyIfFree,
        // Waits its turn for at most kBriefTurnMs, then is refused saying
        // nothing: for the SDK's own work, whose thread a holder may join.
        Briefly,
        // The export starts, stops, sets up or changes what the SDK's
        // threads run: refused in a callback.
        Changing,
    };

    explicit ExportGuard(const char* exportName, Use use = Use::Plain);
    ~ExportGuard();
    ExportGuard(const ExportGuard&) = delete;
    ExportGuard& operator=(const ExportGuard&) = delete;

    // False when the call was refused (logged, naming the export).
    bool Held() const { return m_state != State::Refused; }
    // Held by a program's thread that held nothing before: the call is no
    // export's or callback's within another's.
    bool Outermost() const { return m_outermost; }

    // For an outermost hold: lets the SDK go for the pause, so that the
    // calls that wait for it meanwhile run, then takes it again in turn
    // behind them. Nothing for a call within another.
    // True when it let the SDK go, false (at once) for a call within another.
    bool Yield(std::chrono::milliseconds pause) const;
    // As Yield, for the calling thread's own outermost hold of a plain call
    // (one not reading beside callbacks), wherever its guard is.
    static bool YieldHeld(std::chrono::milliseconds pause);

    // True on one of the SDK's own threads, or within an InCallback (in a
    // callback).
    static bool OnSdkThread();
    // True on one of the SDK's own threads once it has left its work: in
    // its thread-local objects' and keys' destructors.
    static bool SdkThreadEnded();
    // True when the calling thread holds the SDK (it is within an export).
    static bool HeldByThisThread();
    // True when the calling thread holds the SDK, or is taking or leaving
    // it (but for waiting its turn): where an exit() from a signal's
    // handler may have come halfway through.
    static bool WithinExportHere();
    // For a thread that never comes back to what it was doing in the guard
    // (an exit() in a signal's handler came there): the lock's mutex goes
    // if it held it, and a turn it waited for passes to the calls behind.
    static void LetGoForGood();

    // For one of the SDK's own threads that calls exports as a program's
    // thread would (the re-sequencing thread): it holds the process's
    // asynchronous signals for the rest of its life except in the callbacks
    // it comes to call (InCallback), so that a signal sent to the process
    // goes to a thread of the program's.
    static void HoldSignalsHere();

    // Marks the calling thread as one of the SDK's own threads, on which the
    // callbacks run, for the rest of its life; it holds the process's
    // asynchronous signals except in the callbacks.
    class SdkThread {
    public:
        SdkThread();
        ~SdkThread();
        SdkThread(const SdkThread&) = delete;
        SdkThread& operator=(const SdkThread&) = delete;
    };

    // Every call of a program's callback runs in one: for the scope's life
    // the calling thread's calls are a callback's (as on the SDK's own
    // threads), whichever thread it is. The pre-run callback runs on the
    // program's own thread within lumboRunImage, and a display callback on
    // it within lumboProcessCineImage: a changing call there would stop or
    // tear down the very run or display the call is in.
    class InCallback {
    public:
        InCallback();
        ~InCallback();
        InCallback(const InCallback&) = delete;
        InCallback& operator=(const InCallback&) = delete;

    private:
        bool m_before;
        // The SDK's thread's own mask, put back once the callback returns.
        sigset_t m_signalsBefore;
    };

    // For the scope's life the calling thread waits for the SDK's threads
    // (joins them, waits for their pass to end or for a lock they hold): a
    // callback's call on them runs meanwhile; the scope ends once those
    // calls have returned. Nothing for a thread that holds no guard.
    class AwaitingSdkThreads {
    public:
        AwaitingSdkThreads();
        ~AwaitingSdkThreads();
        AwaitingSdkThreads(const AwaitingSdkThreads&) = delete;
        AwaitingSdkThreads& operator=(const AwaitingSdkThreads&) = delete;

    private:
        bool m_marked;
    };

private:
    enum class State { Refused, Held, Lent };
    // Lets the calling thread's outermost hold go for the pause, then takes
    // it again in turn; `beside`: the hold reads beside callbacks.
    static bool yieldHold(std::chrono::milliseconds pause, bool beside);
    State m_state;
    bool m_outermost = false;
    std::optional<AwaitingSdkThreads> m_beside;
};

} // namespace lumbo

namespace lumbo {
// Carries out a re-sequencing that parameter changes left pending, for an
// outermost call: what the export changes is laid out for the parameters
// as they stand.
void CompletePendingChanges(const ExportGuard& guard);
// As CompletePendingChanges, unless a slider still moves: the change then
// stays pending (lumboRunImage starts with the layout as it stands, and
// the change follows as one made while imaging).
void CompleteSettledChanges(const ExportGuard& guard);
// Waits only for a layout the re-sequencing thread is doing, for an
// outermost call that reads the displays: a change left pending stays so,
// and the displays hold its old layout's images back meanwhile.
void AwaitPendingLayout(const ExportGuard& guard);
// Before the guard, on a program's thread that holds none: waits for a
// layout the re-sequencing thread is doing, holding nothing, so that a
// setter on another thread need not wait behind a reader that waits.
void AwaitLayoutBeforeExport();
// For a call holding the SDK on a program's thread that reads the
// sequencer: a layout being calculated without the SDK is waited for until
// it runs, the SDK let go meanwhile.
void FinishLayoutCalculation();
// A layout is being calculated without the SDK held (imaging restarts
// for it): from any thread.
bool LayoutCalculating();
// A parameter setter's call holds the SDK: the changes it notes are one
// call's, however many variables it sets.
void CountSetterCall();
} // namespace lumbo

// The first line of every export: holds the SDK for the call, or returns
// `refused` (nothing, for an export without a result) when the call is
// refused; a pending re-sequencing is carried out first.
#define LUMBO_GUARDED_EXPORT(use, then, ...)                                                                           \
    const lumbo::ExportGuard lumboExportGuard(__func__, lumbo::ExportGuard::Use::use);                                 \
    if (!lumboExportGuard.Held())                                                                                      \
        return __VA_ARGS__;                                                                                            \
    else                                                                                                               \
        then(lumboExportGuard)
#define LUMBO_EXPORT(...) LUMBO_GUARDED_EXPORT(Plain, lumbo::CompletePendingChanges, __VA_ARGS__)
// As LUMBO_EXPORT, for an export that starts, stops or sets up imaging:
// refused in a callback.
#define LUMBO_CHANGING_EXPORT(...) LUMBO_GUARDED_EXPORT(Changing, lumbo::CompletePendingChanges, __VA_ARGS__)
// As LUMBO_CHANGING_EXPORT, for the start of imaging: a change made while
// a slider still moves is left pending, so that the start never waits for
// a layout that the next change would undo.
#define LUMBO_STARTING_EXPORT(...) LUMBO_GUARDED_EXPORT(Changing, lumbo::CompleteSettledChanges, __VA_ARGS__)
// For an export that only reads displays and cine rings: they answer for
// the layout made last, a re-sequencing left pending stays so (a program
// polling a display's geometry or frames would otherwise restart imaging
// at every poll while a slider moves).
#define LUMBO_READING_EXPORT(...)                                                                                      \
    lumbo::AwaitLayoutBeforeExport();                                                                                  \
    LUMBO_GUARDED_EXPORT(Reading, lumbo::AwaitPendingLayout, __VA_ARGS__)
// As LUMBO_READING_EXPORT, for an export that hands out a display's image.
#define LUMBO_IMAGE_EXPORT(...) LUMBO_READING_EXPORT(__VA_ARGS__)
// As LUMBO_CHANGING_EXPORT, for the stop of imaging: a change left pending
// stays so (it would restart imaging only to stop it), to be laid out when
// imaging next needs it.
#define LUMBO_STOPPING_EXPORT(...)                                                                                     \
    lumbo::AwaitLayoutBeforeExport();                                                                                  \
    LUMBO_GUARDED_EXPORT(Changing, lumbo::AwaitPendingLayout, __VA_ARGS__)
// As LUMBO_EXPORT, for an export that reads parameters, probes, presets or
// the sequencer's figures: a re-sequencing left pending stays so.
#define LUMBO_PARAM_EXPORT(...)                                                                                        \
    const lumbo::ExportGuard lumboExportGuard(__func__);                                                               \
    if (!lumboExportGuard.Held())                                                                                      \
    return __VA_ARGS__
// As LUMBO_PARAM_EXPORT, for an export that sets parameters: refused in a
// callback. A change that lays the acquisition out anew is left pending
// (PendingResequence): the setter never waits for imaging to restart,
// nor, while imaging is stopped, for a layout.
#define LUMBO_SETTING_EXPORT(...)                                                                                      \
    const lumbo::ExportGuard lumboExportGuard(__func__, lumbo::ExportGuard::Use::Changing);                            \
    if (!lumboExportGuard.Held())                                                                                      \
        return __VA_ARGS__;                                                                                            \
    lumbo::CountSetterCall()
