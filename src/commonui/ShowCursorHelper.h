#pragma once

#include "foundation/CriticalSection.h"
#include "platform/WinGeometry.h"

#include <optional>

// Gives the operator a free, visible cursor while a modal dialog is open.
// Nested helpers, on any threads, tell the main window once when the first
// opens and once when the last closes.
class ShowCursorHelper {
public:
    explicit ShowCursorHelper(bool recentre = true);
    ~ShowCursorHelper();
    ShowCursorHelper(const ShowCursorHelper&) = delete;
    ShowCursorHelper& operator=(const ShowCursorHelper& other);

    // Main window messages: the imaging origin and screen size, the cursor
    // request (wParam 1031 when the first opens, 1030 when the last closes)
    // and the cursor's visibility.
    static constexpr unsigned kOriginMessage = 0x8016;
    static constexpr unsigned kCursorMessage = 0x8002;
    static constexpr unsigned kVisibilityMessage = 0x803C;

    static unsigned m_count;
    static CriticalSection m_criticalSection;

private:
    // The clip in force when made; none when the cursor was free.
    std::optional<RECT> m_savedClip;
    bool m_mainWindowEnabled = true;
    bool m_recentre;
};
