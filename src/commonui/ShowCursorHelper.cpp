/*
 * Sends the main window a set of cursor and visibility messages when the first helper object is
 * created, and the opposite set when the last one goes, counting the objects under a critical
 * section. Each object also saves the cursor clip and the main window's enabled state and restores
 * them when destroyed, so nested helpers should end in reverse order of creation.
 */
#include "commonui/ShowCursorHelper.h"

#include "commonui/utilsOrvena.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/Window.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorClip.h"

unsigned ShowCursorHelper::m_count = 0;
CriticalSection ShowCursorHelper::m_criticalSection;

namespace {

CWnd* mainWindow()
{
    // A window object without a handle counts as no window, so callers need to test just one
    // pointer.
    CWnd* window = AfxGetMainWnd();
    return window && window->GetSafeHwnd() ? window : nullptr;
}

void send(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    platform::sendMessage(window->GetSafeHwnd(), message, wParam, lParam);
}

} // namespace

ShowCursorHelper::ShowCursorHelper(bool recentre) : m_recentre(recentre)
{
    CriticalSectionLock lock(m_criticalSection);
    ++m_count;
    CWnd* window = mainWindow();
    if (window)
        m_mainWindowEnabled = window->IsWindowEnabled();
    // The count already includes this object, so 1 means the outermost helper; nested ones send
    // nothing.
    if (m_count == 1 && window) {
        if (recentre) {
            const CSize screen = utilsOrvena::GetMainScreenSize();
            const CPoint origin = utilsOrvena::CalculateSystemOrigin(screen);
            send(window, kOriginMessage, static_cast<WPARAM>(MAKELPARAM(origin.x, origin.y)),
                 MAKELPARAM(screen.cx, screen.cy));
        }
        send(window, kCursorMessage, 1031, 0);
        send(window, kVisibilityMessage, 1, 0);
    }
    if (CWnd::GetCapture())
        CWnd::ReleaseCapture();
    m_savedClip = platform::gui::cursorClip();
}

ShowCursorHelper::~ShowCursorHelper()
{
    CriticalSectionLock lock(m_criticalSection);
    --m_count;
    // Without a saved clip, null lifts the clipping.
    platform::gui::clipCursor(m_savedClip ? &*m_savedClip : nullptr);
    CWnd* window = mainWindow();
    if (window)
        window->EnableWindow(m_mainWindowEnabled);
    if (m_count == 0 && window) {
        if (m_recentre)
            send(window, kOriginMessage, 0, 0);
        send(window, kCursorMessage, 1030, -1);
        send(window, kVisibilityMessage, 0, 0);
    }
}

ShowCursorHelper& ShowCursorHelper::operator=(const ShowCursorHelper& other)
{
    // The count stays untouched, because assignment creates no object.
    m_savedClip = other.m_savedClip;
    m_mainWindowEnabled = other.m_mainWindowEnabled;
    m_recentre = other.m_recentre;
    return *this;
}
