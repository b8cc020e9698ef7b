#pragma once

#include "console/ConsoleDriver.h"

// A console without hardware, for development runs: the sliders sit in the
// middle and the mouse's buttons stand in for the trackball's.
class CDevDriver : public CConsoleDriver {
public:
    void GetTGC(unsigned char values[8]) const override;
    void HoldLEDs() override {}
    void Refresh() override {}
    int Connect() override;
    void HandleMouse(UINT message, int flags, const CPoint& point) override;
    int IsOpened() const override { return 1; }
    void Close() override {}
};
