#pragma once

#include "platform/Message.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class WorkerThread;
}

// The reporting system's hand-over: exams wait as copies in a temporary
// folder under the patient root, and this thread of lowest priority moves
// them into the reporting system's store folder whenever that is reachable.
// Its message loop processes the queue on WM_APP+1 and, when idle, about
// every 50001 idle passes.
class CPandavoStore {
public:
    static constexpr UINT kProcessQueue = WM_APP + 1;
    static constexpr int kIdlePasses = 50000;

    virtual ~CPandavoStore();
    CPandavoStore(const CPandavoStore&) = delete;
    CPandavoStore& operator=(const CPandavoStore&) = delete;

    static bool IsEnabled();
    // The patient root followed by "/.~PandavoTempPath".
    static std::wstring GetStorePath();
    // The running copy thread, or null when the hand-over is off or the
    // thread could not start. The window is not used.
    static CPandavoStore* Create(HWND window);
    // Stops and joins the thread, frees it and clears the pointer.
    static void Destroy(CPandavoStore** store);
    // Asks the running copy thread, if any, to process the queue.
    static void PostProcessQueue();

    // Moves the temporary folder's entries into the store folder.
    void ProcessQueue();
    int priority() const;
    // Whether the thread's call that lowered its priority succeeded.
    bool priorityApplied() const;

protected:
    CPandavoStore();
    virtual bool Startup() { return true; }
    virtual bool Shutdown() { return true; }

private:
    bool InitInstance();
    int ExitInstance();
    // True while more idle passes are wanted.
    bool OnIdle(long count);
    void OnProcesQueue();
    unsigned run();

    std::atomic<bool> m_stop{false};
    std::atomic<std::uint32_t> m_threadId{0};
    std::unique_ptr<platform::WorkerThread> m_thread;
};
