/*
 * Plays one clip in a child window and steers it by window messages. WindowProc notes the mode
 * before a command, changes the player, and lets changeMode report the outcome to the owner and
 * set the timer. What happens without a command, such as a clip reaching its end, is found in
 * OnTimer by comparing the player with m_notifiedMode and m_notifiedPosition, the values last
 * reported. After create succeeds the window owns itself, and PostNcDestroy deletes it.
 */
#include "platform/avi/MciVideoWindow.h"

#include "platform/CRect.h"
#include "platform/Window.h"
#include "platform/gui/GuiMessages.h"

#include <cmath>
#include <cwchar>

namespace platform::avi {

namespace {

constexpr std::uintptr_t kMciUpdateTimer = 1;

} // namespace

MciVideoWindow* MciVideoWindow::create(CWnd* parent, DWORD style, const std::string& path, int x, int y)
{
    std::unique_ptr<MciVideoWindow> window(new MciVideoWindow);
    if (!window->m_player.open(path))
        return nullptr;
    // The low word of the style carries the MCIWNDF flags, the high word the window styles:
    // 0x50000300 gives the flags 0x0300, both notifications, and the window style 0x50000000.
    window->m_flags = style & 0xFFFFu;
    const int width = window->m_player.hasVideo() ? window->m_player.videoWidth() : 0;
    const int height = window->m_player.hasVideo() ? window->m_player.videoHeight() : 0;
    if (!window->CreateEx(0, L"MCIWndClass", L"", (style & 0xFFFF0000u) | WS_CHILD, CRect(x, y, x + width, y + height),
                          parent, 0))
        return nullptr;
    // Pictures only once the window exists; the first one again for it.
    MciVideoWindow* view = window.get();
    window->m_player.setFrameSink([view](const MovieFrame& frame) { view->showFrame(frame); });
    window->m_player.seek(0.0);
    window->m_owner = parent ? parent->GetSafeHwnd() : nullptr;
    // The opening mode counts as reported, so the first timer tick does not announce it as a
    // change.
    window->m_notifiedMode = window->mode();
    window->armTimer();
    // From here no smart pointer holds the object; PostNcDestroy frees it.
    return window.release();
}

void MciVideoWindow::PostNcDestroy()
{
    // The worker must not show a picture in a window that is going.
    m_player.setFrameSink({});
    m_player.close();
    delete this;
}

LRESULT MciVideoWindow::mode() const
{
    switch (m_player.mode()) {
    case MediaPlayer::Mode::Playing: return MCI_MODE_PLAY;
    case MediaPlayer::Mode::Paused: return MCI_MODE_PAUSE;
    case MediaPlayer::Mode::Stopped: break;
    }
    return MCI_MODE_STOP;
}

// In frames the time is rounded down to the frame being shown. The small addition keeps a division
// that falls just short from losing a frame: 2.9999999 counts as frame 3. An unknown frame
// duration gives 0.
long MciVideoWindow::toTime(double seconds) const
{
    if (m_frames) {
        const double frame = m_player.frameDuration();
        return frame > 0.0 ? static_cast<long>(std::floor(seconds / frame + 1e-6)) : 0;
    }
    return std::lround(seconds * 1000.0);
}

// The inverse of toTime: with frames of 0.04 seconds, frame 3 is 0.12 seconds; in milliseconds,
// 1500 is 1.5 seconds.
double MciVideoWindow::fromTime(long time) const
{
    return m_frames ? time * m_player.frameDuration() : time / 1000.0;
}

void MciVideoWindow::play(bool reverse)
{
    const LRESULT previous = mode();
    m_reverse = reverse;
    // A clip at its end (its start, backwards) plays again from the other end.
    if (!reverse && m_player.position() >= m_player.duration())
        m_player.seek(0.0);
    else if (reverse && m_player.position() <= 0.0)
        m_player.seek(m_player.duration());
    // The sign carries the direction: a speed of 500 played backwards is a rate of -0.5.
    m_player.setRate((reverse ? -1.0 : 1.0) * static_cast<double>(m_speed) / 1000.0);
    m_player.run();
    changeMode(previous);
}

void MciVideoWindow::changeMode(LRESULT previous)
{
    const LRESULT now = mode();
    // Both comparisons are needed. A clip that ended by itself and then gets MCI_STOP is stopped
    // before and after, yet its owner still believes it plays; one that ended and is played again
    // before a tick differs only from the previous mode.
    if (now != previous || now != m_notifiedMode)
        notifyMode(now);
    notifyPosition();
    armTimer();
}

void MciVideoWindow::notifyMode(LRESULT mode)
{
    // Recorded even when the owner wants no notifications, since OnTimer and repeatAtEnd rely on
    // it, and before sending, so that a command sent back by the owner's handler compares with the
    // new mode.
    m_notifiedMode = mode;
    if ((m_flags & MCIWNDF_NOTIFYMODE) && m_owner)
        platform::sendMessage(m_owner, MCIWNDM_NOTIFYMODE, reinterpret_cast<WPARAM>(GetSafeHwnd()), mode);
}

void MciVideoWindow::notifyPosition()
{
    const long position = toTime(m_player.position());
    if (position == m_notifiedPosition)
        return;
    m_notifiedPosition = position;
    if ((m_flags & MCIWNDF_NOTIFYPOS) && m_owner)
        platform::sendMessage(m_owner, MCIWNDM_NOTIFYPOS, reinterpret_cast<WPARAM>(GetSafeHwnd()), position);
}

void MciVideoWindow::armTimer()
{
    SetTimer(kMciUpdateTimer, mode() == MCI_MODE_PLAY ? m_activePeriod : m_inactivePeriod);
}

void MciVideoWindow::applyZoom()
{
    if (!m_player.hasVideo())
        return;
    const CRect place = GetWindowPlacementRect();
    // Multiplying before dividing keeps the percentage: a width of 320 at zoom 150 gives 480,
    // where 150 / 100 first would give 1. The top left corner stays in place.
    MoveWindow(place.left, place.top, m_player.videoWidth() * m_zoom / 100, m_player.videoHeight() * m_zoom / 100);
}

bool MciVideoWindow::repeatAtEnd()
{
    // A mode last reported as playing with a player now stopped means the clip stopped by itself,
    // as MCI_STOP would have updated m_notifiedMode through changeMode.
    if (!m_repeat || m_notifiedMode != MCI_MODE_PLAY || mode() != MCI_MODE_STOP)
        return false;
    const bool atEnd = m_reverse ? m_player.position() <= 0.0 : m_player.position() >= m_player.duration();
    if (!atEnd)
        return false;
    m_player.seek(m_reverse ? m_player.duration() : 0.0);
    m_player.run();
    return true;
}

void MciVideoWindow::OnTimer(std::uintptr_t id)
{
    if (id != kMciUpdateTimer) {
        MovieView::OnTimer(id);
        return;
    }
    // Tried before the mode is compared, so the owner of a repeating clip hears only the new
    // position and no stop.
    if (repeatAtEnd()) {
        notifyPosition();
        return;
    }
    // The position first: a clip that reached its end is there when its
    // owner hears that it stopped.
    notifyPosition();
    const LRESULT now = mode();
    if (now != m_notifiedMode) {
        notifyMode(now);
        armTimer();
    }
}

LRESULT MciVideoWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT previous = mode();
    switch (message) {
    case MCI_PLAY: play(false); return 0;
    case MCIWNDM_PLAYREVERSE: play(true); return 0;
    case MCI_RESUME: play(m_reverse); return 0;
    case MCI_PAUSE:
        m_player.pause();
        changeMode(previous);
        return 0;
    case MCI_STOP:
        m_player.stop();
        changeMode(previous);
        return 0;
    case MCI_STEP:
        if (previous == MCI_MODE_PLAY)
            m_player.pause();
        // lParam counts frames and may be negative: -1 with frames of 0.04 seconds goes back 0.04
        // seconds.
        m_player.seek(m_player.position() + static_cast<double>(lParam) * m_player.frameDuration());
        changeMode(previous);
        return 0;
    case MCI_SEEK:
        // Seeking ends playing, as on the platform.
        if (previous == MCI_MODE_PLAY)
            m_player.stop();
        m_player.seek(fromTime(static_cast<long>(lParam)));
        changeMode(previous);
        return 0;
    case MCIWNDM_GETPOSITION: return toTime(m_player.position());
    case MCIWNDM_GETLENGTH: return toTime(m_player.duration());
    case MCIWNDM_GETMODE: return previous;
    case MCIWNDM_SETSPEED:
        if (lParam <= 0)
            return MCIERR_UNSUPPORTED_FUNCTION;
        // A clip that is not playing keeps its rate for now; play applies the new speed when it
        // starts.
        m_speed = static_cast<long>(lParam);
        if (previous == MCI_MODE_PLAY)
            m_player.setRate((m_reverse ? -1.0 : 1.0) * static_cast<double>(m_speed) / 1000.0);
        return 0;
    case MCIWNDM_GETSPEED: return m_speed;
    case MCIWNDM_SETZOOM:
        if (lParam <= 0)
            return MCIERR_UNSUPPORTED_FUNCTION;
        m_zoom = static_cast<long>(lParam);
        applyZoom();
        return 0;
    case MCIWNDM_GETZOOM: return m_zoom;
    case MCIWNDM_SETTIMEFORMAT: {
        const auto* format = reinterpret_cast<const wchar_t*>(lParam);
        if (format && std::wcscmp(format, L"ms") == 0)
            m_frames = false;
        else if (format && std::wcscmp(format, L"frames") == 0)
            m_frames = true;
        else
            return MCIERR_BAD_TIME_FORMAT;
        // The last reported position was in the other unit; forgetting it keeps frame 40 from
        // passing for the 40 milliseconds already reported.
        m_notifiedPosition = -1;
        return 0;
    }
    case MCIWNDM_SETTIMERS:
        // A period of 0 leaves the present one as it is, so either can be changed alone.
        m_activePeriod = wParam > 0 ? static_cast<unsigned>(wParam) : m_activePeriod;
        m_inactivePeriod = lParam > 0 ? static_cast<unsigned>(lParam) : m_inactivePeriod;
        armTimer();
        return 0;
    case MCIWNDM_SETOWNER: m_owner = reinterpret_cast<HWND>(wParam); return 0;
    case MCIWNDM_SETREPEAT: m_repeat = lParam != 0; return 0;
    case MCIWNDM_GETREPEAT: return m_repeat ? 1 : 0;
    case MCIWNDM_REALIZE: return 0;
    case MCIWNDM_CAN_EJECT: return 0;
    case MCIWNDM_EJECT: return MCIERR_UNSUPPORTED_FUNCTION;
    default: break;
    }
    return MovieView::WindowProc(message, wParam, lParam);
}

} // namespace platform::avi
