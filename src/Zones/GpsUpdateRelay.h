#pragma once

#include "Zones/GpsSampleWindow.h"
#include "platform/Message.h"

#include <atomic>
#include <mutex>

namespace kvz::gps {
class Dll;
}

// Carries the tracker's updates from its thread to the tracking zone's
// window: each update pushes the tracker's current record into the sample
// window and posts the tracking message, unless one is still pending, so
// that updates arriving during a long redraw collapse into one message.
// One relay is live at a time; the tracker's callback reaches it only
// under a lock that the destructor takes after removing the callback.
class GpsUpdateRelay {
public:
    static constexpr UINT kTrackingMessage = 100;

    GpsUpdateRelay(HWND window, GpsSampleWindow& samples);
    ~GpsUpdateRelay();
    GpsUpdateRelay(const GpsUpdateRelay&) = delete;
    GpsUpdateRelay& operator=(const GpsUpdateRelay&) = delete;

    // Installs the callback on the tracker object that exists now; nothing
    // without one.
    void Install();
    void Remove();

    // Window thread, on the tracking message: clears the pending flag before
    // reading, so that an update arriving meanwhile posts again.
    GpsSampleWindow::Result Take();

    // The tracker's update callback.
    static void OnTrackingUpdate();

private:
    static std::mutex s_liveLock;
    static GpsUpdateRelay* s_live;

    HWND m_window;
    GpsSampleWindow& m_samples;
    kvz::gps::Dll* m_tracker = nullptr;
    std::atomic<bool> m_pending{false};
};
