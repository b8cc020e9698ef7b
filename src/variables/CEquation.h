#pragma once

#include "variables/COperation.h"
#include "variables/CVariableListener.h"

#include <map>
#include <set>
#include <string>

class CVariableBase;
class CVariableCollection;

// An expression over other variables of a collection that computes the
// value of an int or float variable. It listens to the variables it names
// and writes its result into its owner whenever one of them changes, inside
// the same change set.
class CEquation : public CVariableListener {
public:
    // Parses and folds the expression, binds to the variables that the
    // collection holds, computes the first result and, with an owner, writes
    // it (the owner's listeners hear of it; no host window does).
    CEquation(const std::string& expression, CVariableBase* owner, const CVariableCollection* collection);
    ~CEquation() override;

    float GetValueFloat() const;
    int GetValueInt() const;

    void OnVariableChanged(VariableChangeSet& changed) override;

    // 0.00001 towards the sign, then truncation: 2.99999 gives 3, -0.5 gives
    // 0. Not-a-number gives 0 and results beyond int saturate.
    static int ToInt(double value);

protected:
    void OnUnregisterVariable(const CVariableBase* variable) override;
    void UpdateMap(const CVariableBase* variable);
    void UpdateParent(VariableChangeSet& changed) const;

private:
    CVariableBase* m_owner;
    std::set<const CVariableBase*> m_usedVariables;
    std::map<std::string, double> m_values;
    double m_result = 0.0;
    COperation m_operation;
    // Set while this equation computes: a change that comes back to it
    // through its own result is a cycle of equations and ends here.
    bool m_computing = false;
};
