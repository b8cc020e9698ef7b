#include "variables/VariableCopyBase.h"

#include "variables/CVariableBase.h"

VariableCopyBase::VariableCopyBase(const CVariableBase& source)
    : m_source(&source), m_info(source.GetInfo()), m_isAlias(source.IsAlias())
{
}

bool VariableCopyBase::Fits(const CVariableBase& source) const
{
    // An alias copy holds a narrow text whatever type its metadata names.
    return source.IsAlias() == m_isAlias && (m_isAlias || source.GetType() == m_info.m_type);
}

void VariableCopyBase::Rebind(const CVariableBase* source)
{
    m_source = source;
    if (source)
        m_info = source->GetInfo();
}
