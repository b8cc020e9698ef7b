#include "console/TellunConsoleMsgWnd.h"

#include "platform/gui/AppMainWindow.h"

TellunConsoleMsgWnd::TellunConsoleMsgWnd()
{
    if (CWnd* main = AfxGetMainWnd())
        CreateEx(0, nullptr, L"", WS_CHILD, CRect(0, 0, 0, 0), main, 0);
}

TellunConsoleMsgWnd::~TellunConsoleMsgWnd()
{
    if (GetSafeHwnd())
        DestroyWindow();
    m_handler = nullptr;
}

LRESULT TellunConsoleMsgWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kByteMessage)
        return CWnd::WindowProc(message, wParam, lParam);
    // Bytes are handled however old they are: a gain report must arrive whole.
    if (m_handler)
        m_handler(static_cast<unsigned char>(wParam & 0xFF));
    return 0;
}
