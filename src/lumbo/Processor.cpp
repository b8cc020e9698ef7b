#include "lumbo/Processor.h"

#include "lumbo/Displays.h"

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
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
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
        }
        if (Displays* displays = m_displays.load()) {
            displays->Lock(true);
            displays->Process();
            displays->Unlock();
        }
    }
}

} // namespace lumbo
