#pragma once

#include "platform/gui/CWnd.h"

class CHalcyrConsole;

// The hidden window that the touch board's polling thread posts its key,
// encoder and touch messages to; they are handled on the GUI thread.
class CHalcyrConsoleMsgWnd : public CWnd {
public:
    // A hidden child of the main window, when the thread has one.
    CHalcyrConsoleMsgWnd();
    ~CHalcyrConsoleMsgWnd() override;
    CHalcyrConsoleMsgWnd(const CHalcyrConsoleMsgWnd&) = delete;
    CHalcyrConsoleMsgWnd& operator=(const CHalcyrConsoleMsgWnd&) = delete;

    // Until it is set, messages are ignored.
    void SetConsole(CHalcyrConsole* console) { m_console = console; }

    // Messages older than this are dropped, so that keys queued behind a long
    // operation on the GUI thread do not fire late.
    static constexpr uint32_t kMaxMessageAgeMs = 2000;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CHalcyrConsole* m_console = nullptr;
};
