#pragma once

#include "Patient/CWorklistTableProvider.h"

#include <memory>

// The worklist source of the DICOM modality worklist: the rows of the local
// worklist table, which the DICOM search panel fills from the worklist
// service's answers. GUI thread only.
class CDicomWorklistProvider : public CWorklistTableProvider {
public:
    CDicomWorklistProvider();

    // The table the search panel fills.
    CWorklistLUT& GetTable() { return table(); }
    // The statement the table is open on, else every row.
    IndexStatement CurrentStatement() const;

    void OnStudyEnded(const CEntity&, const CEntity&) override {}
    void Refresh() override;
    std::wstring GetName() override { return L"Dicom"; }
    int GetType() override { return 0; }

    // Filters by pid, lname, fname and accession prefixes and orders by
    // sortbycol; the same statement again re-runs nothing and answers 1.
    int Query(const CEntity& query) override;

private:
    // Reconnects the table (which may make it anew) and opens it on the
    // statement.
    int reopen(const IndexStatement& statement);
};

// The one DICOM provider, made (and refreshed) on first use.
std::shared_ptr<CDicomWorklistProvider> GetDicomWorklistProvider();
void ReleaseDicomWorklistProvider();
