#pragma once

#include "platform/gui/CDC.h"

#include <mutex>

class CWnd;

// The context of WM_PAINT: draws into the window's back buffer, which the
// widget shows when the paint ends.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);

private:
    std::unique_lock<std::recursive_mutex> m_lock;
};
