/*
 * Moves one annotation between its XML element and memory, and compares two of them. The pair
 * load() and save() must agree on the attribute names and on what a missing one means.
 */
#include "Presets/CAnnotation.h"

#include "foundation/CEntity.h"
#include "platform/WideFormat.h"

CAnnotation::CAnnotation(const CEntity& element)
{
    load(element);
}

bool CAnnotation::operator==(const CAnnotation& other) const
{
    return m_name.CompareNoCase(other.m_name) == 0 && m_voice.CompareNoCase(other.m_voice) == 0 &&
           m_fromApp == other.m_fromApp;
}

bool CAnnotation::load(const CEntity& element)
{
    if (element.IsValid()) {
        m_name = CString(element.GetAttribute(L"name"));
        // Trimming comes before the emptiness test below, so a name of blanks alone counts as no
        // name; the voice is kept as read.
        m_name.Trim();
        m_voice = CString(element.GetAttribute(L"voice"));
        m_fromApp = element.GetAttributeInt(L"fromApp", 0);
    }
    return !m_name.IsEmpty();
}

bool CAnnotation::save(const CEntity& parent) const
{
    const CEntity element(L"annotation", parent);
    if (!element.IsValid() || m_name.IsEmpty())
        return false;
    element.SetAttribute(L"name", m_name.str());
    element.SetAttribute(L"voice", m_voice.str());
    // Zero is stored as an absent attribute, which load() reads back as 0.
    if (m_fromApp != 0)
        element.SetAttribute(L"fromApp", m_fromApp);
    else
        element.RemoveAttribute(L"fromApp");
    return true;
}

void CAnnotation::print() const
{
    platform::wprint(L"\tname: %s\n\tvoice: %s\n\tfromApp: %d\n", m_name.str().c_str(), m_voice.str().c_str(),
                     m_fromApp);
}
