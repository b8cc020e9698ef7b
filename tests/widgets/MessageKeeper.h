#pragma once

#include "platform/gui/CWnd.h"

#include <utility>
#include <vector>

// A window that keeps the parameters of every message of one kind that it
// is sent or posted, and handles it as any window would.
class MessageKeeper : public CWnd {
public:
    explicit MessageKeeper(UINT kept) : m_kept(kept) {}

    std::vector<std::pair<WPARAM, LPARAM>> kept;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == m_kept)
            kept.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    UINT m_kept;
};
