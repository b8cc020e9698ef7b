/*
 * Holds a result as a value plus the data that places it: id, names, fetus, column, display unit,
 * precision and the tool item it came from. The value enters either as a plain CValue or through a
 * CCalculation, which is solved for the fetus and column stored here, so those two have to be set
 * first. Readers take it through getValue or the implicit conversion, or see the object through
 * the IMmtContext overrides, which serve the same fields as CString. store and restore exchange
 * the object with an XML node.
 */
#pragma once

#include "Measurements/CToolItem.h"
#include "Measurements/CValueVariant.h"
#include "Measurements/IMmtContext.h"
#include "Measurements/eMmtType.h"
#include "actions/cSigSlot.h"

#include <string>

class CMeasurementDescriptor;
class kvzXMLNode;

// One named result of one tool for one fetus. The owning tool listens to
// m_userModifiedSignal; connections belong to the object and are never
// copied.
class CMeasurementValue : public IMmtContext {
public:
    CMeasurementValue();
    CMeasurementValue(const std::wstring& id, const CValueVariant& value, const CToolItem& item,
                      const CMeasurementDescriptor& descriptor, int columnId, unsigned int fetus);
    // Explicit, so that an XML node is never turned silently into a measurement value where one is
    // expected.
    explicit CMeasurementValue(const kvzXMLNode& node);
    CMeasurementValue(const CMeasurementValue& other);
    // Keeps this value's column and tool type: a tool refreshing its value
    // keeps the value where it stands.
    CMeasurementValue& operator=(const CMeasurementValue& other);
    CMeasurementValue& operator=(const CValue& value);
    ~CMeasurementValue() override = default;

    bool operator==(const CMeasurementValue& other) const;
    bool operator!=(const CMeasurementValue& other) const { return !(*this == other); }
    bool operator==(const CValue& value) const;
    bool operator!=(const CValue& value) const;
    bool operator<(const CValue& value) const;
    bool operator<=(const CValue& value) const;
    bool operator>(const CValue& value) const;
    bool operator>=(const CValue& value) const;

    // Lets a measurement value stand wherever a CValue is expected. The result is a copy, so
    // converting it to another unit there leaves this object as it was.
    operator CValue() const { return getValue(); }
    CValue getValue() const { return m_value; }
    // Replaces the value alone: the modified and null flags stay as they are and no signal is
    // emitted from here.
    void setValue(const CValue& value) { m_value = value; }
    // Passes the fetus and column as they are at this moment. A later setFetus or setColumnId
    // changes just the field and does not evaluate the calculation again.
    void setValue(const CCalculation& calculation) { m_value.setValue(calculation, static_cast<int>(m_fetus), m_columnId); }

    // Emits on the change from not modified to modified only.
    void setModifiedByUser(bool modified);

    const std::wstring& getName() const { return m_name; }
    const std::wstring& getReportName() const { return m_reportName; }
    const CValueVariant& getValueVariant() const { return m_value; }
    const std::wstring& getId() const { return m_id; }
    const std::wstring& getCommonTitle() const { return m_commonTitle; }
    unsigned int getFetus() const { return m_fetus; }
    const std::wstring& getMapId() const { return m_mapId; }
    CValue::UnitType getDisplayUnit() const { return m_displayUnit; }
    unsigned int getDisplayPrecision() const { return m_displayPrecision; }
    const std::wstring& getToolName() const { return m_toolName; }
    const std::wstring& getPackageName() const { return m_packageName; }
    int getAppId() const { return m_appId; }
    int getColumnId() const { return m_columnId; }
    const std::wstring& getParam() const { return m_param; }
    eMmtType getMmtType() const { return m_mmtType; }
    bool getShowHeading() const { return m_showHeading; }
    bool getModifiedByUser() const { return m_modifiedByUser; }
    bool isNull() const { return m_null; }
    const CToolItem& getToolItem() const { return m_toolItem; }

    void setName(const std::wstring& name) { m_name = name; }
    void setMapId(const std::wstring& mapId) { m_mapId = mapId; }
    void setFetus(unsigned int fetus) { m_fetus = fetus; }
    void setColumnId(int column) { m_columnId = column; }
    void setDisplayUnit(CValue::UnitType unit) { m_displayUnit = unit; }
    void setDisplayPrecision(unsigned int precision) { m_displayPrecision = precision; }
    // Sets a flag beside the value. m_value is kept, so getValue still returns the last number
    // while isNull is true.
    void setNull(bool null) { m_null = null; }

    int GetAppID() const override { return m_appId; }
    // Builds a new CString on each call from the wide string, whereas getPackageName returns a
    // reference that lives no longer than this object.
    CString GetPkgName() const override { return CString(m_packageName); }
    unsigned int GetFetus() const override { return m_fetus; }
    CString GetID() const override { return CString(m_id); }
    CString GetName() const override { return CString(m_name); }

    void store(kvzXMLNode& node) const;
    void restore(const kvzXMLNode& node);

    cSignal<void, CMeasurementValue*> m_userModifiedSignal;

private:
    void copyFrom(const CMeasurementValue& other);

    std::wstring m_name;
    std::wstring m_reportName;
    CValueVariant m_value;
    std::wstring m_id;
    std::wstring m_commonTitle;
    unsigned int m_fetus = 0;
    std::wstring m_mapId;
    CValue::UnitType m_displayUnit = CValue::UNIT_NONE;
    unsigned int m_displayPrecision = 2;
    std::wstring m_toolName;
    std::wstring m_packageName;
    // Both -1 defaults below mean that no application or column has been assigned, since 0 could
    // be a real one.
    int m_appId = -1;
    int m_columnId = -1;
    std::wstring m_param;
    eMmtType m_mmtType = MMT_UNKNOWN;
    bool m_showHeading = false;
    bool m_modifiedByUser = false;
    bool m_null = false;
    CToolItem m_toolItem;
};
