#pragma once

#include "console/TouchSerialRequest.h"

#include <cstdio>

// The touch-board requests and the texts that both consoles use.
namespace dravel_requests {

inline constexpr const char* kWrongTouchscreen =
    "Touchscreen not detected or incorrect console type set on initialization. Please re-check the console type!\n";

// Touch polling: the board reports touches from now on; no reply awaited.
inline TXSERIAL TouchPolling()
{
    TXSERIAL request;
    request.Cmd = 100;
    request.timeout = 1000;
    request.getdata = false;
    request.AckCmd = 155;
    request.NumRxByte = 0;
    return request;
}

// The console's key and encoder report of the Quarro board, of any length.
inline TXSERIAL KeyReport()
{
    TXSERIAL request;
    request.Cmd = 36;
    request.timeout = 1000;
    request.getdata = true;
    request.AckCmd = 219;
    request.NumRxByte = 0xFF;
    return request;
}

// One of the console's fixed messages on the standard output.
inline void Print(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

} // namespace dravel_requests
