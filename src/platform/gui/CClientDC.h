#pragma once

#include "platform/gui/CDC.h"

#include <mutex>

class CWnd;

// Draws into a window's back buffer outside WM_PAINT, from any thread; the
// window shows the result when the context ends.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

private:
    CWnd* m_window;
    std::unique_lock<std::recursive_mutex> m_lock;
};
