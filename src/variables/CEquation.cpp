/*
 * Caches the result of an expression by copying the current values of the variables it names into
 * a map and evaluating the parsed tree against that map. Construction folds constants, binds the
 * variables, fills the map, evaluates and then writes the owner; the order matters because
 * evaluation reads only the map. Later changes take the same path but refresh just the changed
 * entries. The getters convert the cached result and evaluate nothing.
 */
#include "variables/CEquation.h"

#include "variables/CAlias.h"
#include "variables/CVariable.h"
#include "variables/CVariableCollection.h"
#include "variables/ReentryGuard.h"

#include <climits>
#include <cmath>

CEquation::CEquation(const std::string& expression, CVariableBase* owner, const CVariableCollection* collection)
    : m_owner(owner), m_operation(expression)
{
    m_operation.Reduce();
    std::set<std::string> ids;
    m_operation.GetStringIDs(ids);
    if (collection) {
        for (const std::string& id : ids) {
            CVariableBase* variable = collection->FindVariable(id.c_str(), false);
            // A name without a variable gets no map entry, so its leaf counts as 0.
            if (!variable)
                continue;
            ListenTo(variable);
            m_usedVariables.insert(variable);
            UpdateMap(variable);
        }
    }
    ReentryGuard guard(m_computing);
    m_result = m_operation.Evaluate(&m_values);
    if (m_owner) {
        VariableChangeSet changed;
        UpdateParent(changed);
    }
}

CEquation::~CEquation()
{
    EndListening();
}

float CEquation::GetValueFloat() const
{
    return static_cast<float>(m_result);
}

int CEquation::GetValueInt() const
{
    return ToInt(m_result);
}

int CEquation::ToInt(double value)
{
    // Not-a-number fails both range comparisons below and would reach the cast, which is undefined
    // for it.
    if (std::isnan(value))
        return 0;
    const double nudged = value >= 0.0 ? value + 0.00001 : value - 0.00001;
    if (nudged >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (nudged <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(nudged);
}

void CEquation::OnVariableChanged(VariableChangeSet& changed)
{
    if (m_computing)
        return;
    ReentryGuard guard(m_computing);
    for (const CVariableBase* variable : m_usedVariables) {
        if (changed.count(variable))
            UpdateMap(variable);
    }
    m_result = m_operation.Evaluate(&m_values);
    if (m_owner)
        UpdateParent(changed);
}

void CEquation::OnUnregisterVariable(const CVariableBase* variable)
{
    // Only the pointer goes; the last value stays in m_values, so later evaluations still use it.
    m_usedVariables.erase(variable);
}

void CEquation::UpdateMap(const CVariableBase* variable)
{
    const CVariableBase* holder = CAlias::Resolve(variable);
    if (!holder)
        return;
    // The key is the ID of the variable itself, not of the holder behind an alias, because leaves
    // look up the name written in the expression.
    const std::string& key = variable->GetID();
    if (auto* integer = VariableCast<int>(holder, VARTYPE_INTEGER)) {
        m_values[key] = integer->GetValue();
    } else if (auto* number = VariableCast<float>(holder, VARTYPE_FLOAT)) {
        m_values[key] = number->GetValue();
    } else if (auto* rect = VariableCast<URect>(holder, VARTYPE_RECTANGLE)) {
        // Four entries match the keys of edge references: "{r}:left" looks up "r?left". A plain
        // "{r}" finds nothing and gives 0.
        const URect& r = rect->GetValue();
        m_values[key + "?left"] = r.left;
        m_values[key + "?top"] = r.top;
        m_values[key + "?right"] = r.right;
        m_values[key + "?bottom"] = r.bottom;
    }
}

void CEquation::UpdateParent(VariableChangeSet& changed) const
{
    if (auto* integer = VariableCast<int>(m_owner, VARTYPE_INTEGER)) {
        integer->SetValueNoCheck(ToInt(m_result), changed);
    } else if (auto* number = VariableCast<float>(m_owner, VARTYPE_FLOAT)) {
        number->SetValueNoCheck(static_cast<float>(m_result), changed);
    }
}
