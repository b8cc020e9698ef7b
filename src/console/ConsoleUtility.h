#pragma once

#include "console/LEDCommand.h"
#include "platform/Message.h"

class CConsoleDriver;
class CConsoleInterpreter;

// The console's driver and interpreter window, one of each per process, and
// the calls through which the drivers post actions to the GUI thread.
namespace ConsoleUtility {

// Connects the techboard driver (the JXB model when the first fails) and
// creates the interpreter window; null when no driver connected. With the
// setting "DevelopmentConsoleDriver" of "System\HW Options" nonzero, the
// development driver stands in for the board.
CConsoleInterpreter* InitializeConsole();
// Stops the driver's polling before the window goes, then frees both.
void UninitializeConsole();

int GetModeID();
int GetUserMode();
bool IsUserModeMeasurements();

int PostApplicationAction(int action, int parameter);
int PostZoneAction(int action, int parameter, int count);
int PostStrategyAction(int action, int parameter, int count);
int PostKnobEvent(int knob, int positive);

int SetLED(LEDCommand* commands, UINT count);
CConsoleDriver* GetDriver();
CConsoleInterpreter* GetInterpreter();

} // namespace ConsoleUtility
