#include "variables/VariableReader.h"

#include "variables/CAssignedVariableCollection.h"

const KvzProbe* VariableReader::m_probe = nullptr;

namespace {

// The typed read lookup of the collection, or null without a collection.
template <typename T>
const CVariable<T>* Read(const CAssignedVariableCollection* assigned,
                         const CVariable<T>* (CAssignedVariableCollection::*lookup)(const char*) const, const char* id)
{
    return assigned ? (assigned->*lookup)(id) : nullptr;
}

void NoteChange(bool changedValue, bool* changed)
{
    if (changedValue && changed)
        *changed = true;
}

} // namespace

int VariableReader::GetIntVariable(const char* id, int fallback, int previous, bool* changed, bool* changed2) const
{
    const CVariable<int>* variable = Read(m_assignedVariables, &CAssignedVariableCollection::ReadInt, id);
    if (!variable)
        return fallback;
    const int value = variable->GetValue();
    NoteChange(value != previous, changed);
    NoteChange(value != previous, changed2);
    return value;
}

bool VariableReader::GetBoolVariable(const char* id, bool fallback, bool previous, bool* changed) const
{
    const CVariable<bool>* variable = Read(m_assignedVariables, &CAssignedVariableCollection::ReadBoolean, id);
    if (!variable)
        return fallback;
    NoteChange(variable->GetValue() != previous, changed);
    return variable->GetValue();
}

COLORREF VariableReader::GetColorVariable(const char* id, COLORREF fallback) const
{
    const CVariable<UColor>* variable = Read(m_assignedVariables, &CAssignedVariableCollection::ReadColor, id);
    return variable ? variable->GetValue().ToColorRef() : fallback;
}

void VariableReader::GetCurveVariable(const char* id, UCurve& out) const
{
    const CVariable<UCurve>* variable = Read(m_assignedVariables, &CAssignedVariableCollection::ReadCurve, id);
    out = variable ? variable->GetValue() : UCurve();
}

void VariableReader::GetGainVariable(const char* id, UGainCurve& out) const
{
    const CVariable<UGainCurve>* variable = Read(m_assignedVariables, &CAssignedVariableCollection::ReadGainCurve, id);
    out = variable ? variable->GetValue() : UGainCurve(0);
}

UPoint VariableReader::GetPointVariable(const char* id, const UPoint& fallback) const
{
    const CVariable<UPoint>* variable = Read(m_assignedVariables, &CAssignedVariableCollection::ReadPoint, id);
    return variable ? variable->GetValue() : fallback;
}

URect VariableReader::GetRectVariable(const char* id, const URect& fallback) const
{
    const CVariable<URect>* variable = Read(m_assignedVariables, &CAssignedVariableCollection::ReadRect, id);
    return variable ? variable->GetValue() : fallback;
}

std::wstring VariableReader::GetStringVariable(const char* id, const wchar_t* fallback) const
{
    const CVariable<std::wstring>* variable = Read(m_assignedVariables, &CAssignedVariableCollection::ReadString, id);
    if (variable)
        return variable->GetValue();
    return fallback ? std::wstring(fallback) : std::wstring();
}

void VariableReader::GetArrayVariable(const char* id, std::vector<int>& out) const
{
    const auto* variable = Read(m_assignedVariables, &CAssignedVariableCollection::ReadArray, id);
    out = variable ? variable->GetValue() : std::vector<int>();
}

std::vector<const CVariableBase*> VariableReader::GetListenVariables() const
{
    return m_assignedVariables ? m_assignedVariables->GetListenVariables() : std::vector<const CVariableBase*>();
}
