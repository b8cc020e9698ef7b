#include "Presets/CPictogram.h"

#include "foundation/CEntity.h"
#include "platform/WideFormat.h"

CPictogram::CPictogram(const CEntity& element)
{
    load(element);
}

bool CPictogram::load(const CEntity& element)
{
    if (!element.IsValid())
        return false;
    m_source = CString(element.GetAttribute(L"source"));
    return true;
}

bool CPictogram::save(const CEntity& parent) const
{
    const CEntity element(L"pictogram", parent);
    if (!element.IsValid())
        return false;
    element.SetAttribute(L"source", m_source.str());
    return true;
}

void CPictogram::print() const
{
    platform::wprint(L"\tname: %s\n\tsource path: %s\n", m_source.str().c_str(), m_source.str().c_str());
}
