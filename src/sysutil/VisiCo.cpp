#include "sysutil/VisiCo.h"

#include "foundation/CriticalSectionLock.h"
#include "sysutil/IVisibilitee.h"
#include "sysutil/IVisibilitor.h"

std::map<int, std::set<IVisibilitee*>> VisiCo::m_vtees;
CriticalSection VisiCo::m_csVtees;

void VisiCo::RegisterVisibilitee(IVisibilitee* visibilitee)
{
    if (!visibilitee)
        return;
    CriticalSectionLock lock(m_csVtees);
    m_vtees[visibilitee->GetContext()].insert(visibilitee);
}

void VisiCo::DeregisterVisibilitee(IVisibilitee* visibilitee)
{
    if (!visibilitee)
        return;
    CriticalSectionLock lock(m_csVtees);
    // An object whose context changed since it registered is still found:
    // no set may keep a pointer to an object about to be destroyed.
    for (auto& [context, set] : m_vtees)
        set.erase(visibilitee);
}

void VisiCo::VisibilityChanged(const IVisibilitor* source)
{
    if (!source)
        return;
    CriticalSectionLock lock(m_csVtees);
    const auto found = m_vtees.find(source->GetContext());
    if (found == m_vtees.end())
        return;
    for (IVisibilitee* visibilitee : found->second)
        visibilitee->OnVisibilityUpdate(source->GetShow(), source->GetDim());
}
