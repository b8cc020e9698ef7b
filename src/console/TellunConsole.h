#pragma once

#include "console/CommonConsole.h"

#include <memory>

// The console of the Tellun build: keys, five encoders and eight time-gain
// sliders send single bytes over a USB serial adapter; the touch screen is
// part of the main screen. No LCD board, no LEDs, no techboard.
class TellunConsole : public CCommonConsole {
public:
    class Impl;

    TellunConsole();
    ~TellunConsole() override;

    bool Initialize() override;
    void Shutdown() override;
    void ShowCalibration() override {}
    bool IsCalibrationShown() override { return false; }
    EResolution GetResolution() const override { return eResolution1024x768; }
    void SetInputRestricted(bool) override {}
    int HoldLEDs() override { return 1; }
    int RefreshLEDs() override { return 1; }
    void HandleMouse(UINT message, int flags, const CPoint& point) override;
    int SetLED(LEDCommand*, UINT) override { return 1; }
    void ShowStatusReport() override {}
    bool GetTGC(int values[8]) override;
    int WriteContrast(int, int, int) override { return 1; }
    int WriteBrightness(int, int, int) override { return 1; }
    int WriteBacklight(int) override { return 1; }
    int ReadContrast(unsigned char* red, unsigned char* green, unsigned char* blue) override;
    int ReadBrightness(unsigned char* red, unsigned char* green, unsigned char* blue) override;
    int ReadBacklight(unsigned char* level) override;
    bool SetBrightness(int, int, int) override { return true; }
    bool SetContrast(int, int, int) override { return true; }
    bool SetBacklight(int) override { return true; }
    int InitRegisters() override { return 1; }
    int RestoreDefaults() override { return 1; }
    bool ResetTouch() override { return true; }

private:
    std::unique_ptr<Impl> m_impl;
};
