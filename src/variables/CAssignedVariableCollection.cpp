#include "variables/CAssignedVariableCollection.h"

#include "variables/CVariableCollection.h"
#include "variables/ReentryGuard.h"

#include "foundation/kvzXMLNode.h"
#include "sysutil/VariableUtility.h"

namespace {

ESource SourceAttribute(const kvzXMLNode& element)
{
    return VariableUtility::StringToSource(element.getAttribute(L"source", L"").c_str());
}

template <typename Entry>
Entry ReadEntry(const kvzXMLNode& element)
{
    Entry entry;
    entry.info.Load(element);
    entry.value = element.getAttribute(L"value", L"");
    entry.source = SourceAttribute(element);
    return entry;
}

// The ids of every variable the alias can stand for: its children when it
// is optimized, else its value. They point into the alias.
std::vector<const char*> TargetIds(const CAlias* alias)
{
    std::vector<const char*> ids;
    if (!alias->GetOptimizationIDs(ids))
        ids.push_back(alias->GetValue().c_str());
    return ids;
}

} // namespace

CAssignedVariableCollection::~CAssignedVariableCollection()
{
    RemoveAll();
}

void CAssignedVariableCollection::RemoveAll()
{
    m_variables.clear();
    m_access.clear();
    m_assigned.clear();
    m_description.reset();
    m_permissions.clear();
    m_permissionsSet = false;
    m_stamps.clear();
    ++m_generation;
    // Deleted after the maps are empty: listeners told of a dying variable
    // may look variables up and must not find the dying ones.
    std::map<const CVariableBase*, std::unique_ptr<CVariableBase>> dying;
    dying.swap(m_owned);
    dying.clear();
}

void CAssignedVariableCollection::Initialize(const kvzXMLNode& description, const SourceMap& sources)
{
    RemoveAll();
    auto read = std::make_unique<Description>();
    read->sources = sources;
    const kvzXMLNode optimizations = description.getChildByName(L"optimizations", false);
    for (kvzXMLNode element = optimizations.getFirstChild(); element.isValid(); ++element) {
        OptimizationCase optimizationCase;
        optimizationCase.id = element.getAttributeANSI(L"id", "");
        optimizationCase.source = SourceAttribute(element);
        optimizationCase.value = element.getAttribute(L"value", L"");
        for (kvzXMLNode entry = element.getFirstChild(); entry.isValid(); ++entry)
            optimizationCase.entries.push_back(ReadEntry<Entry>(entry));
        read->cases.push_back(std::move(optimizationCase));
    }
    const kvzXMLNode variables = description.getChildByName(L"variables", false);
    for (kvzXMLNode entry = variables.getFirstChild(); entry.isValid(); ++entry)
        read->variables.push_back(ReadEntry<Entry>(entry));
    m_description = std::move(read);
    Build();
}

void CAssignedVariableCollection::Build() const
{
    ReentryGuard building(m_building);
    // Stamped first: a store that changes while the collection resolves
    // makes the next use resolve once more.
    StampStores();
    m_variables.clear();
    m_access.clear();
    m_assigned.clear();
    const SourceMap& sources = m_description->sources;

    std::set<CAlias*> aliases;
    for (const OptimizationCase& optimizationCase : m_description->cases) {
        CVariableBase* optimizationVariable =
            FindVariable(optimizationCase.id.c_str(), optimizationCase.source, sources);
        if (!optimizationVariable)
            continue;
        for (const Entry& entry : optimizationCase.entries)
            LoadVariableValue(entry, sources, optimizationVariable, optimizationCase.value, &aliases);
    }
    for (CAlias* alias : aliases)
        alias->RefreshOptValue();
    for (const Entry& entry : m_description->variables)
        LoadVariableValue(entry, sources, nullptr, std::wstring(), nullptr);

    if (m_permissionsSet)
        ApplyPermissions();
    ++m_generation;
}

void CAssignedVariableCollection::StampStores() const
{
    m_stamps.clear();
    for (const auto& [source, store] : m_description->sources) {
        if (store)
            m_stamps.push_back({store, store->GetGeneration()});
    }
}

bool CAssignedVariableCollection::StoresChanged() const
{
    for (const StoreStamp& stamp : m_stamps) {
        if (stamp.store->GetGeneration() != stamp.generation)
            return true;
    }
    return false;
}

void CAssignedVariableCollection::EnsureCurrent() const
{
    if (!m_description || m_building || !StoresChanged())
        return;
    OwnedPool pool;
    for (auto& entry : m_owned)
        pool.emplace(entry.second->GetID(), std::move(entry.second));
    m_owned.clear();
    m_pool = &pool;
    Build();
    m_pool = nullptr;
    // What the description no longer makes (a case whose optimization
    // variable is gone) goes now, after the maps are complete.
    pool.clear();
}

CVariableBase* CAssignedVariableCollection::TakeOrCreate(const VarInfo& info, ESource source, bool alias,
                                                         bool& created) const
{
    created = false;
    if (m_pool) {
        auto [first, last] = m_pool->equal_range(info.m_ID);
        for (auto it = first; it != last; ++it) {
            if (it->second->IsAlias() != alias || it->second->GetType() != info.m_type)
                continue;
            CVariableBase* variable = it->second.release();
            m_pool->erase(it);
            return variable;
        }
    }
    created = true;
    if (alias && !info.m_isAlias)
        return new CAlias(info, source);
    return CVariableCollection::NewVariable(info, source);
}

void CAssignedVariableCollection::Add(CVariableBase* variable, bool owned) const
{
    m_variables[variable->GetID()] = variable;
    m_assigned.insert(variable);
    if (owned)
        m_owned.emplace(variable, std::unique_ptr<CVariableBase>(variable));
}

CVariableBase* CAssignedVariableCollection::FindVariable(const char* id, ESource source, const SourceMap& sources)
{
    auto it = sources.find(source);
    if (!id || it == sources.end() || !it->second)
        return nullptr;
    return it->second->FindVariable(id, false);
}

CVariableBase* CAssignedVariableCollection::FindVariable(const char* id, bool resolveAliases) const
{
    return FindThroughAliases(m_variables, id, resolveAliases, CAlias::TargetID);
}

CAlias* CAssignedVariableCollection::FindAlias(const char* id) const
{
    CVariableBase* variable = FindVariable(id, false);
    return variable && variable->IsAlias() ? static_cast<CAlias*>(variable) : nullptr;
}

void CAssignedVariableCollection::AddVariable(const char* id, ESource source, const SourceMap& sources) const
{
    std::set<const CVariableBase*> visited;
    AddVariable(id, source, sources, visited);
}

void CAssignedVariableCollection::AddVariable(const char* id, ESource source, const SourceMap& sources,
                                              std::set<const CVariableBase*>& visited) const
{
    CVariableBase* variable = FindVariable(id, source, sources);
    if (!variable)
        return;
    Add(variable, false);
    // The descriptions hold no ring of aliases, but one must end the walk,
    // not hang it.
    if (!variable->IsAlias() || !visited.insert(variable).second)
        return;
    // A borrowed alias brings along every variable it can stand for.
    for (const char* target : TargetIds(static_cast<const CAlias*>(variable)))
        AddVariable(target, source, sources, visited);
}

void CAssignedVariableCollection::LoadVariableValue(const Entry& entry, const SourceMap& sources,
                                                    CVariableBase* optimizationVariable,
                                                    const std::wstring& optimizationValue,
                                                    std::set<CAlias*>* aliases) const
{
    VarInfo info = entry.info;
    if (info.m_isAlias && (entry.source == -1 || entry.value.empty()))
        return;

    if (optimizationVariable) {
        CAlias* alias = FindAlias(info.m_ID.c_str());
        if (!alias) {
            bool created = false;
            alias = static_cast<CAlias*>(TakeOrCreate(info, entry.source, true, created));
            Add(alias, true);
        }
        // Refused for an alias that another optimization variable already
        // switches: the value then lands on that alias's current child.
        alias->SetOptimization(optimizationVariable, optimizationValue);
        if (aliases)
            aliases->insert(alias);
        info.m_ID = alias->GetValue();
    }

    CVariableBase* variable = FindVariable(info.m_ID.c_str(), false);
    bool created = false;
    if (!variable) {
        variable = TakeOrCreate(info, entry.source, info.m_isAlias, created);
        if (!variable)
            return;
        Add(variable, true);
    }
    // Resolving again keeps the values the client has given its variables
    // since, and leaves the stores' values alone.
    if (!m_pool || created)
        CVariableCollection::SetValueString(variable, entry.value, nullptr);

    if (variable->IsAlias())
        AddVariable(static_cast<const CAlias*>(variable)->GetValue().c_str(), entry.source, sources);
}

EVarAccess CAssignedVariableCollection::GetAccess(const CVariableBase* variable) const
{
    auto it = m_access.find(variable);
    return it == m_access.end() ? static_cast<EVarAccess>(-1) : it->second;
}

void CAssignedVariableCollection::SetAccess(const char* id, EVarAccess access) const
{
    std::set<const CVariableBase*> visited;
    SetAccess(id, access, visited);
}

void CAssignedVariableCollection::SetAccess(const char* id, EVarAccess access,
                                            std::set<const CVariableBase*>& visited) const
{
    CVariableBase* variable = FindVariable(id, false);
    if (!variable)
        return;
    auto [it, added] = m_access.emplace(variable, access);
    if (!added && it->second != access)
        it->second = static_cast<EVarAccess>(-1);
    const EVarAccess recorded = it->second;
    if (!variable->IsAlias() || !visited.insert(variable).second)
        return;
    // A declaration on an alias also lands on every variable it can stand
    // for.
    for (const char* target : TargetIds(static_cast<const CAlias*>(variable)))
        SetAccess(target, recorded, visited);
}

void CAssignedVariableCollection::SetPermissions(const std::vector<varAssignments>& assignments)
{
    EnsureCurrent();
    m_permissions.clear();
    for (const varAssignments& assignment : assignments) {
        if (assignment.name)
            m_permissions.emplace_back(assignment.name, assignment.access);
    }
    m_permissionsSet = true;
    ApplyPermissions();
}

void CAssignedVariableCollection::ApplyPermissions() const
{
    m_access.clear();
    for (const auto& [id, access] : m_permissions)
        SetAccess(id.c_str(), access);
}

bool CAssignedVariableCollection::NeedsPermissions() const
{
    EnsureCurrent();
    return m_access.empty();
}

bool CAssignedVariableCollection::IsVariableAssigned(const CVariableBase* variable) const
{
    EnsureCurrent();
    return m_assigned.count(variable) != 0 && GetAccess(variable) != ACCESS_WRITE;
}

std::vector<const CVariableBase*> CAssignedVariableCollection::GetListenVariables() const
{
    EnsureCurrent();
    std::vector<const CVariableBase*> variables;
    for (const CVariableBase* variable : m_assigned) {
        if (GetAccess(variable) != ACCESS_WRITE)
            variables.push_back(variable);
    }
    return variables;
}
