#include "console/TouchUnitTestDriver.h"

#include "console/ConsoleConnection.h"

int CTouchUnitTestDriver::OpenConnection()
{
    return FindTouchscreen();
}

bool CTouchUnitTestDriver::IsValid()
{
    return isValidProgramState(GetProgramState());
}

bool CTouchUnitTestDriver::SendFormattedCommand(unsigned char command, unsigned char* data, unsigned char length)
{
    return Link().SendCommand(command, 0, length, data);
}

bool CTouchUnitTestDriver::SendLEDCommand(unsigned short* words, unsigned char count)
{
    return LEDCommand(words, count);
}
