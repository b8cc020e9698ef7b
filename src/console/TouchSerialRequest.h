#pragma once

#include <string>

// One request to the LCD and touch board, passed by value; unset fields are
// zero. The reply's code is 255 minus the request's in every request.
struct TXSERIAL {
    unsigned char Cmd = 0;
    unsigned char NumTxByte = 0;
    unsigned char TxByte[255] = {};
    unsigned long timeout = 0;
    bool getdata = false;
    unsigned char AckCmd = 0;
    // The reply length required; 255 takes any length.
    unsigned char NumRxByte = 0;
};

// The request as the log lines show it.
std::wstring TxSerialText(const TXSERIAL& request);
