#include "sysutil/SetupInfo.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "foundation/kvzXMLText.h"

#include <string>

namespace {

// Comma-separated probe codes; every piece reads as an integer, an empty one
// as 0. An empty text holds no probes.
std::set<std::int32_t> parseProbes(const std::wstring& text)
{
    std::set<std::int32_t> probes;
    if (text.empty())
        return probes;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(L',', start);
        probes.insert(kvzxml::toInt(text.substr(start, comma - start)));
        if (comma == std::wstring::npos)
            return probes;
        start = comma + 1;
    }
}

std::wstring formatProbes(const std::set<std::int32_t>& probes)
{
    std::wstring text;
    for (const std::int32_t probe : probes) {
        if (!text.empty())
            text += L',';
        text += std::to_wstring(probe);
    }
    return text;
}

} // namespace

bool SetupInfo::Load(const kvzXMLNode& element)
{
    if (!element.isValid())
        return false;
    m_probes = parseProbes(element.getAttribute(L"probe", L""));
    m_app = element.getAttributeInt(L"app", -1);
    m_master = element.getAttributeInt(L"master", -1);
    m_factory = element.getAttributeInt(L"factory", -1);
    m_version = element.getAttributeInt(L"version", 0);
    return !m_probes.empty() && m_app != -1 && m_master != -1 && m_factory != -1;
}

bool SetupInfo::Load(const wchar_t* path)
{
    kvzXMLFile file;
    if (path == nullptr || !file.open(path, true))
        return false;
    return Load(file.getRootElement());
}

bool SetupInfo::Store(const kvzXMLNode& element, int researchId) const
{
    if (!element.isValid())
        return false;
    kvzXMLNode node(element);
    node.setAttribute(L"probe", formatProbes(m_probes));
    node.setAttributeInt(L"app", m_app);
    node.setAttributeInt(L"master", m_master);
    node.setAttributeInt(L"factory", m_factory);
    node.setAttributeInt(L"version", m_version);
    if (researchId != -1)
        node.setAttributeInt(L"research", researchId);
    return true;
}

PresetType SetupInfo::GetType() const
{
    if (m_research > 0)
        return PRESET_RESEARCH;
    if (m_factory > 0)
        return PRESET_FACTORY;
    return PRESET_USER;
}
