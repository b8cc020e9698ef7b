/*
 * Republishes the steps of CTouchSerial as public members, so that a test can run one protocol
 * step at a time. The constructor hands the LCD type and console type to the base setters, which
 * replaces the identification a search would do. Those setters are public too, so a test can
 * change the identity between steps.
 */
#pragma once

#include "commonui/utilsOrvena.h"
#include "console/ConsoleConnection.h"
#include "console/TouchSerial.h"

// The touch-board protocol with the board's identity set by the test, as
// the touch-screen driver sets it after its search.
class TestTouchSerial : public CTouchSerial {
public:
    static constexpr int kBaud = 115200;

    // Neither argument has a default, because each test has to say which board it talks to.
    TestTouchSerial(int lcdType, int consoleType)
    {
        SetLcdType(lcdType);
        SetConsoleType(consoleType);
    }

    using CTouchSerial::DisableTouchScreen;
    using CTouchSerial::GetFlashPath;
    using CTouchSerial::LoadFPGAFromFlash;
    using CTouchSerial::ReadAppCodeLastAddr;
    using CTouchSerial::ReadFirmwareVersion;
    using CTouchSerial::ReadFPGACodeLastAddr;
    using CTouchSerial::ReadFPGACodeSize;
    using CTouchSerial::ReadFPGACodeStartAddr;
    using CTouchSerial::ReadFPGACodeVersion;
    using CTouchSerial::UploadFirmware;
    using CTouchSerial::UploadFPGA;
    using CTouchSerial::VerifyFirmware;
    using CTouchSerial::WriteAppCodeLastAddr;
    using CTouchSerial::GetProgramState;
    using CTouchSerial::JumpToApplication;
    using CTouchSerial::JumpToBootloader;
    using CTouchSerial::Link;
    using CTouchSerial::SetConsoleType;
    using CTouchSerial::SetLcdType;
    using CTouchSerial::ToggleLcdPowerState;
};
