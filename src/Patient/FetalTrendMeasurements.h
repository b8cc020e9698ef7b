#pragma once

#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CToolItem.h"
#include "Patient/CFetalTrendDlg.h"
#include "Patient/CQueueListCustomizer.h"
#include "Patient/IDataProvider.h"
#include "foundation/CValue.h"

#include <map>
#include <string>
#include <utility>

// The measurements that trend, by item name, with their values for one
// fetus on the measurement collection's value stack; "EFW" and "GA" are
// always among them.
class CFetalTrendDlg::CMeasurementsProvider : public IDataProvider {
public:
    // Rows only when a measurement collection exists.
    CMeasurementsProvider();

    int Sort(int, int) override { return 0; }
    int Find(int, const std::wstring&, int) override { return -1; }
    int GetCount() const override { return static_cast<int>(m_rows.size()); }
    // Column 0 the name, column 1 the value text.
    IndexValue GetValue(int row, const IndexValue& column) const override;
    int IsProcessing() const override { return 0; }
    void FillRecords(int, CEntity&, CEntity&, int) const override {}
    std::wstring GetFieldName(unsigned column) const override;
    int GetFieldOrdinal(const std::wstring& name) const override;
    int Query(const CEntity&) override { return 0; }

    void SetFetus(int fetus) { m_fetus = fetus; }
    int GetFetus() const { return m_fetus; }
    // The average of the row item's values for the fetus, in the item's
    // unit; text carries what the calculation reported instead of a value.
    CValue GetMeasurementValue(int row, std::wstring& text) const;
    // The row's one value for the fetus, in place of any it had.
    void SetValue(int row, const CValue& value);
    const CToolItem* GetItem(int row) const;

private:
    using Row = std::pair<CMeasurementDescriptor, CToolItem>;
    const Row* row(int index) const;
    void addOwnRow(const wchar_t* name, const wchar_t* id, const wchar_t* appId, const wchar_t* unit,
                   unsigned precision);

    std::map<std::wstring, Row> m_rows;
    int m_fetus = 0;
};

// The measurement list's columns; layout in "TrendMmtColumns".
class CFetalTrendDlg::CMeasurementsCustomizer : public CQueueListCustomizer {
public:
    CMeasurementsCustomizer();
};
