#pragma once

#include "Patient/CPatientLUT.h"

#include <string>

class CEntity;

// Today's copy of a worklist: the table Worklist_Index of index.mdb, one row
// per scheduled procedure, and the item's patient and study records in a
// folder of its own under ".worklist_lut" of the patient root. The copy
// lasts a day: the first Create of a later day, or on a table of another
// layout, drops the table and empties the folder. Each worklist provider
// owns one.
class CWorklistLUT : public CPatientLUT {
public:
    CWorklistLUT() = default;

    // Connects to index.mdb and makes sure the table is today's; false only
    // when the file can be neither opened nor created.
    bool Create();
    // Stores one item under a new identifier (a GUID, so items added in one
    // millisecond never share a folder); false for an empty record or a
    // failed insert.
    bool AddRecord(const CEntity& patient, const CEntity& study);
    // Removes every item, rows and records.
    void DeleteAll();

    // The row's two records; a removed item leaves them empty.
    void FillRecords(int row, CEntity& patient, CEntity& study, int current) const override;
    int CanDelete() const override { return 0; }

    // The folder of the items' records, and of one item.
    static std::wstring GetWorklistFolder();
    static std::wstring GetItemFolder(const std::wstring& instanceId);

private:
    // Whether the table exists with its eight columns and was made today.
    bool isTodaysTable();
};
