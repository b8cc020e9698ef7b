/*
 * Sends made-up key events to the focused Qt widget and translates between virtual keys,
 * characters and layouts. pressKey and releaseKey first update the shared modifier flags, then
 * deliverInputKey finds the Qt key and its text and sends the event. keyText chooses the
 * characters, through XKB for the languages in kInputLayoutNames and from the US table for the
 * rest. The flags and the active layout are plain statics without a lock, so use them from the GUI
 * thread, where widget events must be sent anyway.
 */
#include "platform/gui/KeyboardInput.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/ToggleKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>

namespace platform::gui {

namespace {

// A character key: its place (an XKB key code) and its US characters.
struct InputCharacterKey {
    unsigned virtualKey;
    // XKB codes are the Linux evdev codes plus 8: Q is 16 + 8 = 24.
    unsigned keycode;
    wchar_t normal;
    wchar_t shifted;
};

// The key code names a place on the keyboard, so another layout may put another character there:
// 'Y' at 29 types z on the German one.
constexpr InputCharacterKey kInputCharacterKeys[] = {
    {0xC0, 49, L'`', L'~'},  {'1', 10, L'1', L'!'},  {'2', 11, L'2', L'@'},  {'3', 12, L'3', L'#'},
    {'4', 13, L'4', L'$'},   {'5', 14, L'5', L'%'},  {'6', 15, L'6', L'^'},  {'7', 16, L'7', L'&'},
    {'8', 17, L'8', L'*'},   {'9', 18, L'9', L'('},  {'0', 19, L'0', L')'},  {0xBD, 20, L'-', L'_'},
    {0xBB, 21, L'=', L'+'},  {'Q', 24, L'q', L'Q'},  {'W', 25, L'w', L'W'},  {'E', 26, L'e', L'E'},
    {'R', 27, L'r', L'R'},   {'T', 28, L't', L'T'},  {'Y', 29, L'y', L'Y'},  {'U', 30, L'u', L'U'},
    {'I', 31, L'i', L'I'},   {'O', 32, L'o', L'O'},  {'P', 33, L'p', L'P'},  {0xDB, 34, L'[', L'{'},
    {0xDD, 35, L']', L'}'},  {0xDC, 51, L'\\', L'|'}, {'A', 38, L'a', L'A'}, {'S', 39, L's', L'S'},
    {'D', 40, L'd', L'D'},   {'F', 41, L'f', L'F'},  {'G', 42, L'g', L'G'},  {'H', 43, L'h', L'H'},
    {'J', 44, L'j', L'J'},   {'K', 45, L'k', L'K'},  {'L', 46, L'l', L'L'},  {0xBA, 47, L';', L':'},
    {0xDE, 48, L'\'', L'"'}, {'Z', 52, L'z', L'Z'},  {'X', 53, L'x', L'X'},  {'C', 54, L'c', L'C'},
    {'V', 55, L'v', L'V'},   {'B', 56, L'b', L'B'},  {'N', 57, L'n', L'N'},  {'M', 58, L'm', L'M'},
    {0xBC, 59, L',', L'<'},  {0xBE, 60, L'.', L'>'}, {0xBF, 61, L'/', L'?'}, {0x20, 65, L' ', L' '},
};

constexpr unsigned kInputVkF1 = 0x70;
// The function keys are consecutive, so deliverInputKey maps them by their distance from F1
// instead of through a table.
constexpr unsigned kInputVkF24 = 0x87;

// The other keys: virtual key, Qt key, the text they give.
struct InputOtherKey {
    unsigned virtualKey;
    int qtKey;
    const wchar_t* text;
};

// Space is not here: it types a character and stands in the table above, which is searched first.
constexpr InputOtherKey kInputOtherKeys[] = {
    {VK_BACK, Qt::Key_Backspace, L"\b"},  {VK_TAB, Qt::Key_Tab, L"\t"},     {VK_RETURN, Qt::Key_Return, L"\r"},
    {VK_SHIFT, Qt::Key_Shift, L""},       {VK_CONTROL, Qt::Key_Control, L""}, {VK_MENU, Qt::Key_Alt, L""},
    {kVkCapital, Qt::Key_CapsLock, L""},  {VK_ESCAPE, Qt::Key_Escape, L"\x1b"}, {VK_PRIOR, Qt::Key_PageUp, L""},
    {VK_NEXT, Qt::Key_PageDown, L""},     {VK_END, Qt::Key_End, L""},       {VK_HOME, Qt::Key_Home, L""},
    {VK_LEFT, Qt::Key_Left, L""},         {VK_UP, Qt::Key_Up, L""},         {VK_RIGHT, Qt::Key_Right, L""},
    {VK_DOWN, Qt::Key_Down, L""},         {VK_INSERT, Qt::Key_Insert, L""}, {VK_DELETE, Qt::Key_Delete, L""},
    {kVkSnapshot, Qt::Key_Print, L""},    {kVkLeftWindows, Qt::Key_Meta, L""},
};

// The languages whose layouts the system labels and types, by the layout
// id's low 16 bits, with XKB's name of the layout.
const std::map<int, const char*> kInputLayoutNames = {
    {0x0405, "cz"}, {0x0406, "dk"}, {0x0407, "de"}, {0x0408, "gr"}, {0x040A, "es"}, {0x040B, "fi"},
    {0x040C, "fr"}, {0x040E, "hu"}, {0x0410, "it"}, {0x0413, "nl"}, {0x0414, "no"}, {0x0415, "pl"},
    {0x0416, "br"}, {0x0419, "ru"}, {0x041D, "se"}, {0x041F, "tr"}, {0x0807, "ch"}, {0x0809, "gb"},
    {0x0816, "pt"}, {0x0C0A, "es"},
};

const InputCharacterKey* inputCharacterKey(unsigned virtualKey)
{
    for (const InputCharacterKey& key : kInputCharacterKeys)
        if (key.virtualKey == virtualKey)
            return &key;
    return nullptr;
}

const InputOtherKey* inputOtherKey(unsigned virtualKey)
{
    for (const InputOtherKey& key : kInputOtherKeys)
        if (key.virtualKey == virtualKey)
            return &key;
    return nullptr;
}

// Compiled inputKeymaps by XKB layout name; a layout XKB cannot compile is kept
// as null so that it is not compiled again.
class InputKeymaps {
public:
    // The lock is held while compiling, so two threads cannot compile the same layout at once. The
    // pointer stays owned by the cache and remains valid, since entries are never removed.
    xkb_keymap* get(const char* layout)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_context)
            m_context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        auto found = m_keymaps.find(layout);
        if (found != m_keymaps.end())
            return found->second.get();
        xkb_keymap* made = nullptr;
        if (m_context) {
            // The fields left null (rules, model, variant, options) take xkbcommon's defaults.
            xkb_rule_names names{};
            names.layout = layout;
            made = xkb_keymap_new_from_names(m_context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        }
        m_keymaps.emplace(layout, KeymapPtr(made, &xkb_keymap_unref));
        return made;
    }

private:
    using KeymapPtr = std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)>;
    std::mutex m_mutex;
    std::unique_ptr<xkb_context, void (*)(xkb_context*)> m_context{nullptr, &xkb_context_unref};
    std::map<std::string, KeymapPtr> m_keymaps;
};

InputKeymaps& inputKeymaps()
{
    static InputKeymaps maps;
    return maps;
}

std::wstring inputFromUtf8(const char* text)
{
    return QString::fromUtf8(text).toStdWString();
}

// Sets the modifiers directly on a new XKB state and reads the key's text from it, so nothing
// carries over from an earlier key. Empty when the layout does not compile or the key gives no
// text.
std::wstring inputLocalText(const InputCharacterKey& key, bool shift, bool capsLock, const char* layout)
{
    xkb_keymap* keymap = inputKeymaps().get(layout);
    if (!keymap)
        return {};
    std::unique_ptr<xkb_state, void (*)(xkb_state*)> state(xkb_state_new(keymap), &xkb_state_unref);
    if (!state)
        return {};
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    const xkb_mod_index_t capsIndex = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CAPS);
    // An index becomes a bit: index 1 gives 1u << 1 = 2. A modifier the keymap lacks adds nothing,
    // as its invalid index must not be used as a shift count.
    const xkb_mod_mask_t depressed = shift && shiftIndex != XKB_MOD_INVALID ? 1u << shiftIndex : 0;
    const xkb_mod_mask_t locked = capsLock && capsIndex != XKB_MOD_INVALID ? 1u << capsIndex : 0;
    // Shift counts as held and Caps Lock as locked, so the layout itself decides which keys Caps
    // Lock affects.
    xkb_state_update_mask(state.get(), depressed, 0, locked, 0, 0, 0);
    std::array<char, 16> text{};
    xkb_state_key_get_utf8(state.get(), key.keycode, text.data(), text.size());
    return inputFromUtf8(text.data());
}

// Changed only by pressKey and releaseKey; modifiers held on the real keyboard do not show here.
struct InputModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

InputModifiers& inputModifiers()
{
    static InputModifiers held;
    return held;
}

// Points into the shared flags, so callers can write through it; null for a key that is not one of
// the three.
bool* inputModifierFlag(unsigned virtualKey)
{
    InputModifiers& held = inputModifiers();
    switch (virtualKey) {
    case VK_SHIFT: return &held.shift;
    case VK_CONTROL: return &held.control;
    case VK_MENU: return &held.alt;
    default: return nullptr;
    }
}

Qt::KeyboardModifiers inputQtModifiers()
{
    const InputModifiers& held = inputModifiers();
    Qt::KeyboardModifiers result = Qt::NoModifier;
    if (held.shift)
        result |= Qt::ShiftModifier;
    if (held.control)
        result |= Qt::ControlModifier;
    if (held.alt)
        result |= Qt::AltModifier;
    return result;
}

std::wstring& inputActiveLayout()
{
    // This id reads as language 0, which has no entry in kInputLayoutNames, so the US characters
    // apply until a layout is set.
    static std::wstring layout = L"00000000";
    return layout;
}

// False without a focused widget or for a key in none of the tables. True means the event was
// sent, not that the widget accepted it.
bool deliverInputKey(QEvent::Type type, unsigned virtualKey)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return false;
    int qtKey = 0;
    std::wstring text;
    if (const InputCharacterKey* key = inputCharacterKey(virtualKey)) {
        const InputModifiers& held = inputModifiers();
        text = keyText(virtualKey, held.shift, isKeyDown(kVkCapital), inputActiveLayout());
        // Qt's codes for letters and digits are their upper-case characters, so a gives Qt::Key_A.
        qtKey = static_cast<int>(std::towupper(static_cast<wint_t>(key->normal)));
        // When the layout types something other than the two US characters, the Qt key follows it:
        // 'Y' typing z becomes Qt::Key_Z. Shift+1 giving ! on the US layout keeps the key 1.
        if (!text.empty() && text != std::wstring(1, key->normal) && text != std::wstring(1, key->shifted))
            qtKey = static_cast<int>(std::towupper(static_cast<wint_t>(text[0])));
    } else if (virtualKey >= kInputVkF1 && virtualKey <= kInputVkF24) {
        qtKey = Qt::Key_F1 + static_cast<int>(virtualKey - kInputVkF1);
    } else if (const InputOtherKey* other = inputOtherKey(virtualKey)) {
        qtKey = other->qtKey;
        text = other->text;
    } else {
        return false;
    }
    // With Ctrl or Alt held the key is a shortcut, not text.
    const Qt::KeyboardModifiers held = inputQtModifiers();
    // Cleared only after the Qt key was chosen from the text, so a shortcut still follows the
    // layout.
    if (held & (Qt::ControlModifier | Qt::AltModifier))
        text.clear();
    QKeyEvent event(type, qtKey, held, QString::fromStdWString(text));
    // Handled before the call returns, which is why the event can live on the stack.
    QApplication::sendEvent(target, &event);
    return true;
}

} // namespace

bool pressKey(unsigned virtualKey)
{
    if (virtualKey == kVkCapital)
        sendKeyPress(static_cast<unsigned char>(kVkCapital));
    // Set before delivery, so the press of Shift itself already carries the Shift modifier; it
    // stays set even when no widget takes the event.
    if (bool* flag = inputModifierFlag(virtualKey))
        *flag = true;
    return deliverInputKey(QEvent::KeyPress, virtualKey);
}

bool releaseKey(unsigned virtualKey)
{
    // Cleared first, so a modifier does not stay held when there is no widget to tell.
    if (bool* flag = inputModifierFlag(virtualKey))
        *flag = false;
    return deliverInputKey(QEvent::KeyRelease, virtualKey);
}

// Caps Lock answers with its toggled state, an unknown state counting as off. Of the other keys
// only Shift, Control and Alt are tracked; the rest are reported as up.
bool isKeyDown(unsigned virtualKey)
{
    if (virtualKey == kVkCapital)
        return toggleKeyState(static_cast<unsigned char>(kVkCapital)).value_or(false);
    const bool* flag = inputModifierFlag(virtualKey);
    return flag && *flag;
}

// On the US layout '!' gives '1' with shifted true, and 'a' gives 'A' with shifted false. A
// character outside the table gives 0 and leaves *shifted untouched.
unsigned usVirtualKey(wchar_t character, bool* shifted)
{
    for (const InputCharacterKey& key : kInputCharacterKeys) {
        if (key.normal != character && key.shifted != character)
            continue;
        if (shifted)
            *shifted = key.normal != character;
        return key.virtualKey;
    }
    return 0;
}

void setKeyboardLayout(const std::wstring& layoutId)
{
    inputActiveLayout() = layoutId;
}

// A reference to the shared string, so a later setKeyboardLayout changes what it shows.
const std::wstring& keyboardLayout()
{
    return inputActiveLayout();
}

int keyboardLanguage(const std::wstring& layoutId)
{
    try {
        // Only the low 16 bits name the language: "00000407" and "00010407" both give 0x0407. Text
        // that is not hexadecimal or is too large makes stoul throw, which ends as 0.
        return static_cast<int>(std::stoul(layoutId, nullptr, 16) & 0xFFFF);
    } catch (const std::exception&) {
        return 0;
    }
}

std::wstring keyText(unsigned virtualKey, bool shift, bool capsLock, const std::wstring& layoutId)
{
    const InputCharacterKey* key = inputCharacterKey(virtualKey);
    if (!key)
        return {};
    const auto local = kInputLayoutNames.find(keyboardLanguage(layoutId));
    if (local != kInputLayoutNames.end())
        return inputLocalText(*key, shift, capsLock, local->second);
    // Caps Lock shifts the letters only.
    const bool letter = std::iswalpha(static_cast<wint_t>(key->normal)) != 0;
    // Shift and Caps Lock cancel out on a letter: both on give a. Caps Lock alone gives A, but
    // leaves 1 as it is.
    return std::wstring(1, (shift != (capsLock && letter)) ? key->shifted : key->normal);
}

bool hasForegroundWindow()
{
    return QApplication::activeWindow() != nullptr;
}

bool setForegroundWindow(HWND window)
{
    CWnd* known = window ? CWnd::FromHandle(window) : nullptr;
    QWidget* widget = known ? known->windowWidget() : nullptr;
    if (!widget)
        return false;
    // Both calls go to the top-level window, as a child cannot be activated. The first sets Qt's
    // own active window, the second asks the window system, which may decline although the answer
    // is true.
    QApplication::setActiveWindow(widget->window());
    widget->window()->activateWindow();
    return true;
}

} // namespace platform::gui
