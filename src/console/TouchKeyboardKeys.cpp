#include "console/TouchKeyboardKeys.h"

namespace {

using Keys = std::vector<TouchKeyboardKey>;
namespace Code = TouchKeyCode;

void row(Keys& keys)
{
    keys.push_back({0, 0, 0, {}});
}

void special(Keys& keys, unsigned char code, int width)
{
    keys.push_back({0, code, width, {}});
}

// Characters as normal/shifted pairs, all of one width.
void characters(Keys& keys, const char* pairs, int width)
{
    for (const char* p = pairs; p[0] && p[1]; p += 2)
        keys.push_back({static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]), width, {}});
}

void functionKeys(Keys& keys)
{
    for (unsigned char code = Code::F1; code <= Code::F12; ++code)
        special(keys, code, 10);
}

} // namespace

std::vector<TouchKeyboardKey> WideKeyboardLayout()
{
    Keys keys;
    row(keys);
    characters(keys, "7&8*9(", 10);
    special(keys, Code::Esc, 15);
    characters(keys, "`~", 15);
    functionKeys(keys);
    special(keys, Code::Backspace, 15);
    special(keys, Code::Insert, 16);
    special(keys, Code::Home, 16);
    special(keys, Code::PageUp, -10);
    row(keys);
    characters(keys, "4$5%6^", 10);
    special(keys, Code::PrintScreen, 15);
    special(keys, Code::Tab, 20);
    characters(keys, "qQwWeErRtTyYuUiIoOpP[{]}\\|", 10);
    special(keys, Code::Delete, 16);
    special(keys, Code::End, 16);
    special(keys, Code::PageDown, -10);
    row(keys);
    characters(keys, "1!2@3#", 10);
    characters(keys, "=+", 15);
    special(keys, Code::Caps, 20);
    characters(keys, "aAsSdDfFgGhHjJkKlL;:'\"", 10);
    special(keys, Code::Enter, 20);
    special(keys, Code::Left, 12);
    special(keys, Code::Up, 12);
    special(keys, Code::Down, 12);
    special(keys, Code::Right, -10);
    row(keys);
    characters(keys, "0)", 20);
    keys.push_back({'.', 0, 10, {}});
    characters(keys, "-_", 15);
    special(keys, Code::Shift, 25);
    characters(keys, "zZxXcCvVbBnNmM,<.>/?", 10);
    special(keys, Code::Alt, 12);
    special(keys, Code::Ctrl, 13);
    characters(keys, "  ", -48);
    return keys;
}

std::vector<TouchKeyboardKey> NarrowKeyboardLayout()
{
    Keys keys;
    row(keys);
    special(keys, Code::Esc, 10);
    functionKeys(keys);
    special(keys, Code::PrintScreen, 14);
    special(keys, Code::Insert, -12);
    row(keys);
    characters(keys, "`~1!2@3#4$5%6^7&8*9(0)-_=+", 10);
    special(keys, Code::Backspace, 14);
    special(keys, Code::Delete, -12);
    row(keys);
    special(keys, Code::Tab, 14);
    characters(keys, "qQwWeErRtTyYuUiIoOpP[{]}\\|", 10);
    special(keys, Code::PageUp, -12);
    row(keys);
    special(keys, Code::Caps, 18);
    characters(keys, "aAsSdDfFgGhHjJkKlL;:'\"", 10);
    special(keys, Code::Enter, 16);
    special(keys, Code::PageDown, -12);
    row(keys);
    special(keys, Code::Shift, 22);
    characters(keys, "zZxXcCvVbBnNmM,<.>/?", 10);
    special(keys, Code::Shift, 22);
    special(keys, Code::Home, -12);
    row(keys);
    special(keys, Code::Ctrl, 18);
    special(keys, Code::Alt, 18);
    characters(keys, "  ", 60);
    special(keys, Code::Left, 12);
    special(keys, Code::Up, 12);
    special(keys, Code::Down, 12);
    special(keys, Code::Right, 12);
    special(keys, Code::End, -12);
    return keys;
}
