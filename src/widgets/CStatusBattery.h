#pragma once

#include "commonui/LiveStatusItem.h"
#include "platform/Event.h"
#include "platform/WorkerThread.h"
#include "widgets/IPowerMonitor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class IVolumeControl;
namespace platform {
class ITimerService;
}

// The battery and power item of the status bar. A monitor thread finds the
// battery module or the UPS and polls it; on battery with little charge the
// item blinks a warning, plays a warning sound every second at full volume
// and, when critical, counts down and then asks the main window to act.
class CStatusBattery : public LiveStatusItem<CStatusBattery> {
public:
    enum LineStatus : int { LineOffline = 0, LineOnline = 1, LineUnknown = 2 };
    enum BatteryState : int {
        BatteryNone = 0,
        BatteryNormal = 1,
        BatteryLow = 2,
        BatteryVeryLow = 3,
        BatteryCritical = 4,
        BatteryFault = 5,
    };
    static constexpr int kCountdownSeconds = 120;
    // WM_APP+2 with these parameters: the critical countdown ran out.
    static constexpr unsigned kCriticalCommand = 7;
    static constexpr long kCriticalParameter = 22;

    static std::unique_ptr<IStatusItem> createInstance();
    ~CStatusBattery() override;

    static void setState(LineStatus line, int level, BatteryState state);
    static bool isBatteryModule();
    static bool isOnBattery();
    static bool isUpsAvailable();

    // Stand-ins for tests, taken by items made afterwards: the monitor
    // factory (empty: IPowerMonitor::Create), the poll period (5000 ms) and
    // the service of the one-second warning tick (null: the process's
    // multimedia timers).
    static void setMonitorFactory(std::function<IPowerMonitor*()> factory);
    static void setPollInterval(unsigned milliseconds);
    static void setTimerService(platform::ITimerService* service);

protected:
    void updateVisibleState() override;
    bool isVisible() const override { return true; }
    int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const override;

private:
    CStatusBattery();

    void MonitorStatus();
    IPowerMonitor* FindMonitor(bool& hasBattery) const;
    void ApplyState(LineStatus line, int level, BatteryState state);
    void Tick();
    void ForceVolumeHigh();
    std::wstring getPathBattery() const;
    std::wstring getPathPower() const;
    std::wstring warningText() const;
    void stopTimer();

    std::atomic<LineStatus> lineStatus{LineUnknown};
    std::atomic<int> level{100};
    std::atomic<BatteryState> batteryState{BatteryNone};
    std::atomic<bool> batteryModule{false};
    platform::Event stopEvent{true, false};
    std::unique_ptr<platform::WorkerThread> monitorThread;
    std::atomic<bool> showPower{false};
    std::atomic<bool> showBatteryLevel{false};
    std::unique_ptr<IVolumeControl> masterVolume;
    std::unique_ptr<IVolumeControl> waveVolume;
    std::atomic<unsigned> timerId{0};
    std::atomic<int> countdown{kCountdownSeconds};
    std::atomic<bool> blinkOn{true};

    std::function<IPowerMonitor*()> m_monitorFactory;
    unsigned m_pollMs;
    platform::ITimerService* m_timers;
};
