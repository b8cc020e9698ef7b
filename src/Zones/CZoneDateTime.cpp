/*
 * Shows the current date or time as text and runs a periodic timer that keeps it fresh. UpdateZone
 * starts the timer once there is a window and the image is live, and stops it on freeze. Each tick
 * only posts kTickMessage; WindowProc receives it on the window's thread and calls Update.
 * KillTimer runs on freeze, on window destruction and again in the destructor.
 */
#include "Zones/CZoneDateTime.h"

#include "Presets/CSystemVariableCollection.h"
#include "platform/DateTime.h"
#include "platform/Window.h"
#include "platform/MultimediaTimers.h"
#include "platform/UserLocale.h"
#include "sysutil/VariableUtility.h"

#include <utility>

platform::ITimerService* CZoneDateTime::m_timers = nullptr;

CZoneDateTime::CZoneDateTime(const ZoneInfo& info) : CZoneText(info)
{
}

CZoneDateTime::~CZoneDateTime()
{
    KillTimer();
}

void CZoneDateTime::SetTimerService(platform::ITimerService* timers)
{
    m_timers = timers;
}

platform::ITimerService& CZoneDateTime::Timers()
{
    // The service is looked up at each call, so a timer is killed on whichever service is set by
    // then; changing it while a timer runs would send the id to the wrong one.
    return m_timers ? *m_timers : platform::MultimediaTimers::instance();
}

void CZoneDateTime::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneText::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "zd is date", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "date and time presentation", VARTYPE_INTEGER, ACCESS_READ);
}

CString CZoneDateTime::GetText()
{
    // The clock is read once, so hour, minute and second belong to the same instant.
    const COleDateTime now = COleDateTime::GetCurrentTime();
    std::wstring text;
    if (now.GetStatus() == COleDateTime::valid) {
        if (GetIntVariable("zd is date", 0, 0, nullptr, nullptr) != 0)
            text = UserLocale::FormatDate(now.GetYear(), now.GetMonth(), now.GetDay());
        else
            text = UserLocale::FormatTime(now.GetHour(), now.GetMinute(), now.GetSecond());
    }
    // An empty result from the formatter gives the same message as an invalid clock reading.
    return CString(text.empty() ? std::wstring(L"Invalid DateTime") : text);
}

void CZoneDateTime::UpdateZone(bool force)
{
    CZoneText::UpdateZone(force);
    if (!m_systemvariables)
        return;
    const bool frozen = m_systemvariables->GetFreeze();
    // A tick is for the window: none runs before there is one.
    if (!m_timer && !frozen && GetSafeHwnd())
        StartTimer();
    else if (m_timer && frozen)
        KillTimer();
}

void CZoneDateTime::StartTimer()
{
    // A date ticks every 3000000 ms, which is 50 minutes, and a time every second.
    const unsigned period = GetIntVariable("zd is date", 0, 0, nullptr, nullptr) != 0 ? kDatePeriodMs : kTimePeriodMs;
    // The tick names the window by handle: a tick that comes after the
    // window is gone posts to no one.
    const HWND window = GetSafeHwnd();
    m_timer = Timers().setEvent(
        period, 100, [window](unsigned) { platform::postMessage(window, kTickMessage, 0, 0); }, true);
}

// The id is zeroed as it is taken, so a second call, as from the destructor after OnDestroy, does
// nothing.
void CZoneDateTime::KillTimer()
{
    // Waits for a tick that is running.
    if (const unsigned timer = std::exchange(m_timer, 0))
        Timers().killEvent(timer);
}

LRESULT CZoneDateTime::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTickMessage) {
        if (GetSafeHwnd())
            Update(false);
        return 0;
    }
    return CZoneText::WindowProc(message, wParam, lParam);
}

void CZoneDateTime::OnDestroy()
{
    KillTimer();
    CZoneText::OnDestroy();
}
