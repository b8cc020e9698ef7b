#pragma once

#include "platform/Message.h"

#include <cstdint>

namespace platform::gui {

// The state of Shift, Ctrl and the mouse buttons as the input of the
// layer's windows last showed it; the window layer notes it at every key
// and pointer event it sees.
void recordInputState(bool shift, bool control, bool leftButton, bool rightButton);
// Backspace pressed (true) or released; its state stays apart from the
// others, which every event records anew.
void recordBackspace(bool down);

} // namespace platform::gui

// Whether the key is down now: the high bit (the value is negative) while
// it is held. Answers VK_SHIFT, VK_CONTROL, VK_BACK, VK_LBUTTON and
// VK_RBUTTON; 0
// for other keys.
std::int16_t GetAsyncKeyState(int key);

inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
