#pragma once

#include "platform/avi/MciWindowMessages.h"
#include "platform/avi/MediaPlayer.h"
#include "platform/avi/MovieView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::avi {

// An MCI video window: a child window that plays one clip through a media
// player and answers the MCI window messages (MciWindowMessages.h). Times
// are in milliseconds, or in frames after MCIWNDM_SETTIMEFORMAT "frames";
// speeds in thousandths of normal speed; zoom in percent of the video's
// size, which sizes the window. With MCIWNDF_NOTIFYMODE and
// MCIWNDF_NOTIFYPOS it tells its owner (its parent until MCIWNDM_SETOWNER)
// of every change of mode and, at the timers' period, of the position.
// With MCIWNDM_SETREPEAT a clip that reaches its end plays again from its
// start without a stop in between (found at the timers' period).
// GUI thread only.
class MciVideoWindow : public MovieView {
public:
    // Opens the file (UTF-8) and creates the window at (x, y) in the
    // parent's client area at the video's size; null when the file cannot be
    // played or the window not made. The window deletes itself when it is
    // destroyed.
    static MciVideoWindow* create(CWnd* parent, DWORD style, const std::string& path, int x = 0, int y = 0);

    MediaPlayer& player() { return m_player; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(std::uintptr_t id) override;
    void PostNcDestroy() override;

private:
    MciVideoWindow() = default;

    LRESULT mode() const;
    long toTime(double seconds) const;
    double fromTime(long time) const;
    void play(bool reverse);
    void changeMode(LRESULT previous);
    void notifyMode(LRESULT mode);
    void notifyPosition();
    void armTimer();
    void applyZoom();
    // True when a repeating clip ran to its end and started again.
    bool repeatAtEnd();

    MediaPlayer m_player;
    DWORD m_flags = 0;
    HWND m_owner = nullptr;
    long m_speed = 1000;
    long m_zoom = 100;
    bool m_reverse = false;
    bool m_frames = false;
    bool m_repeat = false;
    unsigned m_activePeriod = 500;
    unsigned m_inactivePeriod = 2000;
    LRESULT m_notifiedMode = MCI_MODE_NOT_READY;
    long m_notifiedPosition = -1;
};

} // namespace platform::avi
