#pragma once

#include "Patient/CWorklistLUT.h"
#include "Patient/IDataConsumer.h"
#include "Patient/IWorklistProvider.h"

#include <memory>

// The worklist source of the DICOM modality worklist: the rows of the local
// worklist table, which the DICOM search panel fills from the worklist
// service's answers. Its list operations are the table's; the table's
// notices reach the provider's own consumers. GUI thread only.
class CDicomWorklistProvider : public IWorklistProvider, public IDataConsumer {
public:
    CDicomWorklistProvider();
    ~CDicomWorklistProvider() override;

    // The table the search panel fills.
    CWorklistLUT& GetTable() { return *m_table; }
    // The statement the table is open on, else every row.
    IndexStatement CurrentStatement() const;

    void OnStudyEnded(const CEntity&, const CEntity&) override {}
    void Refresh() override;
    std::wstring GetName() override { return L"Dicom"; }
    int GetType() override { return 0; }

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
    // Filters by pid, lname, fname and accession prefixes and orders by
    // sortbycol; the same statement again re-runs nothing and answers 1.
    int Query(const CEntity& query) override;

    int OnDataChanged(int count) override { return NotifyConsumers(count); }

private:
    // Reconnects the table (which may make it anew) and opens it on the
    // statement.
    int reopen(const IndexStatement& statement);

    std::unique_ptr<CWorklistLUT> m_table;
};

// The one DICOM provider, made (and refreshed) on first use.
std::shared_ptr<CDicomWorklistProvider> GetDicomWorklistProvider();
void ReleaseDicomWorklistProvider();
