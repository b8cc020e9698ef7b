#include "widgets/CUPSMonitor.h"

#include "platform/WinIniProfile.h"
#include "sysutil/FTDIPort.h"
#include "sysutil/SerialPortNames.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

const wchar_t* const kUpsStatusSection = L"Settings\\Status";
constexpr int kUpsNoPort = 255;
constexpr int kUpsLastScannedPort = 20;
constexpr int kUpsBaudRate = 2400;
constexpr int kUpsReadings = 3;
const wchar_t* const kUpsDepleting = L"UPS depleting";
const wchar_t* const kUpsCharging = L"UPS charging";
const wchar_t* const kUpsUnknown = L"UPS unknown";

// The static shutdowns reach the live monitor from the host's thread while
// the monitor thread may be deleting it: the pointer and its use share one
// lock.
std::mutex& upsInstanceLock()
{
    static std::mutex lock;
    return lock;
}

CUPSMonitor*& upsInstance()
{
    static CUPSMonitor* instance = nullptr;
    return instance;
}

// The on-board lines, then the USB serial adapters, where a UPS usually
// hangs on this system.
std::vector<int> upsScannedPorts()
{
    std::vector<int> ports;
    for (int i = 0; i <= kUpsLastScannedPort; ++i)
        ports.push_back(i);
    for (int i = 0; i <= kUpsLastScannedPort; ++i)
        ports.push_back(SerialPortNames::kUsbSerialBase + i);
    return ports;
}

kvzLogger::kvzLogHelper upsLog(const char* function, int line, kvzLogger::LogType type)
{
    return kvzLogger::kvzLogHelper("src/widgets/CUPSMonitor", function, line, type, 0);
}

} // namespace

CUPSMonitor::CUPSMonitor()
    : thresholdOne(sysutil::GetProfileIntW(kUpsStatusSection, L"UPSThresholdOne", 35))
    , thresholdTwo(sysutil::GetProfileIntW(kUpsStatusSection, L"UPSThresholdTwo", 20))
    , thresholdThree(sysutil::GetProfileIntW(kUpsStatusSection, L"UPSThresholdThree", 10))
{
    std::lock_guard<std::mutex> guard(upsInstanceLock());
    upsInstance() = this;
}

CUPSMonitor::~CUPSMonitor()
{
    {
        std::lock_guard<std::mutex> guard(upsInstanceLock());
        if (upsInstance() == this)
            upsInstance() = nullptr;
    }
    Terminate();
}

bool CUPSMonitor::Create()
{
    Terminate();
    const bool connected = ConnectUPS();
    upsLog("CUPSMonitor::Create", __LINE__, kvzLogger::LOG_INFO)(connected ? L"UPS connection succeeded."
                                                                           : L"UPS connection failed.");
    return connected;
}

bool CUPSMonitor::Terminate()
{
    upsLog("CUPSMonitor::Terminate", __LINE__, kvzLogger::LOG_INFO)(L"Shutting down the Status Services (UPS Monitor)...");
    return connection.IsOpen() ? connection.Close(false) : true;
}

bool CUPSMonitor::ConnectUPS()
{
    const int touchScreen = sysutil::GetProfileIntW(L"System\\HW Options", L"TouchScreenSerialPort", kUpsNoPort);
    const long ecg = FTDIPort::GetCOMPortNum(FTDIPort::PORT_ECG);
    const int stored = sysutil::GetProfileIntW(kUpsStatusSection, L"UPSPort", kUpsNoPort);
    const std::set<long> motors = FTDIPort::GetDIZEPortNumbers();

    if (stored != kUpsNoPort && !(touchScreen != kUpsNoPort && stored == touchScreen) && TestUPSPort(stored))
        return true;
    if (sysutil::GetProfileIntW(kUpsStatusSection, L"ScanUPSPorts", 1) == 0)
        return false;
    for (const int port : upsScannedPorts()) {
        if ((stored != kUpsNoPort && port == stored) || (touchScreen != kUpsNoPort && port == touchScreen) ||
            (ecg >= 0 && port == ecg) || motors.count(port) != 0)
            continue;
        if (TestUPSPort(port))
            return true;
    }
    return false;
}

bool CUPSMonitor::TestUPSPort(int port)
{
    const char* const function = "CUPSMonitor::TestUPSPort";
    upsLog(function, __LINE__, kvzLogger::LOG_TRACE)(L"Attemping to connect to port %d...", port);
    if (!connection.Open(port, kUpsBaudRate)) {
        upsLog(function, __LINE__, kvzLogger::LOG_INFO)(L"Could not open connection on port %d", port);
        return false;
    }
    upsLog(function, __LINE__, kvzLogger::LOG_INFO)(L"Opened connection on port %d", port);
    // The UPS's interface needs a moment after the line opens.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    upsLog(function, __LINE__, kvzLogger::LOG_TRACE)(L"Attempting handshake on port %d...", port);
    if (Detect()) {
        upsLog(function, __LINE__, kvzLogger::LOG_INFO)(L"Handshake successful on port %d", port);
        sysutil::WriteProfileInt(kUpsStatusSection, L"UPSPort", port);
        return true;
    }
    upsLog(function, __LINE__, kvzLogger::LOG_INFO)(L"Handshake unsuccessful on port %d", port);
    connection.Close(true);
    upsLog(function, __LINE__, kvzLogger::LOG_INFO)(L"Closed connection on port %d", port);
    return false;
}

bool CUPSMonitor::Detect()
{
    EPowerSource source;
    int level = 0;
    const wchar_t* text = nullptr;
    WarningLevel warning;
    return GetCurrentStatus(source, level, text, warning);
}

IPowerMonitor::EPowerSource CUPSMonitor::GetPowerSource()
{
    unsigned char reply[1] = {0};
    if (!connection.IsOpen() || !connection.SendCommand('P', reply, sizeof reply))
        return SourceUnknown;
    if (reply[0] == '1')
        return OnMains;
    if (reply[0] == '0')
        return OnBattery;
    return SourceUnknown;
}

int CUPSMonitor::GetBatteryLevel(EPowerSource source)
{
    if (source == SourceUnknown || !connection.IsOpen())
        return -1;
    int sum = 0;
    int count = 0;
    for (int i = 0; i < kUpsReadings; ++i) {
        unsigned char reply[3] = {0, 0, 0};
        if (!connection.SendCommand('B', reply, sizeof reply))
            continue;
        // A reply without digits is no reading: taken as 0 % it would start
        // the critical countdown on a full UPS.
        int value = 0;
        size_t digits = 0;
        for (; digits < sizeof reply && std::isdigit(reply[digits]); ++digits)
            value = value * 10 + (reply[digits] - '0');
        if (digits == 0 || value > 100)
            continue;
        sum += value;
        ++count;
    }
    return count == 0 ? -1 : sum / count;
}

bool CUPSMonitor::GetCurrentStatus(EPowerSource& source, int& level, const wchar_t*& text, WarningLevel& warning)
{
    source = GetPowerSource();
    text = source == OnBattery ? kUpsDepleting : source == OnMains ? kUpsCharging : kUpsUnknown;
    if (source == SourceUnknown)
        return false;
    level = GetBatteryLevel(source);
    if (level < thresholdThree)
        warning = WarningCritical;
    else if (level < thresholdTwo)
        warning = WarningVeryLow;
    else if (level < thresholdOne)
        warning = WarningLow;
    else
        warning = NoWarning;
    return level != -1;
}

bool CUPSMonitor::SendShutdown(unsigned char command)
{
    if (!connection.IsOpen())
        return false;
    unsigned char reply[2] = {0, 0};
    return connection.SendCommand(command, reply, sizeof reply) && reply[0] == 'O' && reply[1] == 'K';
}

bool CUPSMonitor::SendUPSShutdown()
{
    return SendShutdown('D');
}

bool CUPSMonitor::SendUPSInverterShutdown()
{
    return SendShutdown('X');
}

bool CUPSMonitor::ShutdownThrough(bool (CUPSMonitor::*send)())
{
    std::lock_guard<std::mutex> guard(upsInstanceLock());
    CUPSMonitor* const monitor = upsInstance();
    if (!monitor || !monitor->IsValid())
        return false;
    return (monitor->*send)();
}

bool CUPSMonitor::ShutdownUPS()
{
    if (platform::WinIniProfile::GetProfileInt(L"System", L"_IsUpdating", 0) != 0)
        return false;
    return ShutdownThrough(&CUPSMonitor::SendUPSShutdown);
}

bool CUPSMonitor::ShutdownUPSInverter()
{
    if (sysutil::GetProfileIntW(L"System", L"_IsUpdating", 0) != 0)
        return false;
    return ShutdownThrough(&CUPSMonitor::SendUPSInverterShutdown);
}
