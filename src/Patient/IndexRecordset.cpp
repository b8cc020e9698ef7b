/*
 * Runs one query on a worker thread with its own read-only connection and keeps the rows in memory
 * behind a cursor. The state goes from closed to executing, to fetching at the first row, and to
 * open at the end; failure or a stop leads back to closed. m_mutex guards source, names, rows and
 * cursor, m_handlerMutex the completion handler.
 */
#include "Patient/IndexRecordset.h"

#include <cwctype>

namespace {

bool beginsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Folds case for ASCII only; other characters must match exactly.
        const wchar_t a = text[i] < 128 ? static_cast<wchar_t>(std::towlower(text[i])) : text[i];
        const wchar_t b = prefix[i] < 128 ? static_cast<wchar_t>(std::towlower(prefix[i])) : prefix[i];
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

IndexRecordset::~IndexRecordset()
{
    // Comes first: it waits for a handler that is running and keeps a later one from being called
    // while Close joins the worker.
    SetCompletionHandler({});
    Close();
}

bool IndexRecordset::Open(const std::wstring& file, const IndexStatement& statement)
{
    if (m_state != adStateClosed)
        return false;
    // A run that failed leaves the state closed but its thread unjoined, and assigning to a
    // joinable std::thread would terminate the program.
    if (m_worker.joinable())
        m_worker.join();
    {
        std::lock_guard lock(m_mutex);
        m_source = statement;
        m_names.clear();
        m_rows.clear();
        m_position = -1;
    }
    // Both are set before the thread starts: a stop flag left by Close would end the new run, and
    // a later state change could overwrite the worker's own.
    m_stop = false;
    m_state = adStateExecuting;
    m_worker = std::thread(&IndexRecordset::run, this, file, statement);
    return true;
}

void IndexRecordset::run(std::wstring file, IndexStatement statement)
{
    IndexDatabase db;
    std::vector<std::wstring> names;
    bool ok = db.open(file, false, true);
    ok = ok && db.query(statement, names, [this, &names](std::vector<IndexValue>&& row) {
        // Locked per row, so the count can be read while rows still arrive.
        std::lock_guard lock(m_mutex);
        if (m_rows.empty()) {
            m_names = names;
            m_state = adStateFetching;
        }
        m_rows.push_back(std::move(row));
        return !m_stop.load();
    });
    // query also returns true when the handler stopped it, so m_stop is checked as well. The
    // completion handler is not called on this path.
    if (!ok || m_stop) {
        m_state = adStateClosed;
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // Needed for a result without rows, where the first-row branch did not run.
        m_names = names;
        m_position = m_rows.empty() ? -1 : 0;
        m_state = adStateOpen;
    }
    // m_mutex is free again here, so the handler may read the recordset. It runs on the worker
    // thread with m_handlerMutex held and must neither set a handler nor join the worker.
    std::lock_guard lock(m_handlerMutex);
    if (m_handler)
        m_handler();
}

void IndexRecordset::Close()
{
    m_stop = true;
    // The worker sees the flag at its next row; clearing only after the join keeps it from adding
    // rows afterwards.
    if (m_worker.joinable())
        m_worker.join();
    std::lock_guard lock(m_mutex);
    m_names.clear();
    m_rows.clear();
    m_position = -1;
    m_state = adStateClosed;
}

void IndexRecordset::Wait()
{
    if (m_worker.joinable())
        m_worker.join();
}

IndexStatement IndexRecordset::GetSource() const
{
    std::lock_guard lock(m_mutex);
    return m_source;
}

void IndexRecordset::SetCompletionHandler(CompletionHandler handler)
{
    std::lock_guard lock(m_handlerMutex);
    m_handler = std::move(handler);
}

int IndexRecordset::GetRecordCount() const
{
    if (m_state == adStateClosed)
        return -1;
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_rows.size());
}

int IndexRecordset::GetCurrentRow() const
{
    if (m_state == adStateClosed)
        return -1;
    std::lock_guard lock(m_mutex);
    return m_position >= 0 && m_position < static_cast<int>(m_rows.size()) ? m_position : -1;
}

bool IndexRecordset::Move(int row)
{
    if (m_state == adStateClosed)
        return false;
    std::lock_guard lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    m_position = row;
    return true;
}

bool IndexRecordset::FindForward(int column, const std::wstring& prefix, int skip)
{
    if (m_state == adStateClosed)
        return false;
    std::lock_guard lock(m_mutex);
    const int count = static_cast<int>(m_rows.size());
    // A negative skip starts at row 0, and a column outside the row does not match.
    for (int row = skip < 0 ? 0 : skip; row < count; ++row) {
        const auto& cells = m_rows[static_cast<std::size_t>(row)];
        if (column >= 0 && column < static_cast<int>(cells.size()) &&
            beginsWithIgnoringCase(cells[static_cast<std::size_t>(column)].text(), prefix)) {
            m_position = row;
            return true;
        }
    }
    // One past the end means no current row: GetCurrentRow then gives -1 and GetValue an empty
    // value.
    m_position = count;
    return false;
}

std::vector<std::wstring> IndexRecordset::FieldNames() const
{
    std::lock_guard lock(m_mutex);
    return m_names;
}

IndexValue IndexRecordset::GetValue(int column) const
{
    std::lock_guard lock(m_mutex);
    if (m_position < 0 || m_position >= static_cast<int>(m_rows.size()))
        return {};
    const auto& cells = m_rows[static_cast<std::size_t>(m_position)];
    if (column < 0 || column >= static_cast<int>(cells.size()))
        return {};
    return cells[static_cast<std::size_t>(column)];
}
