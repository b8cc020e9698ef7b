/*
 * Watches the power supply from a worker thread and turns its readings into icons, a warning text,
 * sounds and a shutdown countdown. MonitorStatus polls the monitor and passes each reading through
 * setState to ApplyState, which stores it and starts or stops a one-second timer. Tick, driven by
 * that timer, blinks or counts down and requests a redraw, and drawIcon builds the picture from
 * the stored state. Thread and timer both reach the item through live(), and the destructor must
 * end the thread before it stops the timer.
 */
#include "widgets/CStatusBattery.h"

#include "commonui/CCommonuiApp.h"
#include "commonui/LocalizedText.h"
#include "commonui/StatusIcon.h"
#include "platform/IVolumeControl.h"
#include "platform/MultimediaTimers.h"
#include "platform/SystemSounds.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <memory>
#include <mutex>
#include <utility>

namespace {

const wchar_t* const kBatteryItemSection = L"Settings\\Status";
constexpr unsigned kBatteryItemDefaultPollMs = 5000;
constexpr unsigned kBatteryItemTickMs = 1000;
constexpr int kBatteryItemMaxMisses = 5;
constexpr unsigned kBatteryItemAppCommand = 0x8002; // WM_APP+2
const Gdiplus::Color kBatteryItemWarningColour(255, 255, 20, 20);

// Process-wide choices for items still to be built. The constructor copies them under the lock, so
// a later setter call does not affect an existing item. An empty factory or a null timer service
// selects the default there.
struct BatteryItemSettings {
    std::mutex lock;
    std::function<IPowerMonitor*()> factory;
    unsigned pollMs = kBatteryItemDefaultPollMs;
    platform::ITimerService* timers = nullptr;
};

// A function-local static is built on first use, so the setters may run before other static
// objects exist.
BatteryItemSettings& batteryItemSettings()
{
    static BatteryItemSettings settings;
    return settings;
}

kvzLogger::kvzLogHelper batteryItemLog(const char* function, int line, kvzLogger::LogType type = kvzLogger::LOG_INFO)
{
    return kvzLogger::kvzLogHelper("src/widgets/CStatusBattery", function, line, type, 0);
}

void batteryItemTerminateLog(int line, int step)
{
    batteryItemLog("CStatusBattery::~CStatusBattery", line)(L"Shutting down the Status Services (Terminate %d)...",
                                                            step);
}

// Warning levels without a case of their own, NoWarning among them, count as a normal battery.
CStatusBattery::BatteryState batteryItemStateOf(IPowerMonitor::WarningLevel warning)
{
    switch (warning) {
    case IPowerMonitor::WarningLow:
        return CStatusBattery::BatteryLow;
    case IPowerMonitor::WarningVeryLow:
        return CStatusBattery::BatteryVeryLow;
    case IPowerMonitor::WarningCritical:
        return CStatusBattery::BatteryCritical;
    default:
        return CStatusBattery::BatteryNormal;
    }
}

// These three states run the warning timer while on battery. BatteryFault is not among them, so a
// lost connection brings no sound or countdown.
bool batteryItemWarns(CStatusBattery::BatteryState state)
{
    return state == CStatusBattery::BatteryLow || state == CStatusBattery::BatteryVeryLow ||
           state == CStatusBattery::BatteryCritical;
}

} // namespace

void CStatusBattery::setMonitorFactory(std::function<IPowerMonitor*()> factory)
{
    std::lock_guard<std::mutex> guard(batteryItemSettings().lock);
    batteryItemSettings().factory = std::move(factory);
}

void CStatusBattery::setPollInterval(unsigned milliseconds)
{
    std::lock_guard<std::mutex> guard(batteryItemSettings().lock);
    batteryItemSettings().pollMs = milliseconds;
}

void CStatusBattery::setTimerService(platform::ITimerService* service)
{
    std::lock_guard<std::mutex> guard(batteryItemSettings().lock);
    batteryItemSettings().timers = service;
}

std::unique_ptr<IStatusItem> CStatusBattery::createInstance()
{
    return std::unique_ptr<IStatusItem>(new CStatusBattery());
}

CStatusBattery::CStatusBattery()
    : masterVolume(IVolumeControl::create(IVolumeControl::Master))
    , waveVolume(IVolumeControl::create(IVolumeControl::Wave))
{
    {
        std::lock_guard<std::mutex> guard(batteryItemSettings().lock);
        m_monitorFactory = batteryItemSettings().factory;
        m_pollMs = batteryItemSettings().pollMs;
        m_timers = batteryItemSettings().timers;
    }
    if (!m_monitorFactory)
        m_monitorFactory = [] { return IPowerMonitor::Create(); };
    if (!m_timers)
        m_timers = &platform::MultimediaTimers::instance();
    // Created and started last, because MonitorStatus uses the factory and poll interval set above
    // as soon as it runs.
    monitorThread = std::make_unique<platform::WorkerThread>(
        [this] {
            MonitorStatus();
            return 0u;
        },
        platform::WorkerThread::kPriorityLowest);
    monitorThread->resume();
}

CStatusBattery::~CStatusBattery()
{
    batteryItemTerminateLog(__LINE__, 2);
    // Wakes the thread from its poll wait, so that the join below need not sit out the rest of the
    // interval.
    stopEvent.set();
    batteryItemTerminateLog(__LINE__, 3);
    if (monitorThread) {
        batteryItemTerminateLog(__LINE__, 4);
        // The thread has to be gone before stopTimer runs: ApplyState, called on it, could
        // otherwise set a new timer after the old one was killed.
        monitorThread->join(-1);
        batteryItemTerminateLog(__LINE__, 5);
        monitorThread.reset();
    }
    batteryItemTerminateLog(__LINE__, 6);
    batteryItemTerminateLog(__LINE__, 7);
    // Waits for a tick that is running, so none touches the item after this.
    stopTimer();
    batteryItemTerminateLog(__LINE__, 8);
    retire();
}

void CStatusBattery::stopTimer()
{
    // Swapping in 0 hands the id to one caller only, so two calls at once cannot kill the same
    // timer twice.
    const unsigned id = timerId.exchange(0);
    if (id != 0)
        m_timers->killEvent(id);
}

// Creates a monitor that the caller owns, or returns null. Success also sets hasBattery and saves
// it, while failure leaves both as they were. A machine that once had a battery is therefore still
// treated as having one in later runs.
IPowerMonitor* CStatusBattery::FindMonitor(bool& hasBattery) const
{
    IPowerMonitor* monitor = m_monitorFactory();
    if (monitor) {
        hasBattery = true;
        sysutil::WriteProfileInt(kBatteryItemSection, L"HasBattery", 1);
    }
    return monitor;
}

void CStatusBattery::MonitorStatus()
{
    const char* const function = "CStatusBattery::MonitorStatus";
    bool hasBattery = sysutil::GetProfileIntW(kBatteryItemSection, L"HasBattery", 0) != 0;
    std::unique_ptr<IPowerMonitor> monitor(FindMonitor(hasBattery));
    int misses = 0;
    // Misses count only while no battery has ever been seen. With the defaults, five waits of 5000
    // ms end the thread after about 25 seconds on a machine without one. Where a battery is known,
    // the search goes on until the item is destroyed.
    while (misses < kBatteryItemMaxMisses) {
        // The wait doubles as the stop check. As it comes first, the first state is reported one
        // interval after the start.
        if (stopEvent.wait(static_cast<int>(m_pollMs))) {
            batteryItemLog(function, __LINE__)(L"MonitorStatus [1]...");
            batteryItemLog(function, __LINE__)(L"MonitorStatus [2]...");
            break;
        }
        if (!monitor) {
            if (!hasBattery)
                ++misses;
            monitor.reset(FindMonitor(hasBattery));
        }
        if (!hasBattery) {
            setState(LineOnline, 0, BatteryNone);
            continue;
        }
        IPowerMonitor::EPowerSource source = IPowerMonitor::SourceUnknown;
        int charge = 0;
        const wchar_t* text = L"";
        IPowerMonitor::WarningLevel warning = IPowerMonitor::NoWarning;
        if (monitor) {
            batteryModule = monitor->IsBatteryModule();
            if (monitor->GetCurrentStatus(source, charge, text, warning)) {
                if (source == IPowerMonitor::OnMains || source == IPowerMonitor::OnBattery)
                    batteryItemLog(function, __LINE__)(L"%s - battery level %d", text ? text : L"", charge);
                if (source == IPowerMonitor::OnMains)
                    setState(LineOnline, charge, BatteryNormal);
                else if (source == IPowerMonitor::OnBattery)
                    setState(LineOffline, charge, batteryItemStateOf(warning));
                else
                    setState(LineOnline, charge, BatteryNone);
                continue;
            }
        }
        // Reached when the status query fails or when a known battery has no monitor at present.
        // Dropping the monitor makes the next pass, one interval later, create a new one; the item
        // shows the fault until a query succeeds.
        batteryItemLog(function, __LINE__, kvzLogger::LOG_ERROR)(
            L"Could not get UPS status on previously valid connection - attempting to reconnect");
        monitor.reset();
        setState(LineUnknown, -1, BatteryFault);
    }
    monitor.reset();
    batteryItemLog(function, __LINE__)(L"MonitorStatus [5]...");
}

void CStatusBattery::setState(LineStatus line, int level, BatteryState state)
{
    // A reading that arrives when live() yields no item is dropped.
    const Live item = live();
    if (item)
        item->ApplyState(line, level, state);
}

void CStatusBattery::ApplyState(LineStatus line, int charge, BatteryState state)
{
    // The same reading usually returns poll after poll; leaving here avoids a needless redraw and
    // leaves the countdown alone.
    if (lineStatus == line && level == charge && batteryState == state)
        return;
    lineStatus = line;
    level = charge;
    batteryState = state;
    if (line == LineOffline && batteryItemWarns(state)) {
        // The milder warnings refill the countdown, so a later critical state starts from the full
        // time. Critical itself does not: a charge falling from 6 to 5 must not restart it.
        if (state != BatteryCritical)
            countdown = kCountdownSeconds;
        // One timer serves the whole warning, so moving from low to critical keeps the running
        // one. The callback looks the item up instead of capturing this, and a tick that finds
        // none does nothing.
        if (timerId == 0)
            timerId = m_timers->setEvent(kBatteryItemTickMs, kBatteryItemTickMs, [](unsigned) {
                const Live live = CStatusBattery::live();
                if (live)
                    live->Tick();
            }, true);
    } else if (timerId != 0) {
        // Leaving the warning, by returning to mains for instance, restores the full countdown and
        // visible text, so the next warning does not begin halfway through or blanked out.
        countdown = kCountdownSeconds;
        blinkOn = true;
        stopTimer();
    }
    issueUpdate();
}

// Runs once a second during a warning. Critical shows steady text and counts down; the milder
// levels show and hide the text in turn, a second each.
void CStatusBattery::Tick()
{
    const bool critical = batteryState == BatteryCritical;
    if (critical) {
        blinkOn = true;
        // Once at zero the countdown is held there, and the command is posted again on each
        // further tick while the state stays critical. Posting does not make the timer wait for
        // the main window.
        if (--countdown <= 0) {
            countdown = 0;
            if (CWnd* main = AfxGetMainWnd())
                main->PostMessage(kBatteryItemAppCommand, kCriticalCommand, kCriticalParameter);
        }
    } else {
        blinkOn = !blinkOn;
    }
    issueUpdate();
    ForceVolumeHigh();
    platform::PlaySound(critical ? L"Windows XP Shutdown.wav" : L"Windows XP Information Bar.wav",
                        platform::SND_ALIAS | platform::SND_ASYNC);
}

void CStatusBattery::ForceVolumeHigh()
{
    const std::pair<IVolumeControl*, const wchar_t*> controls[] = {{masterVolume.get(), L"MasterVolume"},
                                                                    {waveVolume.get(), L"WavVolume"}};
    for (const auto& [control, name] : controls) {
        if (!control || !control->isValid())
            continue;
        const unsigned current = control->getVolume();
        // Skipping a control already at full volume protects the saved value. At 40 of 100 the
        // first tick saves 40 and sets 100; the next finds 100 and so does not overwrite the 40. A
        // volume lowered during the warning is saved and raised again.
        if (current == control->getMax())
            continue;
        CCommonuiApp::instance().WriteProfileInt(L"System\\HW Options", name, static_cast<int>(current));
        control->setVolume(control->getMax());
    }
}

void CStatusBattery::updateVisibleState()
{
    // Both icons are off unless the profile turns them on.
    showPower = CCommonuiApp::instance().GetProfileInt(kBatteryItemSection, L"Power", 0) != 0;
    showBatteryLevel = CCommonuiApp::instance().GetProfileInt(kBatteryItemSection, L"BatteryLevel", 0) != 0;
}

bool CStatusBattery::isBatteryModule()
{
    const Live item = live();
    return item && item->batteryModule;
}

bool CStatusBattery::isOnBattery()
{
    const Live item = live();
    return item && item->lineStatus == LineOffline;
}

bool CStatusBattery::isUpsAvailable()
{
    const Live item = live();
    // A battery in fault still counts as available; only BatteryNone, or having no live item,
    // gives false.
    return item && item->batteryState != BatteryNone;
}

std::wstring CStatusBattery::getPathBattery() const
{
    // Read once, because the monitor thread may change the state between the checks below.
    const BatteryState state = batteryState;
    // Tested before showBatteryLevel, so a fault is shown even when the level icon is turned off.
    if (state == BatteryFault)
        return StatusIcon::path(L"status/batteryfault.png");
    if (!showBatteryLevel || state == BatteryNone)
        return {};
    const int charge = level;
    // Each limit belongs to the band above it: 19 gives the first picture, 20 the second, and 80
    // or more the fifth.
    const wchar_t* name = charge < 20   ? L"status/battery1.png"
                          : charge < 40 ? L"status/battery2.png"
                          : charge < 60 ? L"status/battery3.png"
                          : charge < 80 ? L"status/battery4.png"
                                        : L"status/battery5.png";
    return StatusIcon::path(name);
}

std::wstring CStatusBattery::getPathPower() const
{
    const LineStatus line = lineStatus;
    if (!showPower || line == LineUnknown)
        return {};
    return StatusIcon::path(line == LineOnline ? L"status/ac.png" : L"status/noac.png");
}

std::wstring CStatusBattery::warningText() const
{
    // Off mains only, which matches the condition under which ApplyState runs the timer. An empty
    // result tells drawIcon that there is no warning.
    if (lineStatus != LineOffline)
        return {};
    switch (batteryState.load()) {
    case BatteryCritical:
        return static_cast<const wchar_t*>(GetStr("zones.status.upswarning1", countdown.load()));
    case BatteryVeryLow:
        return static_cast<const wchar_t*>(GetStr("zones.status.upswarning2"));
    case BatteryLow:
        return static_cast<const wchar_t*>(GetStr("zones.status.upswarning3"));
    default:
        return {};
    }
}

int CStatusBattery::drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const
{
    int used = StatusIcon::draw(getPathBattery(), rect, graphics);
    const std::wstring text = warningText();
    if (!text.empty()) {
        if (blinkOn) {
            const Gdiplus::Font font(L"Arial", 11, Gdiplus::FontStyleBold);
            Gdiplus::StringFormat format;
            format.SetAlignment(Gdiplus::StringAlignmentCenter);
            format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
            const Gdiplus::SolidBrush brush(kBatteryItemWarningColour);
            // The text gets the width the battery icon leaves: with rect.right at 200 and 30 used,
            // the box is 170 wide.
            const Gdiplus::RectF box(0, static_cast<float>(rect.top), static_cast<float>(rect.right - used),
                                     static_cast<float>(rect.bottom - rect.top));
            graphics.DrawString(text.c_str(), -1, &font, box, &format, &brush);
        }
        // Claims the full width in the hidden half of a blink as well. Otherwise the power icon
        // would appear in the gap each time the text goes out.
        used = rect.right;
    }
    if (used < rect.right)
        used += StatusIcon::draw(getPathPower(), rect, graphics, true, used);
    return used;
}
