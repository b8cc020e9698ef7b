#include "lumbo/Processor.h"

#include "lumbo/Displays.h"

#include <QMutexLocker>

namespace lumbo {

Processor::~Processor()
{
    Finish();
}

void Processor::Wake()
{
    QMutexLocker lock(&m_wakeMutex);
    m_pending = true;
    m_wake.wakeOne();
}

void Processor::Finish()
{
    {
        QMutexLocker lock(&m_wakeMutex);
        m_stop = true;
        m_wake.wakeOne();
    }
    wait();
}

void Processor::run()
{
    m_running = true;
    for (;;) {
        {
            QMutexLocker lock(&m_wakeMutex);
            while (!m_pending && !m_stop)
                m_wake.wait(&m_wakeMutex);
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
