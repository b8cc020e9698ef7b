/*
 * Holds the window's buffer lock while the context lives, then asks the widget to repaint from it.
 */
#include "platform/gui/CWindowDC.h"

#include "platform/gui/CWnd.h"

#include <QWidget>

CWindowDC::CWindowDC(CWnd* window) : m_window(window), m_lock(window->bufferMutex())
{
    setTarget(&window->windowBuffer());
}

CWindowDC::~CWindowDC()
{
    m_lock.unlock();
    if (QWidget* whole = m_window->windowWidget())
        whole->update();
}
