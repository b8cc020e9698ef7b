#pragma once

#include "Patient/IndexValue.h"

#include <string>
#include <vector>

class CEntity;
class IDataConsumer;

// A row source of the patient lists: counts, reads, sorts, searches,
// queries and deletes rows, and tells its consumers when its rows changed.
// Rows and columns count from 0; a column is a number of the provider's
// own column order. Everything runs on the GUI thread.
class IDataProvider {
public:
    virtual ~IDataProvider() = default;

    virtual int Sort(int column, int ascending) = 0;
    // The first row at or after start whose column begins with text; -1
    // when none.
    virtual int Find(int column, const std::wstring& text, int start) = 0;
    // A negative count means no rows are available.
    virtual int GetCount() const = 0;
    virtual IndexValue GetValue(int row, const IndexValue& column) const = 0;
    virtual int IsProcessing() const = 0;
    virtual void FillRecords(int row, CEntity& patient, CEntity& study, int current) const = 0;
    virtual std::wstring GetFieldName(unsigned column) const = 0;
    virtual int GetFieldOrdinal(const std::wstring& name) const = 0;
    virtual int Query(const CEntity& query) = 0;
    virtual int CanDelete() const { return 0; }
    virtual int Delete(const std::vector<int>& rows);
    // 0 where rows are no patient records (the DICOM queues): selecting or
    // opening a row then fills nothing.
    virtual int CanFillRecords() const { return 1; }

    // A null consumer is ignored; one registered twice is told twice.
    void AddConsumer(IDataConsumer* consumer);
    // The first entry equal to the consumer; nothing when absent.
    void RemoveConsumer(IDataConsumer* consumer);
    // OnDataChanged(count) on every consumer in registration order; the last
    // one's answer, 0 without consumers.
    int NotifyConsumers(int count);

private:
    // Not owned: a consumer unregisters before it goes.
    std::vector<IDataConsumer*> m_consumers;
};
