#pragma once

#include <cstdint>

// The port settings that a serial connection builds, lets a derived class
// adjust, and applies to the line: the fields the system's links use.
struct DCB {
    uint32_t DCBlength = sizeof(DCB);
    uint32_t BaudRate = 0;
    uint8_t ByteSize = 8; // 5 ... 8 data bits
    uint8_t Parity = 0;   // NOPARITY, ODDPARITY, EVENPARITY
    uint8_t StopBits = 0; // ONESTOPBIT, TWOSTOPBITS
    // XON/XOFF flow control of what goes out (fOutX) and of what comes in
    // (fInX), with its two characters.
    bool fOutX = false;
    bool fInX = false;
    uint8_t XonChar = 0x11;
    uint8_t XoffChar = 0x13;
};

inline constexpr uint8_t NOPARITY = 0;
inline constexpr uint8_t ODDPARITY = 1;
inline constexpr uint8_t EVENPARITY = 2;
inline constexpr uint8_t ONESTOPBIT = 0;
inline constexpr uint8_t TWOSTOPBITS = 2;
