/*
 * Keeps an XML element and a shown flag together for one record, and builds the element from one
 * source or by merging several. The flag held in memory leads: it reaches the state attribute when
 * getSource() or newElement() stamps it. The merging load() passes its result to the other load(),
 * which takes over the element and reads the flag back from it.
 */
#include "Presets/Assignment.h"

namespace PresetUtility {

namespace {

void stamp(const CEntity& element, const CString& name, bool state)
{
    if (!element.IsValid())
        return;
    element.SetAttribute(L"name", name.str());
    element.SetAttribute(L"state", state ? 1 : 0);
}

void removeChildrenNamed(const CEntity& element, const std::wstring& name)
{
    // Children are collected first, so that deleting one does not disturb the walk.
    std::vector<CEntity> children;
    element.GetChildElements(children);
    for (CEntity& child : children)
        if (child.GetNodeName() == name)
            child.Delete();
}

} // namespace

std::wstring Assignment::recordQuery(const CString& tag, const std::wstring& name)
{
    // The quoted name is part of the format text, so a "%" in it is read
    // back as itself.
    return tag.str() + L"[@name=" + CEntity::QuoteStr(name) + L"]";
}

Assignment& Assignment::operator=(const CEntity& source)
{
    m_source = source;
    return *this;
}

CEntity& Assignment::getSource()
{
    stamp(m_source, getLookupName(), m_state);
    return m_source;
}

const CEntity& Assignment::getSource() const
{
    stamp(m_source, getLookupName(), m_state);
    return m_source;
}

CEntity Assignment::newElement() const
{
    CEntity element(getTag());
    stamp(element, getLookupName(), m_state);
    return element;
}

bool Assignment::load(const std::vector<CEntity>& lookups)
{
    const std::wstring query = recordQuery(getTag(), getLookupName().str());
    CEntity merged = newElement();
    for (const CEntity& lookup : lookups) {
        const CEntity found = lookup.Query(query.c_str());
        if (!found.IsValid())
            continue;
        for (CEntity child = found.GetFirstChildEntity(); child.IsValid(); child.GetNextSiblingEntity()) {
            removeChildrenNamed(merged, child.GetNodeName());
            CEntity clone = child.Clone(false);
            merged.SetValue(clone);
        }
        // States 1 then 0 give 0; a copy without the record was skipped above and changes nothing.
        merged.SetAttribute(L"state", found.GetAttribute(L"state"));
    }
    load(merged);
    return true;
}

bool Assignment::load(const CEntity& source)
{
    m_source = source;
    if (m_source.IsValid()) {
        // Exactly 1 means shown; a missing attribute reads as 0, hence hidden.
        m_state = m_source.GetAttributeInt(L"state", 0) == 1;
        return true;
    }
    m_source = newElement();
    return false;
}

} // namespace PresetUtility
