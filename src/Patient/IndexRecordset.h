#pragma once

#include "Patient/IndexDatabase.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The client-side result set of an index table: a statement runs on a worker
// thread of its own connection to the file, and its rows gather in memory,
// where counting, positioning, moving and searching happen. When the last row
// is in, the completion handler runs on the worker thread; it only hands the
// notice on to the owning thread.
//
// The owning thread calls every member; the worker only fills the rows.
class IndexRecordset {
public:
    // The states of a result set, as the list code tests them.
    enum State : int { adStateClosed = 0, adStateOpen = 1, adStateExecuting = 4, adStateFetching = 8 };
    using CompletionHandler = std::function<void()>;

    IndexRecordset() = default;
    ~IndexRecordset();
    IndexRecordset(const IndexRecordset&) = delete;
    IndexRecordset& operator=(const IndexRecordset&) = delete;

    int GetState() const { return m_state; }
    // Starts the statement on the file when closed; false, running nothing,
    // otherwise.
    bool Open(const std::wstring& file, const IndexStatement& statement);
    // Waits for the worker and forgets the rows.
    void Close();
    // Waits until the statement has all its rows in, or has failed.
    void Wait();
    // The statement of the last Open that ran (empty when none).
    IndexStatement GetSource() const;

    // Replaced or removed under the worker's lock: once this returns, the
    // earlier handler is never called.
    void SetCompletionHandler(CompletionHandler handler);

    // The rows gathered so far; -1 when closed.
    int GetRecordCount() const;
    // The current row counted from 0; -1 off the rows or when closed.
    int GetCurrentRow() const;
    // To the row counted from the first; false out of range or when closed.
    bool Move(int row);
    // From the row after skipping skip rows on: the first row whose column
    // begins with prefix, ignoring ASCII case as LIKE does. The position is
    // that row, else past the last row; false then.
    bool FindForward(int column, const std::wstring& prefix, int skip);

    std::vector<std::wstring> FieldNames() const;
    // The current row's cell; empty off the rows or for a bad column.
    IndexValue GetValue(int column) const;

private:
    void run(std::wstring file, IndexStatement statement);

    mutable std::mutex m_mutex;
    std::atomic<int> m_state{adStateClosed};
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
    IndexStatement m_source;
    std::vector<std::wstring> m_names;
    std::vector<std::vector<IndexValue>> m_rows;
    int m_position = -1;
    std::mutex m_handlerMutex;
    CompletionHandler m_handler;
};
