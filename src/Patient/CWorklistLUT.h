#pragma once

#include "Patient/CPatientLUT.h"

#include <string>
#include <vector>

class CEntity;

// Today's copy of a worklist: the table Worklist_Index of index.mdb, one row
// per scheduled procedure, and the item's patient and study records in a
// folder of its own under ".worklist_lut" of the patient root. The copy
// lasts a day: the first Create of a later day, or on a table of another
// layout, drops the table and empties the folder. Each worklist provider
// owns one.
class CWorklistLUT : public CPatientLUT {
public:
    CWorklistLUT();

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
    std::wstring GetWorklistFolder() const;
    std::wstring GetItemFolder(const std::wstring& instanceId) const;
    const std::wstring& TableName() const { return m_table; }

protected:
    // A table of the same layout under another name, its items in another
    // folder of the patient root; indexPrefix keeps its index names apart
    // from every other table's of the file.
    CWorklistLUT(std::wstring table, std::wstring folder, std::wstring indexPrefix);

    // The row's values but the instance id, in the table's column order
    // without instanceid: pid, accession, lname, fname, exam_type,
    // studytime, proc_description.
    virtual std::vector<IndexValue> RowValues(const CEntity& patient, const CEntity& study) const;
    bool IsTableColumn(const std::wstring& name) const override;

private:
    // Whether the table exists with its eight columns and was made today.
    bool isTodaysTable();
    void removeItemFolders() const;

    std::wstring m_table;
    std::wstring m_folder;
    std::wstring m_indexPrefix;
};
