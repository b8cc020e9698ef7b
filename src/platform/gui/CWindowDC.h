#pragma once

#include "platform/gui/CDC.h"

#include <mutex>

class CWnd;

// Draws over the whole window, non-client area included, in window
// coordinates (0, 0 at the window's top left); the window shows the result
// when the context ends. For a window without a non-client area it is the
// client area's context.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* window);
    ~CWindowDC() override;

private:
    CWnd* m_window;
    std::unique_lock<std::recursive_mutex> m_lock;
};
