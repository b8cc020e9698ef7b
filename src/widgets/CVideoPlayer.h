#pragma once

#include "platform/CRect.h"
#include "platform/CString.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDialog.h"
#include "platform/gui/CSliderCtrl.h"
#include "widgets/CResizer.h"
#include "widgets/CRoundButton2.h"

#include <cstdint>
#include <memory>

class IVolumeControl;
namespace platform::avi {
class IBasicAudio;
class IGraphBuilder;
class IMediaControl;
class IMediaPosition;
class IVideoWindow;
} // namespace platform::avi

// The tutorial player: a modeless, resizable, top-most dialog that plays one
// video file with play/pause, stop, a position and a volume slider and a
// time read-out, and keeps the master volume at its maximum while a clip is
// open. One instance at a time; it tells the main window when it opens and
// closes a clip and when the operator moved a slider. GUI thread only.
class CVideoPlayer : public CDialog {
public:
    static constexpr UINT kTemplateId = 8;
    static constexpr int kVideoAreaId = 2565;
    static constexpr int kPlayPauseId = 2023;
    static constexpr int kStopId = 2024;
    static constexpr int kSoundId = 2025;
    static constexpr int kPositionSliderId = 2026;
    static constexpr int kVolumeSliderId = 2568;
    static constexpr int kTimeTextId = 2027;
    // WM_APP + 2 to the main window, with these codes in wParam.
    static constexpr UINT kHostMessage = 0x8000 + 2;
    static constexpr WPARAM kClipOpened = 1031;
    static constexpr WPARAM kClipClosed = 1030;
    static constexpr WPARAM kSliderMoved = 15;
    static constexpr std::uintptr_t kReadOutTimer = 1;

    // Makes the hidden dialog when there is none.
    static CVideoPlayer* GetInstance();
    static void DestroyInstance();
    // 1 when the clip plays (or waits for play), 0 when it cannot be played;
    // the instance is gone then.
    int Open(const CString& path, bool autoplay, const CString& title);
    // Closes the clip, gives the master volume back and destroys the window.
    BOOL DestroyWindow() override;
    // Fits the video into the video area at its own aspect, centred.
    void UpdateVideoRect();

    // "hh:mm:ss" of whole seconds.
    static CString TimeText(double seconds);
    // The largest rectangle of that aspect (height / width) in the area,
    // centred on the shortened axis.
    static CRect FitVideo(const CRect& area, float aspect);

    const CString& GetReadOut() const { return m_time; }
    CSliderCtrl& GetPositionSlider() { return m_positionSlider; }
    CSliderCtrl& GetVolumeSlider() { return m_volumeSlider; }
    CRoundButton2& GetPlayPauseButton() { return m_playPauseButton; }
    CRoundButton2& GetStopButton() { return m_stopButton; }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    // Every command ends here, so Enter and Escape close nothing.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    void OnTimer(std::uintptr_t id) override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    CVideoPlayer();
    ~CVideoPlayer() override;

    void OnHScroll(HWND slider);
    void OnPlayPause();
    void OnStop();
    void ShowPosition(double seconds);
    void CloseClip();
    void TellHost(WPARAM code, LPARAM value);

    CSliderCtrl m_positionSlider;
    CSliderCtrl m_volumeSlider;
    CString m_time;
    CRoundButton2 m_soundButton;
    CRoundButton2 m_stopButton;
    CRoundButton2 m_playPauseButton;
    COLORREF m_background = 0;
    CBrush m_brush;
    CResizer m_resizer;
    float m_aspect = 1.0f;
    std::unique_ptr<platform::avi::IGraphBuilder> m_graph;
    platform::avi::IVideoWindow* m_videoWindow = nullptr;
    platform::avi::IMediaControl* m_control = nullptr;
    platform::avi::IMediaPosition* m_position = nullptr;
    platform::avi::IBasicAudio* m_audio = nullptr;
    unsigned m_savedVolume = 0;
    // A saved volume of 0 is the operator's silence, which comes back too.
    bool m_volumeSaved = false;
    std::unique_ptr<IVolumeControl> m_master;
    double m_duration = 0.0;
    CString m_length;
    // Set when the close box ends the dialog: the object goes with its window.
    bool m_deleteWithWindow = false;

    static CVideoPlayer* s_instance;
};
