#pragma once

#include "Measurements/CToolItem.h"
#include "Measurements/IMmtContext.h"
#include "foundation/CValue.h"
#include "foundation/kvzXMLNode.h"
#include "platform/CString.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CButton;
class CCalculation;
class CCustomCombo;
class CCustomEdit;
class CCustomStatic;
class CMeasurementValue;
class COBTable;
class CWnd;

// The record behind one line of a report's measurement section: the results
// (or the calculation) it shows, where they came from, and the page controls
// that show them. The results belong to the study's value stack; the
// controls to the page.
class MmtCtrlInfo : public IMmtContext {
public:
    static constexpr int kUnknownType = 49;
    static constexpr int kColumns = 6;

    // The row of one result.
    MmtCtrlInfo(CMeasurementValue* result, int isOb);
    // The row of one calculation; the tool item is copied.
    MmtCtrlInfo(const CCalculation* calculation, const CToolItem* toolItem, const CString& packageName,
                const CString& commonTitle, int isOb, unsigned int fetus, const CString& ownerId);
    MmtCtrlInfo(const MmtCtrlInfo&) = delete;
    MmtCtrlInfo& operator=(const MmtCtrlInfo&) = delete;
    ~MmtCtrlInfo() override;

    int GetAppID() const override { return m_appId; }
    CString GetPkgName() const override { return m_packageName; }
    unsigned int GetFetus() const override { return m_fetus; }
    CString GetID() const override { return m_id; }
    CString GetName() const override { return m_name; }

    // Appends the result and gives 1 when it is of this row: the same name,
    // id, fetus and application, or the same non-empty map id.
    int AddValue(CMeasurementValue* result);
    // The row's value by method (1 mean, 2 minimum, 3 maximum, 4 newest,
    // 5 and 6 smallest and largest magnitude, others the mean): over the
    // last count results in the unit, or, for a row with a calculation, over
    // its solutions at six columns counting down from the newest (at least
    // 5), in the tool item's unit. 0 in the unit without any usable value.
    // Kept as m_lastValue.
    CValue ComputeValue(CValue& value, int method, int count, CValue::UnitType unit);
    // "low - high" in the unit (none for UNIT_UNKNOWN) when the row has an
    // age and 0 < low < high, else the default.
    CString FormatRange(int decimals, CValue::UnitType unit, const CString& defaultText) const;
    CValue RowAge() const { return m_age; }
    // The age of an obstetric row's value in its author's table, with the
    // table's range, in weeks; 0 without a table point.
    void ComputeGA(const COBTable& tables);
    // The normal range of an obstetric ratio at the gestational age from
    // the author's growth table.
    void ComputeRatioRange(const COBTable& tables, const CValue& gestationalAge);

    // The item data of the method combo's selection; 1 without the combo.
    int GetSelectedMethod() const;
    // Null outside the results.
    CMeasurementValue* GetValueAt(int index) const;
    CString GetToolName() const { return m_toolName; }
    CString GetAuthor() const { return m_author; }
    CString GetCommonTitle() const { return m_commonTitle; }
    CString GetAltName() const { return m_mapId; }
    // A null control is not kept.
    void SetProperty(const CString& name, CCustomCombo* control);
    std::map<std::wstring, CCustomCombo*> GetProperties() const { return m_properties; }
    int GetPropertyCount() const { return static_cast<int>(m_properties.size()); }

    // The row in the report output: one element per field under the node,
    // named with the suffix; the method, AUA, age and range only where the
    // row has their controls.
    void Output(kvzXMLNode node, const CString& suffix) const;
    // The short form: titles, kind, name and value.
    void OutputSimple(kvzXMLNode node, const CString& suffix) const;

    bool IsCalcRow() const { return m_isCalc || m_calculation; }
    // The highest column id of the results, 0 without results.
    int MaxColumnId() const;
    // The tool item's unit and precision; no unit and 2 without one.
    CValue::UnitType ToolUnit() const;
    int ToolPrecision() const;
    bool HasToolItemId(const wchar_t* id) const { return m_toolItem && m_toolItem->getId() == id; }

    // Page controls, null until a builder sets them.
    CCustomStatic* m_nameStatic = nullptr;
    CCustomCombo* m_authorCombo = nullptr;
    CButton* m_auaCheck = nullptr;
    CWnd* m_valueCtrl = nullptr;
    CCustomCombo* m_methodCombo = nullptr;
    CCustomStatic* m_ageStatic = nullptr;
    CCustomStatic* m_rangeStatic = nullptr;
    std::array<CCustomEdit*, kColumns> m_resultCtrls{};
    std::array<int, kColumns> m_resultIndex{-1, -1, -1, -1, -1, -1};

    int m_isCalc = 0;
    int m_isOb = 0;
    int m_showHeading = 0;
    int m_showPackageHeading = 0;
    int m_grouped = 0;
    std::vector<CMeasurementValue*> m_results;
    CString m_name;
    CString m_toolName;
    CString m_packageName;
    CString m_author = L"Hadlock";
    CString m_id;
    CString m_mapId;
    CString m_commonTitle;
    int m_appId = -1;
    CValue m_age;
    CValue m_lastValue;
    CValue m_rangeLow;
    CValue m_rangeHigh;
    unsigned int m_fetus = 0;
    const CCalculation* m_calculation = nullptr;
    std::optional<CToolItem> m_toolItem;
    int m_groupColumns = 0;
    CString m_ownerId;
    int m_mmtType = kUnknownType;
    // The selector of each property of the row's measurement type.
    std::map<std::wstring, CCustomCombo*> m_properties;
    // A result the row made itself (the RAP line's), not one of the stack's.
    std::unique_ptr<CMeasurementValue> m_ownedResult;

private:
    static CValue SummaryOf(const std::vector<CValue>& values, int method, CValue::UnitType unit);
};
