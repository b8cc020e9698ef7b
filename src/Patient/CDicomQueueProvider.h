#pragma once

#include "Patient/IDataProvider.h"
#include "foundation/CEntity.h"

#include <set>
#include <string>
#include <vector>

// What the lists of the DICOM library's queue files share: the queue file
// in the patient root, one row per queued object, and the patient and study
// records of the row read last. The rows neither sort, search nor query,
// and fill no records for the patient dialog.
//
// The DICOM library's threads write these files while a list shows them,
// so every change made here re-reads the file under its lock and removes
// only the entries of the objects concerned: an entry queued meanwhile is
// never lost. Records are read only from inside the patient root.
// GUI thread only.
class CDicomQueueProvider : public IDataProvider {
public:
    int Sort(int, int) override { return 0; }
    int Find(int, const std::wstring&, int) override { return -1; }
    int GetCount() const override { return static_cast<int>(m_items.size()); }
    int IsProcessing() const override { return 0; }
    // The row's patient and study records into the caller's, from the cache
    // when they are the ones read last; the cache stays as it is.
    void FillRecords(int row, CEntity& patient, CEntity& study, int current) const override;
    std::wstring GetFieldName(unsigned) const override { return {}; }
    int GetFieldOrdinal(const std::wstring&) const override { return 0; }
    int Query(const CEntity&) override { return 0; }
    int CanDelete() const override { return 1; }
    // Asks the operator, then removes the rows' entries from the file and
    // reads it again; 1 when deleted, 0 for no rows or No.
    int Delete(const std::vector<int>& rows) override;
    int CanFillRecords() const override { return 0; }

    const std::wstring& GetQueuePath() const { return m_queuePath; }

protected:
    CDicomQueueProvider() = default;

    // Loads the queue file of that name in the patient root and its items;
    // a file that is missing or does not load gives no rows.
    void LoadQueue(const wchar_t* fileName);
    // The items of the loaded queue, then ValidateItems.
    void LoadItems();
    // The item elements of a queue document, in document order.
    virtual void SelectItems(const CEntity& root, std::vector<CEntity>& items) const = 0;
    // Items whose object file is gone leave the list and the file.
    void ValidateItems();

    // The row's item and its "object"; false for a row outside the items.
    bool RowItem(int row, CEntity& item, std::wstring& object) const;
    // Brings the cached records to the object's; false (logged) when its
    // patient record cannot be had, and the row is then empty. A missing
    // study record leaves the cached study empty.
    bool RefreshRecords(const std::wstring& object) const;
    // The patient columns 0 to 2 and the study columns 3 and 4.
    IndexValue RecordValue(int column) const;
    // The object's side record, read from inside the patient root only.
    static CEntity LoadSideRecord(const std::wstring& object);
    // The record of that path, empty when it lies outside the
    // patient root or does not load.
    static void LoadRecord(CEntity& record, const std::wstring& path);
    // A record whose path differs from the cached one's is read again.
    static void RefreshRecord(CEntity& cache, const std::wstring& path);
    // An attempt time of yyyyMMddHHmmss as a date (invalid when it names
    // none); any other text as it stands.
    static IndexValue AttemptTime(const std::wstring& text);

    CEntity m_queueRoot;
    std::vector<CEntity> m_items;
    mutable CEntity m_patient;
    mutable CEntity m_study;

private:
    // Removes, under the file's lock, the entries of the file whose object
    // is one of these and saves it when one went.
    void RemoveFromFile(const std::set<std::wstring>& objects) const;

    std::wstring m_queuePath;
};
