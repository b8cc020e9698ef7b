#pragma once

#include "Patient/IDataConsumer.h"
#include "platform/Message.h"

#include <memory>

class IDataProvider;

// The list's search that found its source still fetching: a busy source runs
// no new statement, so the operator's latest text waits here for the fetch to
// end instead of being dropped. While a search waits, every notice of the
// source posts kSearchAgain to the window, which searches again, with the
// form as it then stands, when Due says so. The search never runs within the
// notice itself: the source may be telling it from within its own opening of
// a statement.
class SearchAfterFetch : public IDataConsumer {
public:
    static constexpr UINT kSearchAgain = WM_APP + 0x83;

    SearchAfterFetch() = default;
    ~SearchAfterFetch() override;
    SearchAfterFetch(const SearchAfterFetch&) = delete;
    SearchAfterFetch& operator=(const SearchAfterFetch&) = delete;

    // Leaves the previous source's consumers and joins those of this one
    // (none for null); a waiting search is forgotten.
    void Watch(std::shared_ptr<IDataProvider> source, HWND window);
    // The search found the source busy.
    void Wait() { m_waiting = true; }
    // The search ran.
    void Ran() { m_waiting = false; }
    // A search waits and its source is idle now.
    bool Due() const;

    int OnDataChanged(int count) override;

private:
    std::shared_ptr<IDataProvider> m_source;
    HWND m_window = nullptr;
    bool m_waiting = false;
};
