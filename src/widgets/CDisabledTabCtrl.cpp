#include "widgets/CDisabledTabCtrl.h"

BOOL CDisabledTabCtrl::IsTabEnabled(int tab)
{
    const unsigned bit = static_cast<unsigned>(tab) % 32u;
    return (m_mask & (std::uint32_t{1} << bit)) == 0;
}

void CDisabledTabCtrl::SetMask(UINT mask)
{
    const bool changed = m_mask != mask;
    m_mask = mask;
    if (changed && GetSafeHwnd())
        Invalidate();
}
