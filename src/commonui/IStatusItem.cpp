/*
 * Keeps the redraw callback in an atomic that each request loads once, so the pointer tested is
 * the pointer called.
 */
#include "commonui/IStatusItem.h"

std::atomic<void (*)()> IStatusItem::m_pfnStatusCallback{nullptr};

void IStatusItem::SetStatusCallback(void (*callback)())
{
    m_pfnStatusCallback = callback;
}

void IStatusItem::IssueStatusUpdate()
{
    if (void (*callback)() = m_pfnStatusCallback.load())
        callback();
}
