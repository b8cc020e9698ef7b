#pragma once

#include "Patient/CWorklistLUT.h"
#include "Patient/IDataConsumer.h"
#include "Patient/IWorklistProvider.h"

#include <memory>

// A worklist source over a worklist table of its own: its list operations
// are the table's, and the table's notices reach the provider's own
// consumers. GUI thread only.
class CWorklistTableProvider : public IWorklistProvider, public IDataConsumer {
public:
    explicit CWorklistTableProvider(std::unique_ptr<CWorklistLUT> table);
    ~CWorklistTableProvider() override;

    int Sort(int column, int ascending) override { return m_table->Sort(column, ascending); }
    int Find(int column, const std::wstring& text, int start) override { return m_table->Find(column, text, start); }
    int GetCount() const override { return m_table->GetCount(); }
    IndexValue GetValue(int row, const IndexValue& column) const override { return m_table->GetValue(row, column); }
    int IsProcessing() const override { return m_table->IsProcessing(); }
    void FillRecords(int row, CEntity& patient, CEntity& study, int current) const override
    {
        m_table->FillRecords(row, patient, study, current);
    }
    std::wstring GetFieldName(unsigned column) const override { return m_table->GetFieldName(column); }
    int GetFieldOrdinal(const std::wstring& name) const override { return m_table->GetFieldOrdinal(name); }
    int CanDelete() const override { return 0; }

    int OnDataChanged(int count) override { return NotifyConsumers(count); }

protected:
    CWorklistLUT& table() const { return *m_table; }
    // Every row of the table whose pid, lname, fname and accession begin
    // with the query's texts (all of them), ordered by its sortbycol.
    IndexStatement SearchStatement(const CEntity& query) const;

private:
    std::unique_ptr<CWorklistLUT> m_table;
};
