#pragma once

#include "commonui/CCineStoreAVI.h"
#include "foundation/CriticalSection.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/CString.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

namespace platform {
class ITimerService;
}

// A capture protocol: records the imaging area into an AVI file during up
// to four intervals after its start ("ProtocolInterval...%d" in
// "Settings\Capture"), on every N-th ECG R wave or on a timer. When the last
// interval has passed it asks the host to stop it (WM_APP+2, 77), and
// reports the stop (WM_APP+2, 1032).
class CaptureProtocols {
public:
    static constexpr unsigned kEndReached = 77;
    static constexpr unsigned kStopped = 1032;

    // An empty path runs the protocol without recording.
    static bool Start(const CString& path);
    static void Stop();
    // One capture opportunity: an R wave or a timer tick.
    static bool Capture();

    static bool IsOn() { return m_bOn; }
    static bool SetOn(bool on) { return m_bOn.exchange(on); }
    static std::time_t GetStartTime() { return m_tStart; }
    static void SetStartTime(std::time_t start) { m_tStart = start; }
    static void SetStartTime();
    static std::chrono::seconds GetElapse();
    static std::int64_t GetElapseInSeconds() { return GetElapse().count(); }
    static CString GetFilePath();
    static CSize GetResolution() { return m_rImg.Size(); }

    // Where the time and the timers come from; null restores the system's.
    static void SetClock(std::function<std::time_t()> clock);
    static void SetTimerService(platform::ITimerService* service);

    static std::atomic<bool> m_bOn;
    static CriticalSection m_csImages;
    static std::unique_ptr<CCineStoreAVI> m_images;
    static CRect m_rImg;
    static std::atomic<std::time_t> m_tStart;
    static int m_iStage;
    static unsigned m_nEcgCaptureCycles;
    static unsigned m_iCurEcgCycle;
    static unsigned m_timerStop;
    static unsigned m_timerCapture;

private:
    CaptureProtocols() = default;
    ~CaptureProtocols() = default;

    static std::time_t now();
    static platform::ITimerService& timers();
    static void killTimers();
    static void startStopTimer(std::int64_t length);
    static void grabFrame();
    static void postToMainWindow(unsigned code);
};
