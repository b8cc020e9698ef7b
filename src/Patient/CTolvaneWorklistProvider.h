#pragma once

#include "Patient/CTolvaneWorklistLUT.h"
#include "Patient/IDataConsumer.h"
#include "Patient/IWorklistProvider.h"

#include <memory>

// The worklist source of the exam-sharing schedule: the rows of its own
// worklist table, filled by ImportTolvaneSchedule. Its list operations are
// the table's; the table's notices reach the provider's own consumers. GUI
// thread only.
class CTolvaneWorklistProvider : public IWorklistProvider, public IDataConsumer {
public:
    CTolvaneWorklistProvider();
    ~CTolvaneWorklistProvider() override;

    CTolvaneWorklistLUT& GetTable() { return *m_table; }

    void OnStudyEnded(const CEntity&, const CEntity&) override {}
    // Reconnects the table (a new day empties it) and opens every row.
    void Refresh() override;
    std::wstring GetName() override { return L"Tolvane"; }
    int GetType() override { return 2; }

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
    // The items whose pid, last name, first name and accession begin with
    // the search's texts (all of them), ordered by sortbycol.
    int Query(const CEntity& query) override;
    int CanDelete() const override { return 0; }

    int OnDataChanged(int count) override { return NotifyConsumers(count); }

private:
    std::unique_ptr<CTolvaneWorklistLUT> m_table;
};

// EnableTolvane or EnableExamSharing is set.
bool IsTolvaneEnabled();
// The one exam-sharing provider, made (and refreshed) on first use.
std::shared_ptr<CTolvaneWorklistProvider> GetTolvaneWorklistProvider();
void ReleaseTolvaneWorklistProvider();
