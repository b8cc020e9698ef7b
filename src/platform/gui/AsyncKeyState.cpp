/*
 * Key and button state lives in two atomics that the record functions overwrite and
 * GetAsyncKeyState reads, so writer and reader may be on different threads without a lock.
 */
#include "platform/gui/AsyncKeyState.h"

#include "platform/gui/InputMessages.h"

#include <atomic>

namespace {

std::atomic<unsigned> g_inputState{0};
std::atomic<bool> g_backspaceDown{false};

constexpr unsigned kShiftDown = 1;
constexpr unsigned kControlDown = 2;
constexpr unsigned kLeftDown = 4;
constexpr unsigned kRightDown = 8;

} // namespace

namespace platform::gui {

void recordInputState(bool shift, bool control, bool leftButton, bool rightButton)
{
    // The whole mask is stored at once, so a reader gets no half-updated mix, and a false argument
    // clears its bit. Shift with the left button gives 1 | 4 = 5.
    g_inputState = (shift ? kShiftDown : 0) | (control ? kControlDown : 0) | (leftButton ? kLeftDown : 0) |
                   (rightButton ? kRightDown : 0);
}

void recordBackspace(bool down)
{
    g_backspaceDown = down;
}

} // namespace platform::gui

std::int16_t GetAsyncKeyState(int key)
{
    unsigned bit = 0;
    switch (key) {
    case static_cast<int>(VK_SHIFT): bit = kShiftDown; break;
    case static_cast<int>(VK_CONTROL): bit = kControlDown; break;
    case VK_LBUTTON: bit = kLeftDown; break;
    case VK_RBUTTON: bit = kRightDown; break;
    case static_cast<int>(VK_BACK): return g_backspaceDown.load() ? static_cast<std::int16_t>(0x8000) : 0;
    default: return 0;
    }
    return (g_inputState.load() & bit) ? static_cast<std::int16_t>(0x8000) : 0;
}
