#include "variables/VariableWriter.h"

#include "variables/CAssignedVariableCollection.h"
#include "variables/CVariableCollection.h"

namespace {

// The typed write lookup of the collection, or null without a collection.
template <typename T>
CVariable<T>* Writable(const CAssignedVariableCollection* assigned,
                       CVariable<T>* (CAssignedVariableCollection::*lookup)(const char*) const, const char* id)
{
    return assigned ? (assigned->*lookup)(id) : nullptr;
}

// The caller's change set, or one of the call's own that is delivered when
// the call succeeds and freed when it does not.
class ChangeBatch {
public:
    explicit ChangeBatch(VariableChangeSet* callers) : m_callers(callers)
    {
        if (!callers)
            m_own = std::make_unique<VariableChangeSet>();
    }
    VariableChangeSet& Set() { return m_callers ? *m_callers : *m_own; }
    // Null when the set is the caller's: the caller delivers it.
    std::unique_ptr<VariableChangeSet> TakeOwn() { return std::move(m_own); }

private:
    VariableChangeSet* m_callers;
    std::unique_ptr<VariableChangeSet> m_own;
};

} // namespace

template <typename T>
bool VariableWriter::Update(CVariable<T>* variable, const T& value, VariableChangeSet* changed) const
{
    if (!variable)
        return false;
    ChangeBatch batch(changed);
    if (!variable->SetValue(value, batch.Set()))
        return false;
    if (auto own = batch.TakeOwn())
        UpdateVarMultiple(std::move(own), false);
    return true;
}

template <typename T>
bool VariableWriter::Set(CVariable<T>* variable, const T& value) const
{
    if (!variable)
        return false;
    VariableChangeSet changed;
    return variable->SetValue(value, changed);
}

bool VariableWriter::UpdateVariable(const char* id, const std::wstring& value, VariableChangeSet* changed) const
{
    return Update(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteString, id), value, changed);
}

bool VariableWriter::UpdateVariable(const char* id, const std::vector<int>& value, VariableChangeSet* changed) const
{
    return Update(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteArray, id), value, changed);
}

bool VariableWriter::UpdateVariable(const char* id, const UCurve& value, VariableChangeSet* changed) const
{
    return Update(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteCurve, id), value, changed);
}

bool VariableWriter::UpdateVariable(const char* id, const UGainCurve& value, VariableChangeSet* changed) const
{
    return Update(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteGainCurve, id), value, changed);
}

bool VariableWriter::UpdateVariable(const char* id, const UPoint& value, VariableChangeSet* changed) const
{
    return Update(Writable(m_assignedVariables, &CAssignedVariableCollection::WritePoint, id), value, changed);
}

bool VariableWriter::UpdateVariable(const char* id, const URect& value, VariableChangeSet* changed) const
{
    return Update(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteRect, id), value, changed);
}

bool VariableWriter::UpdateVariable(const char* id, int value, VariableChangeSet* changed) const
{
    return Update(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteInt, id), value, changed);
}

bool VariableWriter::UpdateVariable(const char* id, COLORREF value, VariableChangeSet* changed) const
{
    return Update(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteColor, id), UColor(value),
                  changed);
}

bool VariableWriter::UpdateVariable(const char* id, bool value, VariableChangeSet* changed) const
{
    return Update(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteBoolean, id), value, changed);
}

bool VariableWriter::SetVariable(const char* id, int value) const
{
    return Set(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteInt, id), value);
}

bool VariableWriter::SetVariable(const char* id, bool value) const
{
    return Set(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteBoolean, id), value);
}

bool VariableWriter::SetVariable(const char* id, COLORREF value) const
{
    return Set(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteColor, id), UColor(value));
}

bool VariableWriter::SetVariable(const char* id, const wchar_t* value) const
{
    if (!value)
        return false;
    return Set(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteString, id), std::wstring(value));
}

bool VariableWriter::SetVariable(const char* id, const UPoint& value) const
{
    return Set(Writable(m_assignedVariables, &CAssignedVariableCollection::WritePoint, id), value);
}

bool VariableWriter::SetVariable(const char* id, const URect& value) const
{
    return Set(Writable(m_assignedVariables, &CAssignedVariableCollection::WriteRect, id), value);
}

bool VariableWriter::UpdateNearAsPossible(const char* id, int value, VariableChangeSet* changed) const
{
    CVariable<int>* variable = Writable(m_assignedVariables, &CAssignedVariableCollection::WriteInt, id);
    if (!variable)
        return false;
    ChangeBatch batch(changed);
    bool accepted = variable->SetValue(value, batch.Set());
    if (!accepted) {
        int min = 0;
        int max = 0;
        // A refused value inside the span of the ranges stays refused.
        if (!variable->GetRangeMinMax(min, max) || (value >= min && value <= max))
            return false;
        accepted = variable->SetValue(value < min ? min : max, batch.Set());
    }
    if (!accepted)
        return false;
    if (auto own = batch.TakeOwn())
        UpdateVarMultiple(std::move(own), false);
    return true;
}

bool VariableWriter::Increment(const char* id, bool wrap, const char* linkedId) const
{
    return Step(id, wrap, linkedId, true);
}

bool VariableWriter::Decrement(const char* id, bool wrap, const char* linkedId) const
{
    return Step(id, wrap, linkedId, false);
}

bool VariableWriter::Step(const char* id, bool wrap, const char* linkedId, bool up) const
{
    CVariable<int>* variable = Writable(m_assignedVariables, &CAssignedVariableCollection::WriteInt, id);
    if (!variable)
        return false;
    auto changed = std::make_unique<VariableChangeSet>();
    const int next = up ? variable->TestIncrement(wrap) : variable->TestDecrement(wrap);
    if (next == variable->GetValue())
        return false;
    // Past the tests, as the variable's equation would store it.
    variable->SetValueNoCheck(next, *changed);
    if (linkedId) {
        if (CVariable<int>* linked = Writable(m_assignedVariables, &CAssignedVariableCollection::WriteInt, linkedId))
            linked->SetValue(next, *changed);
    }
    UpdateVarMultiple(std::move(changed), false);
    return true;
}

int VariableWriter::PreIncrement(const char* id, bool wrap) const
{
    return PreStep(id, wrap, true);
}

int VariableWriter::PreDecrement(const char* id, bool wrap) const
{
    return PreStep(id, wrap, false);
}

int VariableWriter::PreStep(const char* id, bool wrap, bool up) const
{
    const CVariable<int>* variable = Writable(m_assignedVariables, &CAssignedVariableCollection::WriteInt, id);
    if (!variable)
        return -1;
    return up ? variable->TestIncrement(wrap) : variable->TestDecrement(wrap);
}

bool VariableWriter::UpdateVarMultiple(std::unique_ptr<VariableChangeSet> changed, bool synchronous)
{
    return CVariableCollection::UpdateVariables(
        std::move(changed), synchronous ? CVariableCollection::UPDATE_SEND : CVariableCollection::UPDATE_POST);
}
