#pragma once

#include "platform/gui/CWnd.h"

#include <functional>

// The hidden window that carries the Tellun board's bytes from the serial
// reader thread to the GUI thread, one message per byte, in order.
class TellunConsoleMsgWnd : public CWnd {
public:
    using ByteHandler = std::function<void(unsigned char)>;
    static constexpr UINT kByteMessage = WM_APP + 1002;

    // A hidden child of the main window, when the thread has one.
    TellunConsoleMsgWnd();
    ~TellunConsoleMsgWnd() override;
    TellunConsoleMsgWnd(const TellunConsoleMsgWnd&) = delete;
    TellunConsoleMsgWnd& operator=(const TellunConsoleMsgWnd&) = delete;

    // Until one is set, bytes are dropped.
    void SetByteHandler(ByteHandler handler) { m_handler = std::move(handler); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    ByteHandler m_handler;
};
