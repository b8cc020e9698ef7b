#pragma once

#include "foundation/CriticalSection.h"

#include <map>
#include <set>

class IVisibilitee;
class IVisibilitor;

// The process-wide coordinator between the objects that report visibility
// changes and those that must hear them, by context. Notifications run on
// the caller's thread inside the coordinator's lock: an update handler must
// not register or deregister, nor wait for a thread that calls in here.
class VisiCo {
public:
    VisiCo() = delete;
    VisiCo& operator=(const VisiCo&) { return *this; }

    static void RegisterVisibilitee(IVisibilitee* visibilitee);
    static void DeregisterVisibilitee(IVisibilitee* visibilitee);
    static void VisibilityChanged(const IVisibilitor* source);

private:
    static std::map<int, std::set<IVisibilitee*>> m_vtees;
    static CriticalSection m_csVtees;
};
