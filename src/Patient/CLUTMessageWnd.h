#pragma once

#include "platform/gui/CWnd.h"

class IDataProvider;

// The hidden message-only window of an index table's event sink. It belongs
// to the thread that made it, so the fetch-complete notice that the worker
// posts reaches the consumers on that thread.
class CLUTMessageWnd : public CWnd {
public:
    static constexpr UINT kFetchComplete = WM_APP + 10;

    explicit CLUTMessageWnd(IDataProvider* provider) : m_provider(provider) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    IDataProvider* m_provider;
};
