#include "console/ConsoleUtility.h"

#include "console/CConsole.h"
#include "console/ConsoleDriver.h"
#include "console/ConsoleInterpreter.h"
#include "console/DevDriver.h"
#include "console/TovixSerialDriver.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <atomic>
#include <exception>
#include <memory>

namespace {

// Set and cleared on the GUI thread, read by the polling threads.
std::atomic<CConsoleDriver*> g_consoleDriver{nullptr};
std::atomic<CConsoleInterpreter*> g_consoleInterpreter{nullptr};

bool connectDriver(CConsoleDriver* driver)
{
    g_consoleDriver = driver;
    return driver->Connect() != 0;
}

CConsoleDriver* firstDriver()
{
    if (sysutil::GetProfileIntW(L"System\\HW Options", L"DevelopmentConsoleDriver", 0) != 0)
        return new CDevDriver;
    return new CTovixSerialDriver(false);
}

} // namespace

namespace ConsoleUtility {

CConsoleInterpreter* InitializeConsole()
{
    try {
        UninitializeConsole();
        if (!connectDriver(firstDriver())) {
            UninitializeConsole();
            if (!connectDriver(new CTovixSerialDriver(true)))
                UninitializeConsole();
        }
        if (g_consoleDriver)
            g_consoleInterpreter = new CConsoleInterpreter(&CConsole::GetParams());
    } catch (const std::exception&) {
        kvzLogger::kvzLogHelper(__FILE__, "ConsoleUtility::InitializeConsole", __LINE__, kvzLogger::LOG_WARN, 0)(
            L"Invalid Console Plug-in");
    }
    return g_consoleInterpreter;
}

void UninitializeConsole()
{
    // The polling thread posts to the interpreter: it ends before the window.
    if (auto* techboard = dynamic_cast<CTovixSerialDriver*>(g_consoleDriver.load()))
        techboard->ClosePolling();
    delete g_consoleInterpreter.exchange(nullptr);
    delete g_consoleDriver.exchange(nullptr);
}

int GetModeID()
{
    CConsoleInterpreter* interpreter = g_consoleInterpreter;
    return interpreter ? interpreter->GetModeID() : -1;
}

int GetUserMode()
{
    CConsoleInterpreter* interpreter = g_consoleInterpreter;
    return interpreter ? interpreter->GetUserMode() : -1;
}

bool IsUserModeMeasurements()
{
    CConsoleInterpreter* interpreter = g_consoleInterpreter;
    return interpreter && interpreter->IsUserModeMeasurements();
}

int PostApplicationAction(int action, int parameter)
{
    CConsoleInterpreter* interpreter = g_consoleInterpreter;
    return interpreter ? interpreter->PostApplicationAction(action, parameter) : 0;
}

int PostZoneAction(int action, int parameter, int count)
{
    CConsoleInterpreter* interpreter = g_consoleInterpreter;
    return interpreter ? interpreter->PostZoneAction(action, parameter, count) : 0;
}

int PostStrategyAction(int action, int parameter, int count)
{
    CConsoleInterpreter* interpreter = g_consoleInterpreter;
    return interpreter ? interpreter->PostStrategyAction(action, parameter, count) : 0;
}

int PostKnobEvent(int knob, int positive)
{
    CConsoleInterpreter* interpreter = g_consoleInterpreter;
    return interpreter ? interpreter->PostKnobEvent(knob, positive) : 0;
}

int SetLED(LEDCommand* commands, UINT count)
{
    CConsoleDriver* driver = g_consoleDriver;
    return driver ? driver->SetLED(commands, count) : 0;
}

CConsoleDriver* GetDriver()
{
    return g_consoleDriver;
}

CConsoleInterpreter* GetInterpreter()
{
    return g_consoleInterpreter;
}

} // namespace ConsoleUtility
