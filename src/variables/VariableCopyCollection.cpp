#include "variables/VariableCopyCollection.h"

#include "variables/CAssignedVariableCollection.h"

namespace {

template <typename T>
VariableCopyBase* CopyOf(const CVariableBase& variable)
{
    return new VariableCopy<T>(static_cast<const CVariable<T>&>(variable));
}

// The copy of the variable's kind of value; null for a type without one.
VariableCopyBase* MakeCopy(const CVariableBase& variable)
{
    if (variable.IsAlias())
        return CopyOf<std::string>(variable);
    switch (variable.GetType()) {
    case VARTYPE_INTEGER:
        return CopyOf<int>(variable);
    case VARTYPE_FLOAT:
        return CopyOf<float>(variable);
    case VARTYPE_STRING:
        return CopyOf<std::wstring>(variable);
    case VARTYPE_GAINCURVE:
        return CopyOf<UGainCurve>(variable);
    case VARTYPE_RECTANGLE:
        return CopyOf<URect>(variable);
    case VARTYPE_CURVE:
        return CopyOf<UCurve>(variable);
    case VARTYPE_COLOR:
        return CopyOf<UColor>(variable);
    case VARTYPE_BOOLEAN:
        return CopyOf<bool>(variable);
    case VARTYPE_ARRAY:
        return CopyOf<std::vector<int>>(variable);
    case VARTYPE_POINT:
        return CopyOf<UPoint>(variable);
    case VARTYPE_SCANCONVERT:
        return CopyOf<UScanConvert>(variable);
    default:
        return nullptr;
    }
}

} // namespace

VariableCopyCollection::VariableCopyCollection(const CAssignedVariableCollection& assigned) : m_assigned(&assigned)
{
    m_generation = assigned.Generation();
    AddMissingCopies();
}

VariableCopyCollection::~VariableCopyCollection()
{
    RemoveAll();
}

void VariableCopyCollection::AddMissingCopies()
{
    for (const auto& [id, variable] : m_assigned->m_variables) {
        if (!variable || m_copies.count(id) || m_assigned->GetAccess(variable) == ACCESS_WRITE)
            continue;
        if (VariableCopyBase* copy = MakeCopy(*variable))
            Add(copy);
    }
}

void VariableCopyCollection::Rebind()
{
    for (auto it = m_copies.begin(); it != m_copies.end();) {
        auto found = m_assigned->m_variables.find(it->first);
        const CVariableBase* variable = found == m_assigned->m_variables.end() ? nullptr : found->second;
        if (variable && m_assigned->GetAccess(variable) != ACCESS_WRITE && it->second->Fits(*variable)) {
            it->second->Rebind(variable);
            ++it;
            continue;
        }
        it->second->Rebind(nullptr);
        m_orphans.push_back(std::move(it->second));
        it = m_copies.erase(it);
    }
    AddMissingCopies();
}

void VariableCopyCollection::UpdateValues()
{
    if (m_assigned) {
        const std::uint64_t generation = m_assigned->Generation();
        if (generation != m_generation) {
            m_generation = generation;
            Rebind();
        }
    }
    for (auto& entry : m_copies)
        entry.second->UpdateValue();
}

void VariableCopyCollection::Add(VariableCopyBase* copy)
{
    std::unique_ptr<VariableCopyBase> owned(copy);
    m_copies[copy->GetInfo().m_ID] = std::move(owned);
}

VariableCopyBase* VariableCopyCollection::FindVariable(const char* id, bool followAliases) const
{
    // An alias copy leads on with the id it copied.
    return FindThroughAliases(m_copies, id, followAliases, [](const VariableCopyBase& copy) {
        return copy.IsAlias() ? static_cast<const VariableCopy<std::string>&>(copy).GetValue().c_str() : nullptr;
    });
}

void VariableCopyCollection::RemoveAll()
{
    m_copies.clear();
    m_orphans.clear();
}
