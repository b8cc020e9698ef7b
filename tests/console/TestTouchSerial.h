#pragma once

#include "commonui/utilsOrvena.h"
#include "console/ConsoleConnection.h"
#include "console/TouchSerial.h"

// The touch-board protocol with the board's identity set by the test, as
// the touch-screen driver sets it after its search.
class TestTouchSerial : public CTouchSerial {
public:
    static constexpr int kBaud = 115200;

    TestTouchSerial(int lcdType, int consoleType)
    {
        SetLcdType(lcdType);
        SetConsoleType(consoleType);
    }

    using CTouchSerial::DisableTouchScreen;
    using CTouchSerial::GetProgramState;
    using CTouchSerial::JumpToApplication;
    using CTouchSerial::JumpToBootloader;
    using CTouchSerial::Link;
    using CTouchSerial::SetConsoleType;
    using CTouchSerial::SetLcdType;
    using CTouchSerial::ToggleLcdPowerState;
};
