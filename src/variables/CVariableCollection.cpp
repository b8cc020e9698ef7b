#include "variables/CVariableCollection.h"

#include "platform/Window.h"

HWND CVariableCollection::m_hwnd = nullptr;
UINT CVariableCollection::m_message = 0;
CVariableCollection::VariableUpdateType CVariableCollection::m_updateOverride = CVariableCollection::UPDATE_NONE;

CVariableCollection::~CVariableCollection()
{
    CVariableCollection::RemoveAll();
}

void CVariableCollection::RemoveAll()
{
    m_optimizationsLocked = false;
    // Taken out of the store first, so that a listener told of a dying
    // variable finds none of them any more.
    VariableMap dying;
    dying.swap(m_variables);
    ++m_generation;
    for (auto& entry : dying)
        entry.second.reset();
    ++m_generation;
}

void CVariableCollection::Delete(std::unique_ptr<CVariableBase> variable)
{
    ++m_generation;
    variable.reset();
    // Whatever a listener of the dying variable resolved meanwhile must be
    // resolved again.
    ++m_generation;
}

CVariableBase* CVariableCollection::NewVariable(const VarInfo& info, ESource source)
{
    if (info.m_isAlias)
        return new CAlias(info, source);
    switch (info.m_type) {
    case VARTYPE_INTEGER:
        return new CVariable<int>(info, source);
    case VARTYPE_FLOAT:
        return new CVariable<float>(info, source);
    case VARTYPE_STRING:
        return new CVariable<std::wstring>(info, source);
    case VARTYPE_GAINCURVE:
        return new CVariable<UGainCurve>(info, source);
    case VARTYPE_RECTANGLE:
        return new CVariable<URect>(info, source);
    case VARTYPE_CURVE:
        return new CVariable<UCurve>(info, source);
    case VARTYPE_COLOR:
        return new CVariable<UColor>(info, source);
    case VARTYPE_BOOLEAN:
        return new CVariable<bool>(info, source);
    case VARTYPE_ARRAY:
        return new CVariable<std::vector<int>>(info, source);
    case VARTYPE_POINT:
        return new CVariable<UPoint>(info, source);
    case VARTYPE_SCANCONVERT:
        return new CVariable<UScanConvert>(info, source);
    default:
        return nullptr;
    }
}

CVariableBase* CVariableCollection::CreateVariable(const kvzXMLNode& element, ESource source)
{
    VarInfo info;
    info.Load(element);
    CVariableBase* variable = NewVariable(info, source);
    if (variable)
        Add(variable);
    return variable;
}

void CVariableCollection::Add(CVariableBase* variable)
{
    if (!variable)
        return;
    std::unique_ptr<CVariableBase> owned(variable);
    AttachCallbacks(variable);
    auto it = m_variables.find(variable->GetID());
    if (it == m_variables.end()) {
        m_variables.emplace(variable->GetID(), std::move(owned));
        ++m_generation;
        return;
    }
    if (it->second.get() == variable) {
        owned.release(); // already ours
        return;
    }
    // The earlier variable goes: its listeners are told and let go of it.
    std::unique_ptr<CVariableBase> earlier = std::move(it->second);
    it->second = std::move(owned);
    Delete(std::move(earlier));
}

void CVariableCollection::AttachCallbacks(CVariableBase* variable) const
{
    auto text = m_stringCallbacks.find(variable->GetID());
    if (text != m_stringCallbacks.end()) {
        if (auto* typed = VariableCast<std::wstring>(variable, VARTYPE_STRING))
            typed->SetValidationCallback(text->second);
    }
    auto number = m_intCallbacks.find(variable->GetID());
    if (number != m_intCallbacks.end()) {
        if (auto* typed = VariableCast<int>(variable, VARTYPE_INTEGER))
            typed->SetValidationCallback(number->second);
    }
}

void CVariableCollection::AddCallback(const char* id, IntCallback callback)
{
    if (!id)
        return;
    m_intCallbacks[id] = callback;
    if (auto* variable = FindIntVariable(id))
        variable->SetValidationCallback(callback);
}

void CVariableCollection::AddCallback(const char* id, StringCallback callback)
{
    if (!id)
        return;
    m_stringCallbacks[id] = callback;
    if (auto* variable = FindStringVariable(id))
        variable->SetValidationCallback(callback);
}

CVariableBase* CVariableCollection::FindVariable(const char* id, bool followAliases) const
{
    return FindThroughAliases(m_variables, id, followAliases, CAlias::TargetID);
}

CVariableBase* CVariableCollection::GetVariable(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= m_variables.size())
        return nullptr;
    auto it = m_variables.begin();
    std::advance(it, position);
    return it->second.get();
}

EVariableType CVariableCollection::GetVariableType(const char* id) const
{
    const CVariableBase* variable = FindVariable(id, true);
    return variable ? variable->GetType() : static_cast<EVariableType>(-1);
}

std::wstring CVariableCollection::GetVariableValue(const std::string& id) const
{
    const CVariableBase* variable = FindVariable(id.c_str(), true);
    return variable ? variable->GetValueString() : std::wstring();
}

template <typename T>
bool CVariableCollection::Set(const char* id, const T& value, EVariableType type, VariableChangeSet* changed,
                              VariableUpdateType updateType) const
{
    return SetVariableValue<T>(FindVariable(id, true), value, type, changed, updateType);
}

bool CVariableCollection::SetVariable(const char* id, int value, VariableChangeSet* changed,
                                      VariableUpdateType type) const
{
    return Set<int>(id, value, VARTYPE_INTEGER, changed, type);
}

bool CVariableCollection::SetVariable(const char* id, float value, VariableChangeSet* changed,
                                      VariableUpdateType type) const
{
    return Set<float>(id, value, VARTYPE_FLOAT, changed, type);
}

bool CVariableCollection::SetVariable(const char* id, const std::wstring& value, VariableChangeSet* changed,
                                      VariableUpdateType type) const
{
    return Set<std::wstring>(id, value, VARTYPE_STRING, changed, type);
}

bool CVariableCollection::SetVariable(const char* id, const UGainCurve& value, VariableChangeSet* changed,
                                      VariableUpdateType type) const
{
    return Set<UGainCurve>(id, value, VARTYPE_GAINCURVE, changed, type);
}

bool CVariableCollection::SetVariable(const char* id, const URect& value, VariableChangeSet* changed,
                                      VariableUpdateType type) const
{
    return Set<URect>(id, value, VARTYPE_RECTANGLE, changed, type);
}

bool CVariableCollection::SetVariable(const char* id, const UCurve& value, VariableChangeSet* changed,
                                      VariableUpdateType type) const
{
    return Set<UCurve>(id, value, VARTYPE_CURVE, changed, type);
}

bool CVariableCollection::SetVariable(const char* id, const UColor& value, VariableChangeSet* changed,
                                      VariableUpdateType type) const
{
    return Set<UColor>(id, value, VARTYPE_COLOR, changed, type);
}

bool CVariableCollection::SetVariable(const char* id, bool value, VariableChangeSet* changed,
                                      VariableUpdateType type) const
{
    return Set<bool>(id, value, VARTYPE_BOOLEAN, changed, type);
}

bool CVariableCollection::SetVariable(const char* id, const std::vector<int>& value, VariableChangeSet* changed,
                                      VariableUpdateType type) const
{
    return Set<std::vector<int>>(id, value, VARTYPE_ARRAY, changed, type);
}

bool CVariableCollection::SetVariable(const char* id, const UPoint& value, VariableChangeSet* changed,
                                      VariableUpdateType type) const
{
    return Set<UPoint>(id, value, VARTYPE_POINT, changed, type);
}

bool CVariableCollection::UpdateVariables(std::unique_ptr<VariableChangeSet> changed, VariableUpdateType type)
{
    if (!changed)
        return false;
    const VariableUpdateType effective = m_updateOverride != UPDATE_NONE ? m_updateOverride : type;
    if (changed->empty() || !platform::isWindow(m_hwnd))
        return false;
    const LPARAM set = reinterpret_cast<LPARAM>(changed.get());
    bool delivered = false;
    if (effective == UPDATE_SEND)
        delivered = platform::sendMessage(m_hwnd, m_message, 0, set);
    else if (effective == UPDATE_POST)
        delivered = platform::postMessage(m_hwnd, m_message, 0, set);
    if (delivered)
        changed.release(); // the window owns it now
    return delivered;
}

void CVariableCollection::SetMessaging(HWND window, UINT message)
{
    m_hwnd = window;
    m_message = message;
}

CVariableCollection::VariableUpdateType CVariableCollection::SetUpdateOverride(VariableUpdateType type)
{
    const VariableUpdateType previous = m_updateOverride;
    m_updateOverride = type;
    return previous;
}

void CVariableCollection::ValidateCallbacks(VariableChangeSet& changed) const
{
    for (const auto& [id, callback] : m_stringCallbacks) {
        CVariable<std::wstring>* variable = FindStringVariable(id.c_str());
        if (variable && !callback(variable->GetValue()))
            variable->Increment(true, changed);
    }
    for (const auto& [id, callback] : m_intCallbacks) {
        CVariable<int>* variable = FindIntVariable(id.c_str());
        if (!variable)
            continue;
        if (!callback(variable->GetValue()))
            variable->StoreIfChanged(variable->TestDecrement(false), changed);
        if (!callback(variable->GetValue()))
            variable->StoreIfChanged(variable->TestIncrement(false), changed);
    }
}

void CVariableCollection::ClearBoundaries(ESource source)
{
    for (auto& entry : m_variables) {
        if (entry.second->GetSource() == source)
            entry.second->ClearBoundaries();
    }
}

CAlias* CVariableCollection::MakeOptimizable(CVariableBase* variable)
{
    if (variable->IsAlias())
        return static_cast<CAlias*>(variable);
    if (m_optimizationsLocked)
        return nullptr;
    // Takes the plain variable's place, which deletes it; its listeners let
    // go of it.
    auto* alias = new CAlias(variable->GetInfo(), variable->GetSource());
    Add(alias);
    return alias;
}

CVariableBase* CVariableCollection::FindVariable(const char* id, CVariableBase* optimizationVariable,
                                                 const std::wstring& optimizationValue, std::set<CAlias*>* aliases)
{
    if (!optimizationVariable)
        return FindVariable(id, true);
    if (!id)
        return nullptr;
    auto it = m_variables.find(id);
    if (it == m_variables.end())
        return nullptr;
    CVariableBase* variable = it->second.get();
    // A variable cannot select its own cases.
    if (variable == optimizationVariable)
        return nullptr;
    CAlias* alias = MakeOptimizable(variable);
    if (!alias)
        return variable;
    alias->SetOptimization(optimizationVariable, optimizationValue);
    if (aliases)
        aliases->insert(alias);
    const std::string childId = alias->GetValue();
    if (CVariableBase* child = FindVariable(childId.c_str(), false))
        return child;
    VarInfo info = alias->GetInfo();
    info.m_ID = childId;
    CVariableBase* child = NewVariable(info, alias->GetSource());
    if (!child)
        return nullptr;
    Add(child);
    alias->AddChild(child, this);
    return child;
}
