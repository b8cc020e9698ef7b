/*
 * Runs a timed recording of the main window's imaging area. Start reads the intervals, opens the
 * AVI writer and sets a timer for the end and, if so configured, one that calls Capture. Capture
 * compares the elapsed seconds with the intervals and grabs frames inside them, and Stop ends the
 * timers and then the file. The code here touches m_images under m_csImages, since ticks may come
 * while another thread starts or stops. The end timer just posts a message, and the main window is
 * left to call Stop.
 */
#include "commonui/CaptureProtocols.h"

#include "commonui/CStageName.h"
#include "commonui/CStatusRecording.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/Message.h"
#include "platform/MultimediaTimers.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CWnd.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace {

const wchar_t* const kProtocolSection = L"Settings\\Capture";
constexpr int kIntervals = 4;
constexpr unsigned kFallbackTickMs = 5000;

// Seconds after the protocol's start; both ends belong to the interval.
struct Interval {
    bool enabled;
    std::int64_t start;
    std::int64_t end;
};

Interval interval(int d)
{
    const auto value = [d](const wchar_t* name) {
        // The index is appended to the key, as in ProtocolIntervalStart2. A missing key reads as
        // 0, so an interval that is not configured is disabled.
        return sysutil::GetProfileIntW(kProtocolSection, (name + std::to_wstring(d)).c_str(), 0);
    };
    return {value(L"ProtocolIntervalEnable") != 0, value(L"ProtocolIntervalStart"), value(L"ProtocolIntervalEnd")};
}

int setting(const wchar_t* name, int fallback)
{
    return sysutil::GetProfileIntW(kProtocolSection, name, fallback);
}

std::mutex& hooksMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<std::time_t()>& clockHook()
{
    static std::function<std::time_t()> clock;
    return clock;
}

platform::ITimerService*& timerHook()
{
    static platform::ITimerService* service = nullptr;
    return service;
}

} // namespace

std::atomic<bool> CaptureProtocols::m_bOn{false};
CriticalSection CaptureProtocols::m_csImages;
std::unique_ptr<CCineStoreAVI> CaptureProtocols::m_images;
CRect CaptureProtocols::m_rImg;
std::atomic<std::time_t> CaptureProtocols::m_tStart{0};
int CaptureProtocols::m_iStage = 0;
unsigned CaptureProtocols::m_nEcgCaptureCycles = 1;
unsigned CaptureProtocols::m_iCurEcgCycle = 0;
unsigned CaptureProtocols::m_timerStop = 0;
unsigned CaptureProtocols::m_timerCapture = 0;

void CaptureProtocols::SetClock(std::function<std::time_t()> clock)
{
    std::lock_guard lock(hooksMutex());
    clockHook() = std::move(clock);
}

void CaptureProtocols::SetTimerService(platform::ITimerService* service)
{
    std::lock_guard lock(hooksMutex());
    timerHook() = service;
}

std::time_t CaptureProtocols::now()
{
    std::lock_guard lock(hooksMutex());
    // The injected clock runs with the hooks' lock held, so it must not call back into SetClock,
    // SetTimerService or the timers.
    return clockHook() ? clockHook()() : std::time(nullptr);
}

platform::ITimerService& CaptureProtocols::timers()
{
    std::lock_guard lock(hooksMutex());
    // The reference is used after the lock is released, so an injected service must outlive the
    // timers set on it.
    return timerHook() ? *timerHook() : platform::MultimediaTimers::instance();
}

void CaptureProtocols::SetStartTime()
{
    m_tStart = now();
}

std::chrono::seconds CaptureProtocols::GetElapse()
{
    return std::chrono::seconds(now() - m_tStart.load());
}

CString CaptureProtocols::GetFilePath()
{
    CriticalSectionLock lock(m_csImages);
    return m_images ? m_images->GetFilePath() : CString();
}

void CaptureProtocols::postToMainWindow(unsigned code)
{
    if (CWnd* window = AfxGetMainWnd())
        window->PostMessage(WM_APP + 2, code, 0);
}

bool CaptureProtocols::Start(const CString& path)
{
    // The latest end among the enabled intervals is the protocol's length: ends of 30 and 90 give
    // 90. Without one Start returns before it has changed anything, and a running protocol goes
    // on.
    std::int64_t length = 0;
    for (int d = 0; d < kIntervals; ++d) {
        const Interval i = interval(d);
        if (i.enabled)
            length = std::max(length, i.end);
    }
    if (length <= 0)
        return false;
    // Timers of a protocol still running would go on posting into the new one.
    killTimers();

    const CSize imaging = utilsOrvena::GetImagingSize();
    m_rImg = CRect(0, 0, imaging.cx, imaging.cy);
    {
        CriticalSectionLock lock(m_csImages);
        m_images.reset();
        // With an empty path m_images stays null, and Capture then returns without recording.
        if (!path.IsEmpty()) {
            m_images = std::make_unique<CCineStoreAVI>();
            m_images->SetRate(1.0);
            // The writer stays for Stop to delete; Capture does nothing meanwhile.
            if (!m_images->InitStorage(path, nullptr, imaging.cx, imaging.cy, m_rImg, 32)) {
                SetOn(false);
                return false;
            }
            // Read once for the whole run, unlike the trigger method, which Capture reads again on
            // each call.
            m_nEcgCaptureCycles = static_cast<unsigned>(setting(L"ProtocolEcgCycles", 1));
            m_iCurEcgCycle = 0;
            CStatusRecording::setState(true);
        }
    }
    SetOn(true);
    SetStartTime();
    m_iStage = 0;
    CStageName::Init();

    startStopTimer(length);
    m_timerCapture = 0;
    // Widened to 64 bits before multiplying: 5000000 seconds are 5000000000 ms, too much for an
    // int, and the comparison with UINT32_MAX can then turn them down. A period below one second
    // sets no timer either.
    const std::int64_t period = std::int64_t{setting(L"ProtocolTimerSeconds", 0)} * 1000;
    if (setting(L"ProtocolTriggerMethod", 0) == 1 && period >= 1000 && period <= UINT32_MAX)
        m_timerCapture = timers().setEvent(static_cast<unsigned>(period), 10, [](unsigned) { Capture(); }, true);
    return true;
}

void CaptureProtocols::startStopTimer(std::int64_t length)
{
    // A length of 90 gives one shot after 90000 ms. From about 49.7 days on the milliseconds no
    // longer fit 32 bits; then, or if the one-shot timer cannot be set, a periodic check compares
    // the elapsed time instead. It can notice the end up to a tick late and goes on posting until
    // it is killed.
    const std::int64_t delay = length * 1000;
    if (delay <= UINT32_MAX)
        m_timerStop = timers().setEvent(static_cast<unsigned>(delay), 1000, [](unsigned) { postToMainWindow(kEndReached); },
                                        false);
    else
        m_timerStop = 0;
    if (m_timerStop != 0)
        return;
    m_timerStop = timers().setEvent(kFallbackTickMs, 1000, [length](unsigned) {
        if (GetElapseInSeconds() >= length)
            postToMainWindow(kEndReached);
    }, true);
}

void CaptureProtocols::killTimers()
{
    // An id of 0 stands for no timer, and clearing it here makes a second call do nothing.
    for (unsigned* id : {&m_timerCapture, &m_timerStop}) {
        if (*id != 0)
            timers().killEvent(*id);
        *id = 0;
    }
}

// False is returned just for an R wave that the cycle count passes over; an idle protocol answers
// true.
bool CaptureProtocols::Capture()
{
    CriticalSectionLock lock(m_csImages);
    if (!m_bOn || !m_images)
        return true;
    if (setting(L"ProtocolTriggerMethod", 0) == 0) {
        // With 3 cycles the counter makes 1 and 2 and returns, then 3 goes on to capture and
        // starts again from 0. With 1 each call goes on.
        if (++m_iCurEcgCycle < m_nEcgCaptureCycles)
            return false;
        m_iCurEcgCycle = 0;
    }
    const std::int64_t elapsed = GetElapseInSeconds();
    bool inside = false;
    for (int d = 0; d < kIntervals; ++d) {
        const Interval i = interval(d);
        if (!i.enabled || elapsed < i.start || elapsed > i.end)
            continue;
        inside = true;
        // m_iStage remembers the interval last entered, so the stage name advances on entering a
        // later interval and not with each frame.
        if (d > m_iStage) {
            CStageName::Next();
            m_iStage = d;
        }
        grabFrame();
    }
    // The indicator blinks inside an interval and stays steady between them; it is touched just on
    // a change.
    if (CStatusRecording::isBlinking() != inside)
        CStatusRecording::setBlink(inside);
    return true;
}

// Runs under the lock taken by Capture, which has also checked that m_images is set.
void CaptureProtocols::grabFrame()
{
    CWnd* window = AfxGetMainWnd();
    if (!window || !window->GetSafeHwnd())
        return;
    // Declared outside the scope below, so both device contexts are gone before the bitmap goes to
    // the writer.
    CBitmap bitmap;
    {
        CClientDC screen(window);
        const CPoint origin = utilsOrvena::CalculateSystemOrigin(CSize(-1, -1));
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, m_rImg.Width(), m_rImg.Height());
        CBitmap* previous = memory.SelectObject(&bitmap);
        memory.SetStretchBltMode(HALFTONE);
        memory.BitBlt(0, 0, m_rImg.Width(), m_rImg.Height(), &screen, origin.x, origin.y, SRCCOPY);
        // The bitmap must be selected out of the memory context before that context ends and
        // others use it.
        memory.SelectObject(previous);
    }
    m_images->AddFrame(bitmap, false, false);
}

void CaptureProtocols::Stop()
{
    // Timers end before the file. A Capture under way holds the lock and finishes its frame first;
    // one that comes later finds m_images null and does nothing.
    killTimers();
    {
        CriticalSectionLock lock(m_csImages);
        if (m_images) {
            m_images->EndStorage();
            m_images.reset();
        }
    }
    m_bOn = false;
    CStatusRecording::setState(false);
    postToMainWindow(kStopped);
}
