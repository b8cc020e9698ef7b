#pragma once

#include "platform/Message.h"
#include "utility/Process.h"

#include <memory>

// The on-screen keyboard, for as long as the object lives: started by the
// absolute path of the "OnScreenKeyboard" setting (section "Settings"; the
// default is Debian's onboard), asked to close when the object is
// destroyed and killed when it has not ended within a second.
class OnScreenKeyboard {
public:
    static constexpr int kCloseTimeout = 1000;
    static constexpr const wchar_t* kDefaultProgram = L"/usr/bin/onboard";

    explicit OnScreenKeyboard(HWND owner);
    ~OnScreenKeyboard();
    OnScreenKeyboard(const OnScreenKeyboard&) = delete;
    OnScreenKeyboard& operator=(const OnScreenKeyboard&) = delete;

    // Whether a keyboard process was started (and not yet ended here).
    bool IsRunning() const { return m_process != nullptr; }

private:
    std::unique_ptr<kvz::Process> m_process;
};
