#pragma once

#include "platform/CRect.h"

#include <vector>

// One key of the on-screen keyboard. A character key has its normal
// character and the shifted one (0: none); a special key has normal 0 and
// its code in second, and code 0 marks the start of a row. The width is in
// tenths of a standard key; a negative one reaches to the right edge.
struct TouchKeyboardKey {
    unsigned char normal = 0;
    unsigned char second = 0;
    int width = 0;
    CRect rect;

    bool isRowMarker() const { return normal == 0 && second == 0; }
    bool isCharacter() const { return normal != 0; }
};

// The special key codes.
namespace TouchKeyCode {
inline constexpr unsigned char Tab = 2;
inline constexpr unsigned char Caps = 3;
inline constexpr unsigned char Shift = 4;
inline constexpr unsigned char Ctrl = 5;
inline constexpr unsigned char Backspace = 6;
inline constexpr unsigned char Enter = 7;
inline constexpr unsigned char Alt = 8;
inline constexpr unsigned char Windows = 9;
inline constexpr unsigned char Left = 10;
inline constexpr unsigned char Right = 11;
inline constexpr unsigned char Up = 12;
inline constexpr unsigned char Down = 13;
inline constexpr unsigned char Esc = 14;
inline constexpr unsigned char PageUp = 15;
inline constexpr unsigned char PageDown = 16;
inline constexpr unsigned char Home = 17;
inline constexpr unsigned char End = 18;
inline constexpr unsigned char PrintScreen = 19;
inline constexpr unsigned char Insert = 20;
inline constexpr unsigned char Delete = 21;
inline constexpr unsigned char F1 = 112;
inline constexpr unsigned char F12 = 123;
inline constexpr unsigned char F16 = 127;
} // namespace TouchKeyCode

// The two layouts, each beginning with a row marker and with one before
// every further row: four rows for a wide page, six for a narrow one.
std::vector<TouchKeyboardKey> WideKeyboardLayout();
std::vector<TouchKeyboardKey> NarrowKeyboardLayout();
