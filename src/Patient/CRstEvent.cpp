#include "Patient/CRstEvent.h"

#include "Patient/IndexRecordset.h"
#include "platform/Window.h"

CRstEvent::CRstEvent(IDataProvider* provider) : m_window(provider)
{
    m_window.CreateMessageOnly();
}

CRstEvent::~CRstEvent()
{
    Unadvise();
    m_window.DestroyWindow();
}

bool CRstEvent::IsReady() const
{
    return m_window.GetSafeHwnd() != nullptr;
}

bool CRstEvent::Advise(IndexRecordset& recordset)
{
    if (!IsReady() || m_advised)
        return false;
    const HWND window = m_window.GetSafeHwnd();
    // The handle, not the object: a notice for a window that is gone is
    // simply not delivered.
    recordset.SetCompletionHandler(
        [window] { platform::postMessage(window, CLUTMessageWnd::kFetchComplete, 0, 0); });
    m_advised = &recordset;
    return true;
}

void CRstEvent::Unadvise()
{
    if (m_advised)
        m_advised->SetCompletionHandler({});
    m_advised = nullptr;
}
