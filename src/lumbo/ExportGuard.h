#pragma once

#include <optional>

namespace lumbo {

// Serialises the exports: every export holds one for its whole call, so
// that two threads of a program never run the SDK's objects at once. The
// lock is recursive: an export that calls another, or a callback that calls
// an export from within one (the pre-run callback), holds it again.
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
// cannot hang both threads.
class ExportGuard {
public:
    static constexpr int kSdkThreadPatienceMs = 250;

    // besideCallbacks: the export only reads displays and cine rings, and
    // may wait for a display or ring a callback's thread holds: callbacks'
    // calls run meanwhile (as AwaitingSdkThreads), reading beside it.
    // onlyIfFree: refused at once, saying nothing, while another thread
    // holds the SDK.
    explicit ExportGuard(const char* exportName, bool besideCallbacks = false, bool onlyIfFree = false);
    ~ExportGuard();
    ExportGuard(const ExportGuard&) = delete;
    ExportGuard& operator=(const ExportGuard&) = delete;

    // False when the call was refused (logged, naming the export).
    bool Held() const { return m_state != State::Refused; }
    // Held by a program's thread that held nothing before: the call is no
    // export's or callback's within another's.
    bool Outermost() const { return m_outermost; }

    // Marks the calling thread, for the scope's life, as one of the SDK's
    // own threads, on which the callbacks run.
    class SdkThread {
    public:
        SdkThread();
        ~SdkThread();
        SdkThread(const SdkThread&) = delete;
        SdkThread& operator=(const SdkThread&) = delete;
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
    State m_state;
    bool m_outermost = false;
    std::optional<AwaitingSdkThreads> m_beside;
};

} // namespace lumbo

namespace lumbo {
// Carries out a re-sequencing that parameter changes left pending, for an
// outermost call: what the export reads or changes is laid out for the
// parameters as they stand.
void CompletePendingChanges(const ExportGuard& guard);
} // namespace lumbo

// The first line of every export: holds the SDK for the call, or returns
// `refused` (nothing, for an export without a result) when the call is
// refused; a pending re-sequencing is carried out first.
#define LUMBO_EXPORT(...)                                                                                              \
    const lumbo::ExportGuard lumboExportGuard(__func__);                                                               \
    if (!lumboExportGuard.Held())                                                                                      \
        return __VA_ARGS__;                                                                                            \
    else                                                                                                               \
        lumbo::CompletePendingChanges(lumboExportGuard)
// As LUMBO_EXPORT, for an export that only reads displays and cine rings.
#define LUMBO_READING_EXPORT(...)                                                                                      \
    const lumbo::ExportGuard lumboExportGuard(__func__, true);                                                         \
    if (!lumboExportGuard.Held())                                                                                      \
        return __VA_ARGS__;                                                                                            \
    else                                                                                                               \
        lumbo::CompletePendingChanges(lumboExportGuard)
// As LUMBO_EXPORT, for an export that sets or reads parameters: a
// re-sequencing left pending stays so.
#define LUMBO_PARAM_EXPORT(...)                                                                                        \
    const lumbo::ExportGuard lumboExportGuard(__func__);                                                               \
    if (!lumboExportGuard.Held())                                                                                      \
    return __VA_ARGS__
