#include "lumbo/Processor.h"

#include "lumbo/Displays.h"

namespace lumbo {

Processor::~Processor()
{
    Finish();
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
    wait();
}

void Processor::run()
{
    m_running = true;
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
    m_running = false;
}

} // namespace lumbo
