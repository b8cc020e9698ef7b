#include "Zones/GpsUpdateRelay.h"

#include "gps/GPS.h"
#include "platform/Window.h"

std::mutex GpsUpdateRelay::s_liveLock;
GpsUpdateRelay* GpsUpdateRelay::s_live = nullptr;

GpsUpdateRelay::GpsUpdateRelay(HWND window, GpsSampleWindow& samples) : m_window(window), m_samples(samples)
{
    std::lock_guard lock(s_liveLock);
    s_live = this;
}

GpsUpdateRelay::~GpsUpdateRelay()
{
    Remove();
    // A call that began before the callback went finishes before the
    // zone's members go.
    std::lock_guard lock(s_liveLock);
    if (s_live == this)
        s_live = nullptr;
}

void GpsUpdateRelay::Install()
{
    kvz::gps::Dll* tracker = kvz::gps::Dll::getInstance(false);
    {
        std::lock_guard lock(s_liveLock);
        m_tracker = tracker;
    }
    tracker->SetUpdateCallback(&GpsUpdateRelay::OnTrackingUpdate);
}

void GpsUpdateRelay::Remove()
{
    kvz::gps::Dll* tracker = nullptr;
    {
        std::lock_guard lock(s_liveLock);
        tracker = m_tracker;
    }
    // Only the tracker object that still exists is told; one destroyed since
    // took its callback with it.
    if (tracker && tracker == kvz::gps::Dll::_gpsdll)
        tracker->SetUpdateCallback(nullptr);
}

GpsSampleWindow::Result GpsUpdateRelay::Take()
{
    m_pending = false;
    return m_samples.read();
}

void GpsUpdateRelay::OnTrackingUpdate()
{
    std::lock_guard lock(s_liveLock);
    GpsUpdateRelay* relay = s_live;
    if (!relay || !relay->m_tracker || !platform::isWindow(relay->m_window))
        return;
    relay->m_samples.push(relay->m_tracker->getGpsParams());
    if (!relay->m_pending.exchange(true))
        platform::postMessage(relay->m_window, kTrackingMessage, 0, 0);
}
