/*
 * Finds the battery module's USB serial port and turns its status replies into power source,
 * charge level, text and warning. DetectBattery opens the connection that GetCurrentStatus then
 * reads on each poll. Readings go into the ring called history, where historyIndex is the slot
 * being filled; ReportFault relies on that to reach the earlier readings. The callback and the
 * logging switch are shared by all monitors and are atomic, so they can be set from another
 * thread.
 */
#include "widgets/BatteryMonitor.h"

#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "platform/UsbDeviceTree.h"
#include "sysutil/SerialPortNames.h"
#include "sysutil/kvzLogger.h"

#include <atomic>

namespace {

constexpr unsigned short kBatteryAdapterVendor = 0x10C4;
constexpr unsigned short kBatteryAdapterProduct = 0xEA60;
const char* const kBatteryAdapterSerial = "0001";
constexpr int kBatteryBaudRate = 38400;
constexpr unsigned kBatteryFaultBalloonMs = 5000;
const char* const kBatteryMonitorFile = "src/widgets/BatteryMonitor";

std::atomic<void (*)(const BatteryStatus&)> g_callback{nullptr};
std::atomic<bool> g_extensiveLogging{false};

kvzLogger::kvzLogHelper batteryMonitorLog(int line)
{
    return kvzLogger::kvzLogHelper(kBatteryMonitorFile, "BatteryMonitor::GetCurrentStatus", line, kvzLogger::LOG_INFO,
                                   0);
}

// The limits are exclusive: 20.1 V is critical, 20.2 V is very low, 20.6 V is low and 21.0 V gives
// no warning.
IPowerMonitor::WarningLevel batteryWarningOf(double volts)
{
    if (volts < 20.2)
        return IPowerMonitor::WarningCritical;
    if (volts < 20.6)
        return IPowerMonitor::WarningVeryLow;
    if (volts < 21.0)
        return IPowerMonitor::WarningLow;
    return IPowerMonitor::NoWarning;
}

} // namespace

void BatteryMonitor::SetCallback(void (*callback)(const BatteryStatus&))
{
    g_callback = callback;
}

void BatteryMonitor::SetExtensiveLogging(bool on)
{
    g_extensiveLogging = on;
}

bool BatteryMonitor::GetExtensiveLogging()
{
    return g_extensiveLogging;
}

int BatteryMonitor::GetPortNumber(unsigned short vendorId, unsigned short productId, const std::string& serial)
{
    const int index = platform::UsbDeviceTree::findSerialPort(vendorId, productId, serial);
    // The USB index is shifted by kUsbSerialBase into the port numbering that Open takes; -1 means
    // that no such adapter was found.
    return index < 0 ? -1 : SerialPortNames::kUsbSerialBase + index;
}

bool BatteryMonitor::DetectBattery()
{
    const int port = GetPortNumber(kBatteryAdapterVendor, kBatteryAdapterProduct, kBatteryAdapterSerial);
    if (port < 0 || !connection.Open(port, kBatteryBaudRate))
        return false;
    if (connection.PingBattery())
        return true;
    // The port stays open only for a device that answered the ping, so a failed detection does not
    // hold it.
    connection.Close(false);
    return false;
}

void BatteryMonitor::ReportFault(const BatteryStatus& current) const
{
    std::wstring text;
    static const char* const kLines[] = {"balloon.battery.fault.msg1", "balloon.battery.fault.msg2",
                                         "balloon.battery.fault.msg3", "balloon.battery.fault.msg4",
                                         "balloon.battery.fault.msg5", "balloon.battery.fault.msg6"};
    for (const char* key : kLines) {
        if (!text.empty())
            text += L'\n';
        text += static_cast<const wchar_t*>(GetStr(key));
    }
    const CString title = GetStr("balloon.battery.fault.header");
    // The texts come from the installation's string tables: shown as they
    // stand, never read as a format.
    BalloonMessageService(kBatteryMonitorFile, "BatteryMonitor::GetCurrentStatus", __LINE__, true,
                          BalloonMessageService::eError)(kBatteryFaultBalloonMs, static_cast<const wchar_t*>(title), L"%s",
                                                         text.c_str());

    // The balloon appears for every faulty reading, but the history is logged only when the fault
    // is new against the previous one. Adding kHistorySize - 1 steps back one slot without going
    // negative: in a ring of 10, index 0 leads to slot 9.
    if (!current.NewFaultState(history[(historyIndex + kHistorySize - 1) % kHistorySize]))
        return;
    batteryMonitorLog(__LINE__)(L"Battery fault detected! Previous %d battery states:", kHistorySize);
    // Runs from the oldest reading to the latest; k = 0 is left out because that slot holds the
    // current one, logged last.
    for (int k = kHistorySize - 1; k >= 1; --k) {
        batteryMonitorLog(__LINE__)(L"Battery state %d %s ago", k, k == 1 ? L"query" : L"queries");
        history[(historyIndex + kHistorySize - k) % kHistorySize].Log();
    }
    batteryMonitorLog(__LINE__)(L"Current battery state:");
    current.Log();
}

bool BatteryMonitor::GetCurrentStatus(EPowerSource& source, int& level, const wchar_t*& text, WarningLevel& warning)
{
    if (!IsValid())
        return false;
    BatteryStatus& current = history[historyIndex];
    // On failure historyIndex stays put, so the next poll uses the same slot and the ring holds no
    // gap.
    if (!connection.GetBatteryStatus(current))
        return false;
    // Loaded once, so that the pointer tested is the one called even if SetCallback changes it in
    // between.
    if (const auto callback = g_callback.load())
        callback(current);
    if (g_extensiveLogging) {
        batteryMonitorLog(__LINE__)(L"Current battery state:");
        current.Log();
    }
    if (current.FaultState())
        ReportFault(current);
    text = current.GetState();
    level = current.GetPercent();
    source = current.OnAC() ? OnMains : OnBattery;
    // The warning follows the voltage alone, so it can be raised on mains too.
    warning = batteryWarningOf(current.GetVoltage());
    // Moves on only now, because ReportFault needs historyIndex to point at the current reading.
    historyIndex = (historyIndex + 1) % kHistorySize;
    return true;
}
