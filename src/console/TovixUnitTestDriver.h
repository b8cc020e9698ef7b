#pragma once

#include "console/TovixSerialDriver.h"
#include "console/UnitTestDriver.h"

// A test program's hold on the techboard, through its console driver.
class CTovixUnitTestDriver : public CUnitTestDriver, public CTovixSerialDriver {
public:
    explicit CTovixUnitTestDriver(bool jxb);
    // Ends the polling before this part of the driver goes: the polling
    // thread calls into it.
    ~CTovixUnitTestDriver() override;

    int Connect() override;
    // Closes the board's port.
    void Close() override;

    // Whether the board reports one of its three program sections.
    bool IsValid() override;
    bool SendFormattedCommand(unsigned char command, unsigned char* data, unsigned char length) override;
    // Each word is one LED change: the new value in its low byte, the LED
    // image index in its high byte.
    bool SendLEDCommand(unsigned short* words, unsigned char count) override;
};
