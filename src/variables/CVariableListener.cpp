#include "variables/CVariableListener.h"

#include "variables/CVariableBase.h"

#include <algorithm>

CVariableListener::~CVariableListener()
{
    EndListening();
}

void CVariableListener::ListenTo(CVariableBase* variable)
{
    if (!variable)
        return;
    variable->AddListener(this);
    m_watched.push_back(variable);
}

void CVariableListener::UnregisterVariable(const CVariableBase* variable)
{
    auto it = std::find(m_watched.begin(), m_watched.end(), variable);
    if (it != m_watched.end())
        m_watched.erase(it);
    OnUnregisterVariable(variable);
}

void CVariableListener::OnUnregisterVariable(const CVariableBase*) {}

void CVariableListener::EndListening()
{
    // Taken out first: a variable's RemoveListener never calls back here,
    // but the list must be empty whatever happens.
    std::vector<CVariableBase*> watched;
    watched.swap(m_watched);
    for (CVariableBase* variable : watched)
        variable->RemoveListener(this);
}
