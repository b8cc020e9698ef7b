#pragma once

#include "variables/VariableChangeSet.h"

#include <vector>

class CVariableBase;

// Something told synchronously of every change of the variables it listens
// to. Either side may die first: a dying listener leaves the lists of the
// variables it watched, a dying variable leaves the watched lists of its
// listeners and tells them through OnUnregisterVariable.
class CVariableListener {
public:
    CVariableListener() = default;
    virtual ~CVariableListener();
    CVariableListener(const CVariableListener&) = delete;
    CVariableListener& operator=(const CVariableListener&) = delete;

    // Called for each change of each watched variable (once per
    // registration); the changed variable is already in changed.
    virtual void OnVariableChanged(VariableChangeSet& changed) = 0;

    // A variable may be listened to more than once; each registration is
    // called.
    void ListenTo(CVariableBase* variable);
    // Called by a dying variable.
    void UnregisterVariable(const CVariableBase* variable);

protected:
    // The variable is going away and must not be used after this call.
    virtual void OnUnregisterVariable(const CVariableBase* variable);
    void EndListening();

private:
    std::vector<CVariableBase*> m_watched;
};
