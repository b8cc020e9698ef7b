/*
 * Builds measurement packages from XML nodes and answers which tools, displays and modes a package
 * offers. The node constructor walks the child nodes, fetches or creates a descriptor for each in
 * the static table m_descriptors, and hands it to AddMeasurement, which merges the tool's displays
 * into the package. That table owns the descriptors while packages hold plain pointers, so copies
 * of a package share their tools. DeleteAll may therefore run only once no package is going to use
 * its tools again.
 */
#include "Measurements/CPackage.h"

#include "Measurements/XmlAttributes.h"
#include "actions/CProActionCollection.h"
#include "commonui/StringParse.h"
#include "platform/CStringArray.h"

#include <algorithm>

std::map<std::wstring, std::unique_ptr<CMeasurementDescriptor>> CPackage::m_descriptors;

namespace {

// Only the two generic spectral tools of the general package count on
// spectral displays; the package's other spectral tools belong to Doppler
// packages of their own.
bool countsInGeneral(const CMeasurementDescriptor& tool)
{
    const eMmtType type = tool.getType();
    if (type != 7 && type != 24)
        return true;
    return tool.getId() == L"GENERIC_GENERAL_SPECTRUMTRACE" || tool.getId() == L"GENERIC_GENERAL_SPECTRUMRANGE";
}

} // namespace

CPackage::CPackage(const std::wstring& name, int application, int id)
    : m_name(name), m_id(id), m_application(application)
{
}

CPackage::CPackage(const kvzXMLNode& node, int application, const std::wstring& applicationName, int id)
    : m_id(id), m_application(application)
{
    using namespace MeasurementXml;
    // An invalid node leaves a visible package that has its id and application but no name and no
    // tools.
    if (!node.isValid())
        return;
    const std::wstring name = text(node, L"name", L"");
    if (!name.empty())
        m_name = name;
    CStringArray modes;
    StringParse::GetAllWords(CString(text(node, L"mode", L"")), modes, L',');
    for (int i = 0; i < modes.GetSize(); ++i)
        m_modes.insert(CProActionCollection::GetMode(modes[i]));
    m_autoSelect = flag(node, L"autoSelect", 0);
    m_showHeading = flag(node, L"showHeading", 0);
    m_visible = flag(node, L"visible", 1);
    m_worksheetMode = integer(node, L"worksheetMode", 0);
    forEachChild(node, [&](const kvzXMLNode& child) {
        // Needs m_name, so the name is read before the children. Tool id T in package General of
        // application A gives the key T_General_A, the form sharedDescriptor looks up.
        const std::wstring key = text(child, L"id", L"") + L"_" + m_name + L"_" + applicationName;
        // The reference points into the map: a new key first creates a null entry, which the else
        // branch fills, while a known key has its existing object re-read.
        std::unique_ptr<CMeasurementDescriptor>& shared = m_descriptors[key];
        if (shared)
            shared->Load(child);
        else
            shared = std::make_unique<CMeasurementDescriptor>(child);
        AddMeasurement(shared.get());
    });
}

CPackage& CPackage::operator=(const CPackage& other)
{
    if (this == &other)
        return *this;
    m_name = other.m_name;
    m_modes = other.m_modes;
    m_id = other.m_id;
    m_displays = other.m_displays;
    m_application = other.m_application;
    m_autoSelect = other.m_autoSelect;
    m_visible = other.m_visible;
    m_worksheetMode = other.m_worksheetMode;
    m_showHeading = other.m_showHeading;
    if (!other.m_tools.empty())
        m_tools = other.m_tools;
    return *this;
}

// Id, heading flag and tools take no part, so packages loaded under different ids can compare
// equal.
bool CPackage::operator==(const CPackage& other) const
{
    return m_name == other.m_name && m_modes == other.m_modes && m_displays == other.m_displays &&
           m_application == other.m_application && m_autoSelect == other.m_autoSelect &&
           m_visible == other.m_visible && m_worksheetMode == other.m_worksheetMode;
}

bool CPackage::AddMeasurement(CMeasurementDescriptor* descriptor)
{
    if (!descriptor || FindMeasurement(descriptor->getName()))
        return false;
    // Displays are merged once, at this point, so SupportsDisplay can answer from the package's
    // own set without walking the tools.
    std::set<EDisplayType> displays;
    descriptor->getDisplays(displays, false);
    m_displays.insert(displays.begin(), displays.end());
    // Stores the address of this object. Copying a package does not touch it, so a tool's parent
    // stays the package that added it last, not a copy.
    descriptor->setParentPkg(this);
    m_tools.push_back(descriptor);
    return true;
}

CMeasurementDescriptor* CPackage::FindMeasurement(const std::wstring& name) const
{
    const auto found = std::find_if(m_tools.begin(), m_tools.end(),
                                    [&name](const CMeasurementDescriptor* tool) { return tool->getName() == name; });
    return found == m_tools.end() ? nullptr : *found;
}

CMeasurementDescriptor* CPackage::findMeasurementById(const std::wstring& id) const
{
    const auto found = std::find_if(m_tools.begin(), m_tools.end(),
                                    [&id](const CMeasurementDescriptor* tool) { return tool->getId() == id; });
    return found == m_tools.end() ? nullptr : *found;
}

// Counts from 0; an empty package gives null even for 0.
CMeasurementDescriptor* CPackage::GetMeasurement(int n) const
{
    return n < 0 || n >= GetMmtCount() ? nullptr : m_tools[static_cast<std::size_t>(n)];
}

// Generic filtering depends on the package name alone, and the single-display overload has none. A
// type 7 tool with another id in General, on a matching display, adds 0 here but 1 there.
int CPackage::GetMmtCount(const std::set<EDisplayType>& displays) const
{
    const bool general = m_name == L"General";
    return static_cast<int>(std::count_if(m_tools.begin(), m_tools.end(), [&](const CMeasurementDescriptor* tool) {
        return tool->supportsDisplay(displays, false) && (!general || countsInGeneral(*tool));
    }));
}

int CPackage::GetMmtCount(EDisplayType display) const
{
    return static_cast<int>(std::count_if(m_tools.begin(), m_tools.end(), [display](const CMeasurementDescriptor* tool) {
        return tool->supportsDisplay(display, false);
    }));
}

void CPackage::DeleteAll()
{
    m_descriptors.clear();
}

CMeasurementDescriptor* CPackage::sharedDescriptor(const std::wstring& key)
{
    const auto found = m_descriptors.find(key);
    return found == m_descriptors.end() ? nullptr : found->second.get();
}

// An empty set of displays gives false.
bool CPackage::SupportsDisplay(const std::set<EDisplayType>& displays) const
{
    return std::any_of(displays.begin(), displays.end(), [this](EDisplayType d) { return SupportsDisplay(d); });
}

bool CPackage::SupportsFetuses() const
{
    return std::any_of(m_tools.begin(), m_tools.end(), [](const CMeasurementDescriptor* t) { return t->supportsFetus(); });
}

bool CPackage::SupportsAutoTraceFollicle() const
{
    return std::any_of(m_tools.begin(), m_tools.end(),
                       [](const CMeasurementDescriptor* t) { return t->supportsAutoFollicleTrace(); });
}
