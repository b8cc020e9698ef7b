/*
 * Sorts what arrives at the hidden window: touch, encoder and key messages go to the console,
 * everything else takes the ordinary CWnd route. The three pass two gates first, a console must be
 * set and the message must not be stale, and a message stopped at either gate counts as handled.
 */
#include "console/HalcyrConsoleMsgWnd.h"

#include "console/HalcyrConsole.h"
#include "console/TouchOverlay.h"
#include "console/TouchSerial.h"
#include "platform/TickCount.h"
#include "platform/Window.h"
#include "platform/gui/AppMainWindow.h"

CHalcyrConsoleMsgWnd::CHalcyrConsoleMsgWnd()
{
    if (CWnd* main = AfxGetMainWnd())
        CreateEx(0, nullptr, L"", WS_CHILD, CRect(0, 0, 0, 0), main, 0);
}

CHalcyrConsoleMsgWnd::~CHalcyrConsoleMsgWnd()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

LRESULT CHalcyrConsoleMsgWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != CTouchOverlay::kTouchChangeMessage && message != CTouchSerial::kEncoderMessage && message != CTouchSerial::kKeyMessage)
        return CWnd::WindowProc(message, wParam, lParam);
    if (!m_console)
        return 0;
    const MSG* current = GetCurrentMessage();
    // A message aged exactly 2000 ms is still handled, one of 2001 ms is dropped. Without a
    // current message there is no age to check.
    if (current && TickCount::Now() - current->time > kMaxMessageAgeMs)
        return 0;
    switch (message) {
    case CTouchOverlay::kTouchChangeMessage:
        m_console->OnTouchReport(wParam, lParam);
        break;
    case CTouchSerial::kEncoderMessage:
        m_console->OnKnobEvent(0, static_cast<int>(wParam), static_cast<int>(lParam));
        break;
    default:
        m_console->OnKeyCommand(static_cast<int>(wParam), static_cast<unsigned char>(lParam));
        break;
    }
    return 0;
}
