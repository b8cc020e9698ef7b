#pragma once

#include <optional>

// The lock keys (Caps Lock 0x14, Num Lock 0x90, Scroll Lock 0x91 by their
// virtual key codes) on the X server of $DISPLAY: their toggle state from
// the keyboard indicators, and a synthetic press and release. Without a
// display, or for any other key, there is no state and nothing is sent.
namespace platform::gui {

std::optional<bool> toggleKeyState(unsigned char virtualKey);
// False when nothing could be sent.
bool sendKeyPress(unsigned char virtualKey);

} // namespace platform::gui
