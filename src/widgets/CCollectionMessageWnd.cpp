#include "widgets/CCollectionMessageWnd.h"

CCollectionMessageWnd::~CCollectionMessageWnd()
{
    m_changed.disconnect_all_slots();
    if (GetSafeHwnd())
        DestroyWindow();
}
