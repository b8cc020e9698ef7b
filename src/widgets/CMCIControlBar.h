#pragma once

#include "actions/ActionEnums.h"
#include "platform/CRect.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CWnd.h"

#include <array>
#include <string>

// A thin bar under a clip that an MCI video window plays: the playing
// state (a play/pause button), the position track with the time read-out,
// the speed and the loop mark. It drives the attached window with the cine
// commands of the review actions (19 to 31) and repaints from the mode and
// position notifications that the window sends it. GUI thread only.
class CMCIControlBar : public CWnd {
public:
    static constexpr UINT kControlId = 115;
    // MCI modes the bar tells apart.
    static constexpr int kModeStopped = 525;
    static constexpr int kModePlaying = 526;
    static constexpr int kModePaused = 529;

    CMCIControlBar();
    ~CMCIControlBar() override;

    // Hidden until a window is attached; 0 for a null parent, else what the
    // window's creation answers.
    int CreateBar(CWnd* parent, CRect rect, bool interactive);
    // Makes the bar the window's owner, with position timers of 50 ms and
    // times in milliseconds, reads its length, speed and zoom, and shows
    // the bar.
    void AttachMCI(HWND mci);
    // Forgets the window, with length and position 0, and hides the bar.
    void DetachMCI();
    // False only when no window is attached.
    bool DoCINECommand(ReviewCommand command, int argument);

    // The four parts of the bar in client coordinates: 0 the state button,
    // 1 the track, 2 the speed label, 3 the loop mark.
    CRect GetRegion(int index) const;
    // "m:ss.mmm / m:ss" of a position and a length in milliseconds.
    static std::wstring TimeText(int position, int length);
    // "2/1", "1/1", "1/2", "1/4" or "1/8"; another speed in percent.
    static std::wstring SpeedText(int speed);
    // The x of the position line on a track from left to right; the left
    // edge while the length is 0.
    static int PositionLineX(int position, int length, int left, int right);

    HWND GetMCI() const { return m_hMCI; }
    int GetSpeed() const { return m_speed; }
    int GetZoom() const { return m_zoom; }
    int GetMode() const { return m_mode; }
    bool GetLoop() const { return m_loop != 0; }
    int GetPosition() const { return m_position; }
    int GetLength() const { return m_length; }

    // The window that the click command presses; its parent while null.
    // Detaching forgets it.
    HWND m_hClickWnd = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnDestroy() override;
    void OnNotifyMode(int mode);
    void OnNotifyPos(int position);

private:
    enum Picture { Play, Pause, Stop, Return, Forward, FastForward, Rewind, PictureCount };

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    HWND m_hMCI = nullptr;
    std::array<CBitmap, PictureCount> m_pictures;
    bool m_interactive = false;
    int m_zoom = 100;
    int m_speed = 1000;
    int m_loop = 1;
    int m_position = 0;
    int m_length = 0;
    int m_mode = 0;
};
