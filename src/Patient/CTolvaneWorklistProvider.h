#pragma once

#include "Patient/CTolvaneWorklistLUT.h"
#include "Patient/CWorklistTableProvider.h"

#include <memory>

// The worklist source of the exam-sharing schedule: the rows of its own
// worklist table, filled by ImportTolvaneSchedule. GUI thread only.
class CTolvaneWorklistProvider : public CWorklistTableProvider {
public:
    CTolvaneWorklistProvider();

    CTolvaneWorklistLUT& GetTable() { return static_cast<CTolvaneWorklistLUT&>(table()); }

    void OnStudyEnded(const CEntity&, const CEntity&) override {}
    // Reconnects the table (a new day empties it) and opens every row.
    void Refresh() override;
    std::wstring GetName() override { return L"Tolvane"; }
    int GetType() override { return 2; }

    // After a refresh, the items whose pid, last name, first name and
    // accession begin with the search's texts (all of them), ordered by
    // sortbycol.
    int Query(const CEntity& query) override;
};

// EnableTolvane or EnableExamSharing is set.
bool IsTolvaneEnabled();
// The one exam-sharing provider, made (and refreshed) on first use.
std::shared_ptr<CTolvaneWorklistProvider> GetTolvaneWorklistProvider();
void ReleaseTolvaneWorklistProvider();
