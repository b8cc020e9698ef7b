/*
 * Plays a movie in a window by letting a player hand its frames to showFrame. Create makes the
 * window and connects the two, LoadMovie opens and starts a movie, and OnDestroy separates them
 * again before the window goes.
 */
#include "console/CShockwaveFlash.h"

#include "console/ConsoleLog.h"
#include "platform/Utf8.h"

CShockwaveFlash::CShockwaveFlash() = default;

CShockwaveFlash::~CShockwaveFlash()
{
    // Destroys the window while m_player still exists, because OnDestroy uses it.
    DestroyWindow();
}

BOOL CShockwaveFlash::Create(const wchar_t*, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
                             UINT id)
{
    if (!CreateEx(0, L"ShockwaveFlash", windowName, style, rect, parent, id))
        return false;
    // Connected only once the window exists; the lambda captures this, so it must be removed
    // before the object goes.
    m_player.setFrameSink([this](const platform::avi::MovieFrame& frame) { showFrame(frame); });
    return true;
}

void CShockwaveFlash::LoadMovie(int layer, const CString& url)
{
    if (layer != 0) {
        CONSOLE_LOG(LOG_WARN)(L"Movies load only into layer 0, not %d: %s", layer, static_cast<const wchar_t*>(url));
        return;
    }
    if (!GetSafeHwnd()) {
        CONSOLE_LOG(LOG_ERROR)(L"No window to play %s", static_cast<const wchar_t*>(url));
        return;
    }
    if (!m_player.open(platform::toUtf8(url.str()))) {
        CONSOLE_LOG(LOG_ERROR)(L"The movie %s cannot be played", static_cast<const wchar_t*>(url));
        // Hands over an empty frame, so a failed load also reaches the display.
        showFrame(platform::avi::MovieFrame{});
        return;
    }
    m_player.run();
}

void CShockwaveFlash::Stop()
{
    m_player.stop();
}

void CShockwaveFlash::OnDestroy()
{
    // The player's thread must not show a picture in a window that is going.
    m_player.setFrameSink({});
    m_player.close();
    MovieView::OnDestroy();
}
