#pragma once

#include "console/TouchSerialDriver.h"
#include "console/UnitTestDriver.h"

// A test program's hold on the LCD and touch board, through its driver.
class CTouchUnitTestDriver : public CUnitTestDriver, public CTouchSerialDriver {
public:
    CTouchUnitTestDriver() = default;

    // The touch-screen search; the LCD type found, 0 for none.
    int OpenConnection();

    // Whether the board reports a valid program state.
    bool IsValid() override;
    // Written on the board's link as it stands: no reply awaited, the board
    // lock not taken.
    bool SendFormattedCommand(unsigned char command, unsigned char* data, unsigned char length) override;
    bool SendLEDCommand(unsigned short* words, unsigned char count) override;
};
