#pragma once

#include "platform/gui/GdiTypes.h"

// The colour the fake theme module paints a part's background in, and the
// one its GetThemeColor answers.
constexpr COLORREF fakeThemePartColor(int part, int state)
{
    return RGB(0x10 * part, 0x10 * state, 0x77);
}
constexpr COLORREF fakeThemePropertyColor(int part, int state, int property)
{
    return RGB(part, state, property & 0xFF);
}
