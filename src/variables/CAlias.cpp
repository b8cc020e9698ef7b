#include "variables/CAlias.h"

#include "variables/CVariableCollection.h"
#include "variables/ReentryGuard.h"

#include "foundation/kvzString.h"

#include <algorithm>

CAlias::CAlias(const VarInfo& info, ESource source) : CVariable<std::string>(info, source) {}

CAlias::~CAlias()
{
    m_children.clear();
    EndListening();
}

std::string CAlias::GetAliasID(const std::string& id, const std::string& optimizationId,
                               const std::wstring& optimizationValue)
{
    return id + "?" + optimizationId + "?" + static_cast<const char*>(kvzString(optimizationValue));
}

std::string CAlias::GetVarID(const std::string& key)
{
    return key.substr(0, key.find('?'));
}

std::string CAlias::GetOptID(const std::string& key)
{
    const std::size_t first = key.find('?');
    if (first == std::string::npos)
        return key;
    const std::size_t last = key.rfind('?');
    return key.substr(first + 1, last > first ? last - first - 1 : 0);
}

std::wstring CAlias::GetOptValue(const std::string& key)
{
    const std::size_t last = key.rfind('?');
    const std::string value = last == std::string::npos ? key : key.substr(last + 1);
    return static_cast<const wchar_t*>(kvzString(value));
}

bool CAlias::IsOptimizedVarID(const std::string& key)
{
    return key.find('?') != std::string::npos;
}

const CVariableBase* CAlias::Resolve(const CVariableBase* variable)
{
    std::vector<const CVariableBase*> visited;
    while (variable && variable->IsAlias()) {
        if (std::find(visited.begin(), visited.end(), variable) != visited.end())
            return nullptr;
        visited.push_back(variable);
        variable = static_cast<const CAlias*>(variable)->GetCurrentChild();
    }
    return variable;
}

bool CAlias::SetOptimization(CVariableBase* optimizationVariable, const std::wstring& optimizationValue)
{
    if (m_optVariable && m_optVariable != optimizationVariable)
        return false;
    if (!optimizationVariable)
        return false;
    if (!m_optVariable) {
        m_optVariable = optimizationVariable;
        ListenTo(optimizationVariable);
    }
    const std::string key = GetAliasID(GetID(), optimizationVariable->GetID(), optimizationValue);
    m_children[optimizationValue] = key;
    StoreWithoutNotice(key);
    return true;
}

std::string CAlias::ChildFor(const std::wstring& optimizationValue) const
{
    // A value without a case stands for no variable.
    auto it = m_children.find(optimizationValue);
    return it == m_children.end() ? std::string() : it->second;
}

void CAlias::RefreshOptValue()
{
    if (!m_optVariable)
        return;
    const std::string child = ChildFor(m_optVariable->GetValueString());
    if (child == GetValue())
        return;
    StoreWithoutNotice(child);
    VariableChangeSet changed;
    NotifyListeners(changed);
}

bool CAlias::GetOptimizationIDs(std::vector<const char*>& ids) const
{
    if (!m_optVariable)
        return false;
    for (const auto& entry : m_children)
        ids.push_back(entry.second.c_str());
    return true;
}

void CAlias::AddChild(CVariableBase* child, const CVariableCollection* collection)
{
    if (child && m_listenedChildren.insert(child).second)
        ListenTo(child);
    m_childCollection = collection;
}

const CVariableBase* CAlias::GetCurrentChild() const
{
    if (!m_childCollection)
        return nullptr;
    return m_childCollection->FindVariable(GetValue().c_str(), false);
}

void CAlias::OnVariableChanged(VariableChangeSet& changed)
{
    if (m_forwarding) {
        m_changedAgain = true;
        return;
    }
    ReentryGuard guard(m_forwarding);
    // A change that reaches the alias while it passes one on (a listener of
    // the alias changed the optimization variable again) is taken in another
    // round; aliases that stand for each other in a ring stop after a few.
    for (int round = 0; round < kMaxRounds; ++round) {
        m_changedAgain = false;
        Forward(changed);
        if (!m_changedAgain)
            return;
    }
}

void CAlias::Forward(VariableChangeSet& changed)
{
    if (m_optVariable && changed.count(m_optVariable))
        SetValue(ChildFor(m_optVariable->GetValueString()), changed);
    const CVariableBase* child = GetCurrentChild();
    if (child && changed.count(child))
        NotifyListeners(changed);
}

bool CAlias::SetValueString(const std::wstring& text, const CVariableCollection* collection)
{
    if (!CVariable<std::string>::SetValueString(text, collection))
        return false;
    if (!collection)
        return true;
    if (CVariableBase* target = collection->FindVariable(GetValue().c_str(), false))
        AddChild(target, collection);
    return true;
}

void CAlias::OnUnregisterVariable(const CVariableBase* variable)
{
    m_listenedChildren.erase(variable);
    // An optimization variable replaced in its store (turned into an alias
    // itself, or added again) must not be read after it is gone; the alias
    // keeps its cases and its current child.
    if (variable == m_optVariable)
        m_optVariable = nullptr;
}
