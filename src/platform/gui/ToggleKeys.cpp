#include "platform/gui/ToggleKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>

namespace platform::gui {

namespace {

struct LockKey {
    unsigned char virtualKey;
    KeySym keysym;
    const char* indicator;
};

constexpr LockKey kLockKeys[] = {
    {0x14, XK_Caps_Lock, "Caps Lock"},
    {0x90, XK_Num_Lock, "Num Lock"},
    {0x91, XK_Scroll_Lock, "Scroll Lock"},
};

const LockKey* lockKey(unsigned char virtualKey)
{
    for (const LockKey& key : kLockKeys)
        if (key.virtualKey == virtualKey)
            return &key;
    return nullptr;
}

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

DisplayPtr openDisplay()
{
    return DisplayPtr(XOpenDisplay(nullptr), &XCloseDisplay);
}

} // namespace

std::optional<bool> toggleKeyState(unsigned char virtualKey)
{
    const LockKey* key = lockKey(virtualKey);
    if (!key)
        return std::nullopt;
    DisplayPtr display = openDisplay();
    if (!display)
        return std::nullopt;
    const Atom indicator = XInternAtom(display.get(), key->indicator, True);
    Bool on = False;
    if (indicator == None || !XkbGetNamedIndicator(display.get(), indicator, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on == True;
}

bool sendKeyPress(unsigned char virtualKey)
{
    const LockKey* key = lockKey(virtualKey);
    if (!key)
        return false;
    DisplayPtr display = openDisplay();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor))
        return false;
    const KeyCode code = XKeysymToKeycode(display.get(), key->keysym);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(display.get(), code, True, CurrentTime);
    XTestFakeKeyEvent(display.get(), code, False, CurrentTime);
    XSync(display.get(), False);
    return true;
}

} // namespace platform::gui

#include "platform/gui/X11MacrosEnd.h"
