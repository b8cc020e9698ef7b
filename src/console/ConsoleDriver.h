#pragma once

#include "console/LEDCommand.h"
#include "platform/CPoint.h"
#include "platform/Message.h"

// The driver of the board that carries the console's keys, encoders,
// time-gain sliders and LEDs, as the console's interpreter layer sees it.
class CConsoleDriver {
public:
    CConsoleDriver() = default;
    CConsoleDriver(const CConsoleDriver&) = default;
    CConsoleDriver& operator=(const CConsoleDriver&) = default;
    virtual ~CConsoleDriver() = default;

    virtual void GetTGC(unsigned char values[8]) const = 0;
    virtual void HoldLEDs() = 0;
    virtual void Refresh() = 0;
    virtual int Connect() = 0;
    virtual void HandleMouse(UINT message, int flags, const CPoint& point) = 0;
    virtual int IsOpened() const = 0;
    virtual void Close() = 0;
    // The problem report's text, cut to the buffer; without a buffer the
    // count it needs. This default reports that there is no report.
    virtual UINT GetStatus(wchar_t* buffer, UINT size);
    virtual int SetLED(LEDCommand* commands, UINT count);

protected:
    // Copies the text as GetStatus does: the count, cut to size when a
    // buffer is given, counts the terminator.
    static UINT CopyStatus(const std::wstring& text, wchar_t* buffer, UINT size);
};

// The trackball buttons' point as one action parameter.
inline int PackConsolePoint(const CPoint& point)
{
    return static_cast<int>((static_cast<unsigned>(point.y) << 16) | (static_cast<unsigned>(point.x) & 0xFFFF));
}
