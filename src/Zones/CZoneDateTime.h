#pragma once

#include "Zones/CZoneText.h"

#include <mutex>

namespace platform {
class ITimerService;
}

// The date or the time of day, in the user's locale, kept current by a
// periodic timer while the image is live. The timer ticks on the timers'
// thread; the tick is posted to the zone window, whose thread updates.
class CZoneDateTime : public CZoneText {
public:
    // The tick's message to the zone window.
    static constexpr UINT kTickMessage = WM_APP + 5012;
    // Periods of the date and of the time.
    static constexpr unsigned kDatePeriodMs = 3000000;
    static constexpr unsigned kTimePeriodMs = 1000;

    explicit CZoneDateTime(const ZoneInfo& info);
    // The timer goes with the zone.
    ~CZoneDateTime() override;

    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    // "Invalid DateTime" when the clock gives no date.
    CString GetText() override;

    // The running timer's id; 0 while none runs.
    unsigned GetTimer() const { return m_timer; }
    // The timers the zones tick on; the process's multimedia timers unless
    // a test stands in for them. Set before zones are made.
    static void SetTimerService(platform::ITimerService* timers);

protected:
    void UpdateZone(bool force) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

    unsigned m_timer = 0;

private:
    void StartTimer();
    void KillTimer();
    static platform::ITimerService& Timers();

    static platform::ITimerService* m_timers;
};
