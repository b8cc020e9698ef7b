/*
 * Holds one published result together with what is needed to show, compare and save it without
 * going back to its tool. The main constructor copies names, units, package and type out of the
 * tool item and descriptor. Copy construction and assignment share copyFrom but differ on purpose
 * in column and tool type, which assignment leaves alone. store and restore must stay in step,
 * since they name the same XML attributes. The tool type is not saved, so restore looks it up
 * again in the current measurement collection.
 */
#include "Measurements/CMeasurementValue.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/CPackage.h"
#include "Measurements/XmlAttributes.h"
#include "foundation/kvzXMLNode.h"

namespace {

// A map id "scheme.code" is stored as its scheme and its code, split at the
// first dot that leaves text on both sides; without one both parts are empty.
std::pair<std::wstring, std::wstring> splitMapId(const std::wstring& mapId)
{
    // "a.b.c" gives "a" and "b.c". For ".a.b" the leading dot has no text before it, so the next
    // one splits it into ".a" and "b".
    for (std::size_t dot = mapId.find(L'.'); dot != std::wstring::npos; dot = mapId.find(L'.', dot + 1)) {
        if (dot > 0 && dot + 1 < mapId.size())
            return {mapId.substr(0, dot), mapId.substr(dot + 1)};
    }
    return {};
}

// Flags are written as the numbers 1 and 0.
int flagValue(bool flag)
{
    return flag ? 1 : 0;
}

} // namespace

CMeasurementValue::CMeasurementValue() = default;

// Takes a snapshot: later changes to the item or descriptor do not reach the value. The id is
// passed separately and the report name, unit and precision come from the item.
CMeasurementValue::CMeasurementValue(const std::wstring& id, const CValueVariant& value, const CToolItem& item,
                                     const CMeasurementDescriptor& descriptor, int columnId, unsigned int fetus)
    : m_name(item.getName()),
      m_reportName(item.getReportName()),
      m_value(value),
      m_id(id),
      m_commonTitle(descriptor.getCommonTitle()),
      m_fetus(fetus),
      m_mapId(item.getMapId()),
      m_displayUnit(item.getUnit()),
      m_displayPrecision(static_cast<unsigned int>(item.getPrecision())),
      m_toolName(descriptor.getName()),
      m_columnId(columnId),
      m_param(descriptor.getParam()),
      m_mmtType(descriptor.getType()),
      m_showHeading(descriptor.getShowHeading()),
      m_toolItem(item)
{
    // A tool outside a package leaves the package name and application id at their defaults.
    if (const CPackage* package = descriptor.getParentPkg()) {
        m_packageName = package->GetName();
        m_appId = package->GetApp();
    }
}

// Delegates to the default constructor first, because restore leaves some members untouched when
// their data is absent.
CMeasurementValue::CMeasurementValue(const kvzXMLNode& node) : CMeasurementValue()
{
    restore(node);
}

// Makes a full copy, including column and tool type, which copyFrom leaves out. The signal is not
// copied, so listeners of the original are not connected to the new value.
CMeasurementValue::CMeasurementValue(const CMeasurementValue& other) : IMmtContext(other)
{
    copyFrom(other);
    m_columnId = other.m_columnId;
    m_mmtType = other.m_mmtType;
}

// The target keeps its column, tool type and signal connections. CMeasurement::SetMeasurement
// depends on this: it assigns values whose column is still -1 over published ones, which must stay
// in their worksheet column.
CMeasurementValue& CMeasurementValue::operator=(const CMeasurementValue& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

// Replaces only the number; name, unit, null mark and user-modified mark stay as they were.
CMeasurementValue& CMeasurementValue::operator=(const CValue& value)
{
    m_value = value;
    return *this;
}

// The part shared by copy construction and assignment. A new member has to be added here, or both
// would silently drop it; column and tool type are left to the copy constructor.
void CMeasurementValue::copyFrom(const CMeasurementValue& other)
{
    m_name = other.m_name;
    m_reportName = other.m_reportName;
    m_value = other.m_value;
    m_id = other.m_id;
    m_commonTitle = other.m_commonTitle;
    m_fetus = other.m_fetus;
    m_mapId = other.m_mapId;
    m_displayUnit = other.m_displayUnit;
    m_displayPrecision = other.m_displayPrecision;
    m_toolName = other.m_toolName;
    m_packageName = other.m_packageName;
    m_appId = other.m_appId;
    m_param = other.m_param;
    m_showHeading = other.m_showHeading;
    m_modifiedByUser = other.m_modifiedByUser;
    m_null = other.m_null;
    m_toolItem = other.m_toolItem;
}

// Compares identity, content, fetus and null mark. Column, display unit, precision, package and
// the user-modified mark do not count, so equal values may still sit in different columns.
bool CMeasurementValue::operator==(const CMeasurementValue& other) const
{
    return m_id == other.m_id && m_name == other.m_name && m_mapId == other.m_mapId && m_value == other.m_value &&
           m_fetus == other.m_fetus && m_null == other.m_null;
}

// This and the comparisons below wrap the plain value in a CValueVariant, so the variant's own
// rules decide, and name or fetus play no part.
bool CMeasurementValue::operator==(const CValue& value) const
{
    return m_value == CValueVariant(value);
}

bool CMeasurementValue::operator!=(const CValue& value) const
{
    return m_value != CValueVariant(value);
}

bool CMeasurementValue::operator<(const CValue& value) const
{
    return m_value < CValueVariant(value);
}

bool CMeasurementValue::operator<=(const CValue& value) const
{
    return m_value <= CValueVariant(value);
}

bool CMeasurementValue::operator>(const CValue& value) const
{
    return m_value > CValueVariant(value);
}

bool CMeasurementValue::operator>=(const CValue& value) const
{
    return m_value >= CValueVariant(value);
}

// The signal is raised only on the change from unmodified to modified; repeating true or clearing
// the mark is silent. It is sent before the member changes, so a listener that queries the mark
// still sees the old state.
void CMeasurementValue::setModifiedByUser(bool modified)
{
    if (modified && !m_modifiedByUser)
        m_userModifiedSignal(this);
    m_modifiedByUser = modified;
}

// Writes into the given node and adds one child for the tool item. The tool type is not written.
void CMeasurementValue::store(kvzXMLNode& node) const
{
    using MeasurementXml::write;
    write(node, L"id", m_id);
    write(node, L"name", m_name);
    // A map id that can't be split is written as two empty parts, and restore reads it back as
    // empty.
    const auto [mapName, mapCode] = splitMapId(m_mapId);
    write(node, L"map_id", mapCode);
    write(node, L"map_name", mapName);
    // The variant writes its own data into the same node, so its attribute names must not collide
    // with those used here.
    m_value.store(node);
    write(node, L"fetus", static_cast<int>(m_fetus));
    write(node, L"isNull", flagValue(m_null));
    write(node, L"displayUnit", std::wstring(CValue::StringFromUnit(m_displayUnit)));
    write(node, L"displayPrecision", static_cast<int>(m_displayPrecision));
    write(node, L"repName", m_reportName);
    write(node, L"toolName", m_toolName);
    write(node, L"packageName", m_packageName);
    write(node, L"appId", m_appId);
    write(node, L"modifiedByUser", flagValue(m_modifiedByUser));
    write(node, L"param", m_param);
    write(node, L"showHeading", flagValue(m_showHeading));
    write(node, L"commonTitle", m_commonTitle);
    write(node, L"column", m_columnId);
    // The calculation mark is set on a copy, because store is const and the member must keep its
    // own state.
    CToolItem item = m_toolItem;
    item.setCalc(m_value.isCalc());
    kvzXMLNode child = node.createElement(L"toolitem", nullptr);
    item.store(child);
}

// Reads what store wrote, with a default for each absent attribute: fetus 0, precision 2,
// application and column -1, flags off, texts empty.
void CMeasurementValue::restore(const kvzXMLNode& node)
{
    using namespace MeasurementXml;
    m_id = text(node, L"id", L"");
    m_name = text(node, L"name", L"");
    const std::wstring mapCode = text(node, L"map_id", L"");
    const std::wstring mapName = text(node, L"map_name", L"");
    // Joins the parts back in the order "name.code": "a" and "b" become "a.b". If either is
    // missing the map id is empty, so no half id can match another value.
    m_mapId = mapCode.empty() || mapName.empty() ? std::wstring() : mapName + L"." + mapCode;
    m_value.restore(node);
    m_fetus = static_cast<unsigned int>(integer(node, L"fetus", 0));
    m_null = flag(node, L"isNull", 0);
    m_displayUnit = CValue::UnitFromString(text(node, L"displayUnit", L"").c_str());
    m_displayPrecision = static_cast<unsigned int>(integer(node, L"displayPrecision", 2));
    m_reportName = text(node, L"repName", L"");
    m_toolName = text(node, L"toolName", L"");
    m_packageName = text(node, L"packageName", L"");
    m_appId = integer(node, L"appId", -1);
    m_modifiedByUser = flag(node, L"modifiedByUser", 0);
    m_param = text(node, L"param", L"");
    m_showHeading = flag(node, L"showHeading", 0);
    m_commonTitle = text(node, L"commonTitle", L"");
    m_columnId = integer(node, L"column", -1);
    // Without the child element the tool item keeps its previous content.
    const kvzXMLNode child = node.getChildByName(L"toolitem", false);
    if (child.isValid())
        m_toolItem.restore(child);
    // The tool type is looked up among the registered collection's packages;
    // without a collection it stays as it was.
    if (const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection)
        if (const CMeasurementDescriptor* tool = collection->findMeasurement(m_id, m_packageName))
            m_mmtType = tool->getType();
}
