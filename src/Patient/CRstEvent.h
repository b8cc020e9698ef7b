#pragma once

#include "Patient/CLUTMessageWnd.h"

#include <memory>

class IDataProvider;
class IndexRecordset;

// The event sink of an index table's result set. Advised, it has the result
// set post the fetch-complete notice to its window; unadvised or gone, it is
// never called again. Made and freed on the table's thread.
class CRstEvent {
public:
    explicit CRstEvent(IDataProvider* provider);
    ~CRstEvent();
    CRstEvent(const CRstEvent&) = delete;
    CRstEvent& operator=(const CRstEvent&) = delete;

    // False when the window could not be made.
    bool IsReady() const;
    bool Advise(IndexRecordset& recordset);
    void Unadvise();

private:
    CLUTMessageWnd m_window;
    IndexRecordset* m_advised = nullptr;
};
