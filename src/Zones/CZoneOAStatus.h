#pragma once

#include "Zones/CZoneText.h"

#include "platform/OaLinkRecords.h"
#include "platform/gui/CFont.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// The opto-acoustic laser's state: a title and a status line and, in the
// opto-acoustic imaging modes, the laser's energies, temperature and frame
// rate. The zone holds the opto-acoustic manager's one status callback from
// construction to destruction. Status events arrive on the controller's
// thread: texts travel to the zone's window in message 101, the system
// information goes out on the signal there and then. Laser readings may
// arrive on any thread; the zone keeps them under its lock and repaints on
// its own thread.
class CZoneOAStatus : public CZoneText {
public:
    using SystemInfoSignal = boost::signals2::signal<void(const oaSystemInfo*)>;

    // WPARAM the status code, LPARAM an owned std::wstring* or 0.
    static constexpr UINT kStatusMessage = 101;
    // New laser readings wait to be shown.
    static constexpr UINT kReadingsMessage = WM_APP + 5020;
    static constexpr COLORREF kTextColour = RGB(255, 255, 0);

    explicit CZoneOAStatus(const ZoneInfo& info);
    // Leaves the manager first, once a status call under way has returned.
    ~CZoneOAStatus() override;

    // The status callback; true in every case.
    static bool HandleOAStatusUpdateEvent(void* context, oaStatusMsg code, char* data);
    // Slots run on the controller's thread; the record lives only during the call.
    boost::signals2::connection ListenToLaserSystemInfoSignal(const SystemInfoSignal::slot_type& slot);
    // Any thread.
    void slotOALaserStatusInfo(oaImageInfo info);

    void Draw(CDC* dc) override;

    const std::wstring& GetTitleText() const { return m_title; }
    const std::wstring& GetStatusText() const { return m_status; }
    // The lines the last drawing wrote, top to bottom.
    const std::vector<std::wstring>& GetDrawnLines() const { return m_drawnLines; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnDiscardedMessage(const MSG& msg) override;

private:
    struct LaserReadings {
        float energyShort = -1.0f;
        float energyLong = -1.0f;
        float temperature = -1.0f;
        float frameRate = -1.0f;
    };

    LRESULT OnOAUpdateEvent(WPARAM code, LPARAM text);
    void DrawLaserStatus(CDC* dc, int unused);
    // Where the controller's thread posts; null while there is no window.
    HWND StatusWindow() const;

    SystemInfoSignal m_systemInfoSignal;
    CFont m_statusFont;
    std::wstring m_title = L"Laser Status";
    std::wstring m_status = L"System Status";
    mutable std::mutex m_lock;
    LaserReadings m_readings;
    HWND m_statusWindow = nullptr;
    // A repaint for new readings is waiting in the window's queue: readings
    // arriving meanwhile are drawn by it and post nothing more.
    std::atomic<bool> m_readingsPosted{false};
    std::vector<std::wstring> m_drawnLines;
};
