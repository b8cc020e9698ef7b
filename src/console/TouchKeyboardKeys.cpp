#include "console/TouchKeyboardKeys.h"

namespace {

using KeyboardKeys = std::vector<TouchKeyboardKey>;
namespace KeyboardCode = TouchKeyCode;

void keyboardRow(KeyboardKeys& keys)
{
    keys.push_back({0, 0, 0, {}});
}

void keyboardSpecial(KeyboardKeys& keys, unsigned char code, int width)
{
    keys.push_back({0, code, width, {}});
}

// Characters as normal/shifted pairs, all of one width.
void keyboardCharacters(KeyboardKeys& keys, const char* pairs, int width)
{
    for (const char* p = pairs; p[0] && p[1]; p += 2)
        keys.push_back({static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]), width, {}});
}

void keyboardFunctionKeys(KeyboardKeys& keys)
{
    for (unsigned char code = KeyboardCode::F1; code <= KeyboardCode::F12; ++code)
        keyboardSpecial(keys, code, 10);
}

} // namespace

std::vector<TouchKeyboardKey> WideKeyboardLayout()
{
    KeyboardKeys keys;
    keyboardRow(keys);
    keyboardCharacters(keys, "7&8*9(", 10);
    keyboardSpecial(keys, KeyboardCode::Esc, 15);
    keyboardCharacters(keys, "`~", 15);
    keyboardFunctionKeys(keys);
    keyboardSpecial(keys, KeyboardCode::Backspace, 15);
    keyboardSpecial(keys, KeyboardCode::Insert, 16);
    keyboardSpecial(keys, KeyboardCode::Home, 16);
    keyboardSpecial(keys, KeyboardCode::PageUp, -10);
    keyboardRow(keys);
    keyboardCharacters(keys, "4$5%6^", 10);
    keyboardSpecial(keys, KeyboardCode::PrintScreen, 15);
    keyboardSpecial(keys, KeyboardCode::Tab, 20);
    keyboardCharacters(keys, "qQwWeErRtTyYuUiIoOpP[{]}\\|", 10);
    keyboardSpecial(keys, KeyboardCode::Delete, 16);
    keyboardSpecial(keys, KeyboardCode::End, 16);
    keyboardSpecial(keys, KeyboardCode::PageDown, -10);
    keyboardRow(keys);
    keyboardCharacters(keys, "1!2@3#", 10);
    keyboardCharacters(keys, "=+", 15);
    keyboardSpecial(keys, KeyboardCode::Caps, 20);
    keyboardCharacters(keys, "aAsSdDfFgGhHjJkKlL;:'\"", 10);
    keyboardSpecial(keys, KeyboardCode::Enter, 20);
    keyboardSpecial(keys, KeyboardCode::Left, 12);
    keyboardSpecial(keys, KeyboardCode::Up, 12);
    keyboardSpecial(keys, KeyboardCode::Down, 12);
    keyboardSpecial(keys, KeyboardCode::Right, -10);
    keyboardRow(keys);
    keyboardCharacters(keys, "0)", 20);
    keys.push_back({'.', 0, 10, {}});
    keyboardCharacters(keys, "-_", 15);
    keyboardSpecial(keys, KeyboardCode::Shift, 25);
    keyboardCharacters(keys, "zZxXcCvVbBnNmM,<.>/?", 10);
    keyboardSpecial(keys, KeyboardCode::Alt, 12);
    keyboardSpecial(keys, KeyboardCode::Ctrl, 13);
    keyboardCharacters(keys, "  ", -48);
    return keys;
}

std::vector<TouchKeyboardKey> NarrowKeyboardLayout()
{
    KeyboardKeys keys;
    keyboardRow(keys);
    keyboardSpecial(keys, KeyboardCode::Esc, 10);
    keyboardFunctionKeys(keys);
    keyboardSpecial(keys, KeyboardCode::PrintScreen, 14);
    keyboardSpecial(keys, KeyboardCode::Insert, -12);
    keyboardRow(keys);
    keyboardCharacters(keys, "`~1!2@3#4$5%6^7&8*9(0)-_=+", 10);
    keyboardSpecial(keys, KeyboardCode::Backspace, 14);
    keyboardSpecial(keys, KeyboardCode::Delete, -12);
    keyboardRow(keys);
    keyboardSpecial(keys, KeyboardCode::Tab, 14);
    keyboardCharacters(keys, "qQwWeErRtTyYuUiIoOpP[{]}\\|", 10);
    keyboardSpecial(keys, KeyboardCode::PageUp, -12);
    keyboardRow(keys);
    keyboardSpecial(keys, KeyboardCode::Caps, 18);
    keyboardCharacters(keys, "aAsSdDfFgGhHjJkKlL;:'\"", 10);
    keyboardSpecial(keys, KeyboardCode::Enter, 16);
    keyboardSpecial(keys, KeyboardCode::PageDown, -12);
    keyboardRow(keys);
    keyboardSpecial(keys, KeyboardCode::Shift, 22);
    keyboardCharacters(keys, "zZxXcCvVbBnNmM,<.>/?", 10);
    keyboardSpecial(keys, KeyboardCode::Shift, 22);
    keyboardSpecial(keys, KeyboardCode::Home, -12);
    keyboardRow(keys);
    keyboardSpecial(keys, KeyboardCode::Ctrl, 18);
    keyboardSpecial(keys, KeyboardCode::Alt, 18);
    keyboardCharacters(keys, "  ", 60);
    keyboardSpecial(keys, KeyboardCode::Left, 12);
    keyboardSpecial(keys, KeyboardCode::Up, 12);
    keyboardSpecial(keys, KeyboardCode::Down, 12);
    keyboardSpecial(keys, KeyboardCode::Right, 12);
    keyboardSpecial(keys, KeyboardCode::End, -12);
    return keys;
}
