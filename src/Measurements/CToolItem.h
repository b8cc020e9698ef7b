/*
 * Describes one result of a measuring tool: its ids and names, unit, precision and the flags that
 * say where it is shown. The tools' GetItems methods build items from a name, a unit and a
 * visibility. Ordering looks at the id alone while equality looks at more, so sorted containers
 * and equality searches can disagree about the same two items. Entities and XML nodes each have
 * their own store and restore pair.
 */
#pragma once

#include "foundation/CValue.h"

#include <string>

class CEntity;
class kvzXMLNode;

// One result item of a tool as a package declares it. Copies never carry the
// index: it numbers one live tool instance, so a copy starts without one and
// an assigned item keeps its own.
class CToolItem {
public:
    CToolItem() = default;
    CToolItem(const std::wstring& name, bool visible);
    CToolItem(const std::wstring& name, CValue::UnitType unit, bool visible);
    CToolItem(const std::wstring& id, const std::wstring& name, CValue::UnitType unit, bool visible);
    explicit CToolItem(const CEntity& entity);
    explicit CToolItem(const kvzXMLNode& node);
    // Declaring the copy operations suppresses the implicit moves, so moving an item copies it and
    // drops the index as well. A vector of items that reallocates therefore ends up with elements
    // without an index; set it once the item has reached its final place.
    CToolItem(const CToolItem& other);
    CToolItem& operator=(const CToolItem& other);
    virtual ~CToolItem() = default;

    // Precision, report name, trend, set-by-user and index do not count.
    bool operator==(const CToolItem& other) const;
    bool operator!=(const CToolItem& other) const { return !(*this == other); }
    // Items order by id alone.
    bool operator<(const CToolItem& other) const { return m_id < other.m_id; }
    // Two items with the same id satisfy both <= and >= and can still be unequal; a std::set would
    // keep just one of them.
    bool operator<=(const CToolItem& other) const { return m_id <= other.m_id; }
    bool operator>(const CToolItem& other) const { return m_id > other.m_id; }
    bool operator>=(const CToolItem& other) const { return m_id >= other.m_id; }

    const std::wstring& getId() const { return m_id; }
    const std::wstring& getMapId() const { return m_mapId; }
    const std::wstring& getName() const { return m_name; }
    const std::wstring& getIndex() const { return m_index; }
    const std::wstring& getReportName() const { return m_reportName; }
    CValue::UnitType getUnit() const { return m_unit; }
    int getPrecision() const { return static_cast<int>(m_precision); }
    bool isVisible() const { return m_visible; }
    bool isVisibleInReport() const { return m_visibleInReport; }
    bool isVisibleInWorksheet() const { return m_visibleInWorksheet; }
    bool isCalc() const { return m_calc; }
    bool isTrendable() const { return m_trendable; }
    bool isSetByUser() const { return m_setByUser; }

    void setName(const std::wstring& name) { m_name = name; }
    void setIndex(const std::wstring& index) { m_index = index; }
    void setReportName(const std::wstring& name) { m_reportName = name; }
    void setUnit(CValue::UnitType unit) { m_unit = unit; }
    void setPrecision(unsigned int precision) { m_precision = precision; }
    void setVisible(bool visible) { m_visible = visible; }
    void setCalc(bool calc) { m_calc = calc; }
    void setTrendable(bool trendable) { m_trendable = trendable; }

    // An entity without an element is neither read nor written.
    void store(CEntity& entity) const;
    void store(kvzXMLNode& node) const;
    void restore(const CEntity& entity);
    void restore(const kvzXMLNode& node);

private:
    void copyFrom(const CToolItem& other);
    // Has no body in the header, so only a source file that defines it can instantiate it.
    template <typename Element>
    void read(const Element& element);
    template <typename Element>
    void write(Element& element, bool setByUserFirst) const;

    std::wstring m_id;
    std::wstring m_mapId;
    std::wstring m_name;
    std::wstring m_index;
    // The three flags are independent: a default item is not visible, yet answers true for report
    // and worksheet.
    bool m_visible = false;
    bool m_visibleInReport = true;
    bool m_visibleInWorksheet = true;
    bool m_calc = false;
    CValue::UnitType m_unit = CValue::UNIT_UNKNOWN;
    unsigned int m_precision = 2;
    std::wstring m_reportName;
    bool m_trendable = false;
    bool m_setByUser = false;
};
