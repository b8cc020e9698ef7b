/*
 * Holds the window's buffer mutex from before drawing starts until destruction.
 */
#include "platform/gui/CPaintDC.h"

#include "platform/gui/CWnd.h"

CPaintDC::CPaintDC(CWnd* window) : m_lock(window->bufferMutex())
{
    setTarget(&window->backBuffer());
}
