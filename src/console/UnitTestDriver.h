#pragma once

// What a test program asks of one console board: whether it answers in a
// valid program section, a raw command, and an LED command.
class CUnitTestDriver {
public:
    CUnitTestDriver() = default;
    CUnitTestDriver(const CUnitTestDriver&) = default;
    CUnitTestDriver& operator=(const CUnitTestDriver&) = default;
    virtual ~CUnitTestDriver() = default;

    virtual bool IsValid() = 0;
    // Sends the command without waiting for a reply; whether it was sent.
    virtual bool SendFormattedCommand(unsigned char command, unsigned char* data, unsigned char length) = 0;
    virtual bool SendLEDCommand(unsigned short* words, unsigned char count) = 0;
};
