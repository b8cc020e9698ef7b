/*
 * Holds the description of one measurement item and moves it to and from two storage forms,
 * CEntity and kvzXMLNode. The public restore and store overloads forward to the templates read and
 * write, so both forms share the same attribute names and defaults. Copying goes through copyFrom,
 * used by the copy constructor and the assignment alike.
 */
#include "Measurements/CToolItem.h"

#include "Measurements/CMeasurementsApp.h"
#include "Measurements/XmlAttributes.h"

namespace {

// The user's estimated-fetal-weight item shows the weight unit chosen for
// reports, whatever the package file says.
const wchar_t* const kUserEfwItem = L"OB_EFW__USER";

// The profile is read on each call, so a changed setting reaches items restored afterwards;
// without a setting the unit is grams.
CValue::UnitType userEfwUnit()
{
    const CString unit =
        CMeasurementsApp::instance().GetProfileStringW(L"Settings\\Reporting", L"EFWUnit", L"g");
    return CValue::UnitFromString(unit);
}

} // namespace

CToolItem::CToolItem(const std::wstring& name, bool visible)
    : CToolItem(name, name, CValue::UNIT_UNKNOWN, visible)
{
}

CToolItem::CToolItem(const std::wstring& name, CValue::UnitType unit, bool visible)
    : CToolItem(name, name, unit, visible)
{
}

// The shorter constructors delegate here, passing the name as the id too. The report name starts
// as the id, not as the display name.
CToolItem::CToolItem(const std::wstring& id, const std::wstring& name, CValue::UnitType unit, bool visible)
    : m_id(id), m_name(name), m_visible(visible), m_unit(unit), m_reportName(id)
{
}

CToolItem::CToolItem(const CEntity& entity)
{
    restore(entity);
}

CToolItem::CToolItem(const kvzXMLNode& node)
{
    restore(node);
}

CToolItem::CToolItem(const CToolItem& other)
{
    copyFrom(other);
}

CToolItem& CToolItem::operator=(const CToolItem& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

// Members are copied one by one, so a new member has to be added here or copies will silently lose
// it.
void CToolItem::copyFrom(const CToolItem& other)
{
    m_id = other.m_id;
    m_mapId = other.m_mapId;
    m_name = other.m_name;
    m_visible = other.m_visible;
    m_visibleInReport = other.m_visibleInReport;
    m_visibleInWorksheet = other.m_visibleInWorksheet;
    m_calc = other.m_calc;
    m_unit = other.m_unit;
    m_precision = other.m_precision;
    m_reportName = other.m_reportName;
    m_trendable = other.m_trendable;
    m_setByUser = other.m_setByUser;
}

// Precision, report name, trend flag and user flag take no part: two items that differ only in
// precision compare equal.
bool CToolItem::operator==(const CToolItem& other) const
{
    return m_id == other.m_id && m_name == other.m_name && m_visible == other.m_visible &&
           m_visibleInReport == other.m_visibleInReport && m_visibleInWorksheet == other.m_visibleInWorksheet &&
           m_unit == other.m_unit && m_mapId == other.m_mapId && m_calc == other.m_calc;
}

template <typename Element>
void CToolItem::read(const Element& element)
{
    using namespace MeasurementXml;
    // Something that is not an element leaves the item's present values untouched.
    if (!isElement(element))
        return;
    m_id = text(element, L"id", L"");
    m_mapId = text(element, L"mapid", L"");
    m_name = text(element, L"name", L"");
    m_visible = exactlyOne(element, L"visible", 1);
    m_visibleInReport = exactlyOne(element, L"visibleInReport", 1);
    m_visibleInWorksheet = exactlyOne(element, L"visibleInWorksheet", 1);
    m_unit = CValue::UnitFromString(text(element, L"unit", L"").c_str());
    m_precision = static_cast<unsigned int>(integer(element, L"precision", 2));
    // The name must already be read, as it is the fallback: an item named "Weight" without repName
    // reports as "Weight".
    m_reportName = text(element, L"repName", m_name);
    m_trendable = flag(element, L"trend", 0);
    m_setByUser = flag(element, L"setByUser", 0);
    m_calc = flag(element, L"calc", 0);
    // Runs after the id and unit are read, because it tests the one and replaces the other. A unit
    // stored for this item therefore never survives a restore.
    if (m_id == kUserEfwItem)
        m_unit = userEfwUnit();
}

// The flag changes only where setByUser is written, before or after trend; the attributes and
// their values are the same either way.
template <typename Element>
void CToolItem::write(Element& element, bool setByUserFirst) const
{
    using MeasurementXml::write;
    if (!MeasurementXml::isElement(element))
        return;
    write(element, L"id", m_id);
    write(element, L"mapid", m_mapId);
    write(element, L"name", m_name);
    write(element, L"visible", m_visible ? 1 : 0);
    write(element, L"visibleInReport", m_visibleInReport ? 1 : 0);
    write(element, L"visibleInWorksheet", m_visibleInWorksheet ? 1 : 0);
    write(element, L"unit", std::wstring(CValue::StringFromUnit(m_unit)));
    write(element, L"precision", static_cast<int>(m_precision));
    write(element, L"repName", m_reportName);
    if (setByUserFirst)
        write(element, L"setByUser", m_setByUser ? 1 : 0);
    write(element, L"trend", m_trendable ? 1 : 0);
    if (!setByUserFirst)
        write(element, L"setByUser", m_setByUser ? 1 : 0);
    write(element, L"calc", m_calc ? 1 : 0);
}

void CToolItem::store(CEntity& entity) const
{
    write(entity, false);
}

void CToolItem::store(kvzXMLNode& node) const
{
    write(node, true);
}

void CToolItem::restore(const CEntity& entity)
{
    read(entity);
}

void CToolItem::restore(const kvzXMLNode& node)
{
    read(node);
}
