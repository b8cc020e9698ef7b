#include "Patient/CLUTMessageWnd.h"

#include "Patient/IDataProvider.h"

LRESULT CLUTMessageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kFetchComplete)
        return CWnd::WindowProc(message, wParam, lParam);
    if (m_provider)
        m_provider->NotifyConsumers(-1);
    return 0;
}
