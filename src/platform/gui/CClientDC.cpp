/*
 * Holds the window's buffer lock from construction until just before the destructor calls
 * ShowBackBuffer.
 */
#include "platform/gui/CClientDC.h"

#include "platform/gui/CWnd.h"

CClientDC::CClientDC(CWnd* window) : m_window(window), m_lock(window->bufferMutex())
{
    setTarget(&window->backBuffer());
}

CClientDC::~CClientDC()
{
    m_lock.unlock();
    m_window->ShowBackBuffer();
}
