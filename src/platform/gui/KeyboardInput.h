#pragma once

#include "platform/Message.h"

#include <string>

// Keys the console types for the operator, kept inside the application: Qt
// key events to the widget of this program that has the keyboard focus,
// never input to other programs. Shift, Ctrl and Alt pressed here stay down
// until released here; Caps Lock is the display's own lock key. Keys are
// named by their virtual key codes, character keys by the code of their
// place on a US keyboard. For the GUI thread.
namespace platform::gui {

inline constexpr unsigned kVkCapital = 0x14;
inline constexpr unsigned kVkLeftWindows = 0x5B;
inline constexpr unsigned kVkSnapshot = 0x2C;

// False when no widget has the focus (nothing is delivered, though Shift,
// Ctrl and Alt still change state) or the key is unknown.
bool pressKey(unsigned virtualKey);
bool releaseKey(unsigned virtualKey);
// Shift, Ctrl and Alt: pressed here and not yet released. Caps Lock: toggled
// on the display (never without one).
bool isKeyDown(unsigned virtualKey);

// The virtual key of a character's place on a US keyboard, and whether it
// takes Shift there; 0 for a character the US layout lacks.
unsigned usVirtualKey(wchar_t character, bool* shifted = nullptr);

// The input layout the typed characters follow, as a layout id of eight hex
// digits ("00000407" German); "00000000" or an unknown id: US English.
void setKeyboardLayout(const std::wstring& layoutId);
const std::wstring& keyboardLayout();
// The language of the layout id (its low 16 bits); 1033 for US English.
int keyboardLanguage(const std::wstring& layoutId);
// The text the character key at that US place gives in a layout with that
// Shift and Caps Lock state; empty when the layout gives none there.
std::wstring keyText(unsigned virtualKey, bool shift, bool capsLock, const std::wstring& layoutId);

// Whether a window of the application is the active one, and making a
// window of it active again; false for a window that no longer exists.
bool hasForegroundWindow();
bool setForegroundWindow(HWND window);

} // namespace platform::gui
