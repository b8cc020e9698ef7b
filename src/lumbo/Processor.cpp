#include "lumbo/Processor.h"

#include "lumbo/Displays.h"
#include "lumbo/ExportGuard.h"

#include "platform/ThreadCpuClocks.h"

namespace lumbo {

Processor::~Processor()
{
    Finish();
}

void Processor::Start()
{
    if (m_thread.joinable())
        return;
    m_running = true;
    m_thread = std::thread([this] {
        const platform::ThreadCpuClocks::Enrolment cpu("processing");
        const ExportGuard::SdkThread sdkThread;
        run();
    });
}

void Processor::Wake()
{
    std::lock_guard lock(m_wakeMutex);
    m_pending = true;
    m_wake.notify_one();
}

void Processor::Finish()
{
    {
        std::lock_guard lock(m_wakeMutex);
        m_stop = true;
        m_wake.notify_one();
    }
    m_idle.notify_all();
    if (m_thread.joinable()) {
        const ExportGuard::AwaitingSdkThreads awaiting;
        m_thread.join();
    }
    m_running = false;
}

void Processor::Settle()
{
    const ExportGuard::AwaitingSdkThreads awaiting;
    std::unique_lock lock(m_wakeMutex);
    // Without its thread no pass runs, and a wake-up given would wait forever.
    if (!m_running || m_thread.get_id() == std::this_thread::get_id())
        return;
    // A wake-up already given is the pass over the last frames collected:
    // it runs, so that the displays show them, before this returns.
    m_idle.wait(lock, [this] { return (!m_busy && !m_pending) || m_stop; });
}

void Processor::run()
{
    for (;;) {
        {
            std::unique_lock lock(m_wakeMutex);
            m_wake.wait(lock, [this] { return m_pending || m_stop; });
            m_pending = false;
            if (m_stop)
                break;
            m_busy = true;
        }
        if (Displays* displays = m_displays.load()) {
            displays->Lock(true);
            displays->Process();
            displays->Unlock();
        }
        {
            std::lock_guard lock(m_wakeMutex);
            m_busy = false;
        }
        m_idle.notify_all();
    }
}

} // namespace lumbo
