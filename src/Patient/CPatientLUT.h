#pragma once

#include "Patient/CRstEvent.h"
#include "Patient/IDataProvider.h"
#include "Patient/IndexDatabase.h"
#include "Patient/IndexRecordset.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class CEntity;
class CStudyLUT;

// The patient index: the table Patient_Index of index.mdb at the patient
// root (the shared instance) or of ExportIndex.mdb in an export folder
// (private instances), one row per patient folder. It answers the patient
// list's queries asynchronously and is the list's data provider.
//
// Used from one thread, the one that connected it: the consumers are told
// there, never on the fetching thread. Every outside value reaches the
// database as a statement parameter.
class CPatientLUT : public IDataProvider {
public:
    // The options of an asynchronous open, kept for the callers' sake.
    static constexpr int kAsyncOptions = 113;
    // Without this bit Open returns once the rows are in.
    static constexpr int kAsyncExecute = 0x10;

    static std::shared_ptr<CPatientLUT> getInstance();
    static std::unique_ptr<CPatientLUT> newInstance(const std::wstring& folder);
    static void destroyInstance();

    ~CPatientLUT() override;

    void SetPatientPath(const std::wstring& folder);
    std::wstring GetPatientPath() const { return m_exportFolder; }
    // The index file this table uses.
    std::wstring GetDatabasePath() const;

    bool Create();
    void Close();
    int AttachEvents();
    int Open(const IndexStatement& statement, int options);
    IndexStatement GetSource() const;
    int SQL(const IndexStatement& statement);

    bool AddRecord(const CEntity& patient, const CEntity& study, const std::wstring& source, bool update);

    int Move(int row);
    int GetCurrentRecord() const;
    int IsValid() const { return m_recordset != nullptr; }

    IndexValue GetValue(const IndexValue& column) const;
    IndexValue GetValue(int row, const std::wstring& columnName) const;
    IndexValue GetValue(const std::wstring& columnName) const;
    IndexValue GetValue(int row, const wchar_t* columnName) const { return GetValue(row, std::wstring(columnName)); }
    IndexValue GetValue(const wchar_t* columnName) const { return GetValue(std::wstring(columnName)); }

    // The list provider.
    int Sort(int column, int ascending) override;
    int Find(int column, const std::wstring& text, int start) override;
    int GetCount() const override;
    IndexValue GetValue(int row, const IndexValue& column) const override;
    int IsProcessing() const override;
    void FillRecords(int row, CEntity& patient, CEntity& study, int current) const override;
    std::wstring GetFieldName(unsigned column) const override;
    int GetFieldOrdinal(const std::wstring& name) const override;
    int Query(const CEntity& query) override;
    int CanDelete() const override { return 1; }
    int Delete(const std::vector<int>& rows) override;

    // Index upkeep and the preparation of foreign folders for import.
    // Every row of the other table's Patient_Index, copied into this one.
    void Import(CPatientLUT& other);
    // One row of the other table, its source moved into this table's
    // folder; true when inserted or updated (or both tables are one).
    bool AddRecord(int row, CPatientLUT& other);
    // Whether the folder holds a patient.xml.
    static int IsImportable(const std::wstring& folder);
    // Gives a foreign patient folder its records and indexes it in its
    // parent's ExportIndex.mdb.
    static void MakePatientImportable(const std::wstring& folder);
    // Writes the records of the patient folder and its studies and indexes
    // them; always false.
    bool GenerateMetaData(const std::wstring& folder);
    // A copy of the patient folder in the Temp folder; empty when the folder
    // is missing or the copy fails.
    static std::wstring CopyPatient(const std::wstring& folder);
    // Compacts the folder's index.mdb; 1 on success, else 0.
    static int RepairDatabase(const std::wstring& folder);
    // Adds count random test patients to the patient root and this index.
    void Populate(int count);

protected:
    CPatientLUT() = default;
    bool ConnectDB();
    // The file's own connection, for the tables built on this one.
    IndexDatabase* connection() { return m_connection.get(); }
    // Runs the statements in order up to the first that fails, which is
    // logged for the function (hexCode: as the worklist tables log it);
    // false then.
    bool ExecuteInOrder(std::span<const wchar_t* const> statements, const char* function, bool hexCode = false);
    // Whether the name is one of this table's columns: only those order rows.
    virtual bool IsTableColumn(const std::wstring& name) const;

private:
    void rebuildFromFolders();
    void GenerateStudyMetaData(const std::wstring& studyFolder, const CEntity& patient, CStudyLUT& studies);
    // This table's folder: its export folder, else the patient root.
    std::wstring FolderText() const;
    // From the row after skipping skip rows, the first whose column begins
    // with prefix; the result set's own forward search.
    bool FindFrom(int column, const std::wstring& prefix, int skip);
    // Moves even a const table, as the result set's cursor is not part of
    // the rows.
    int moveTo(int row) const;
    IndexValue currentValue(int column) const;

    static std::shared_ptr<CPatientLUT> m_instance;

    std::unique_ptr<IndexDatabase> m_connection;
    std::unique_ptr<IndexRecordset> m_recordset;
    std::unique_ptr<CRstEvent> m_sink;
    std::wstring m_exportFolder;
};
