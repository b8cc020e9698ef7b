#pragma once

#include "Zones/CSupportECGSync.h"
#include "Zones/ZoneFactory.h"

#include "commonui/CCineStore.h"
#include "platform/gui/CFont.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

class CCineStoreAVI;
class CDisplay;
class CString;
class CZoneCineStore;
class CZoneECG;
class Repeater;

// Which cine handle a move or a lock is about: none, the start marker, the
// current frame, the end marker.
enum CursorMove : int { CursorMoveNone = 0, CursorMoveStart = 1, CursorMoveCurrent = 2, CursorMoveEnd = 3 };

// The posted message that brings the playback timer's periods to the GUI thread.
inline constexpr UINT WM_CINE_TICK = WM_APP + 2003;

// The controller of cine review while the image is frozen: the review
// position and markers, playback between the markers at a chosen speed, the
// reprocessing of the chosen frame by the displays, the visible window of
// the time-line display and the time-line scale zone kept at the same
// moment. It draws nothing itself; the cine bar draws over it.
//
// Everything runs on the GUI thread. The playback timer's thread only adds
// its periods to a pending count and posts one tick message while none is
// queued; the GUI thread then steps by the summed count.
class CZoneCine : public CSupportECGSync, public CCineStore {
public:
    explicit CZoneCine(const ZoneInfo& info);
    ~CZoneCine() override;

    bool Create(const CAssignedVariableCollection* assigned) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    void DoAction(int code, long value) override;
    void CopyInit(const CSupportECGSync* source) override;
    // Hands the store a copy of this zone made by the zone factory, with its
    // own ECG and spectrum zone copies; nothing without a made object.
    void CopyToDisplayCineStore(CZoneCineStore* store) const;

    virtual int GetFirstFrame() const { return m_startMarker; }
    virtual int GetLastFrame() const { return m_endMarker; }
    virtual void LockToCine(CursorMove) {}

    bool InitCine(bool reset);
    // False, with nothing changed, out of range, while playing, without a
    // zone collection or while scrolling is not allowed.
    bool SetCurFrame(int frame, bool apply);
    void Start(bool forward);
    void Stop();
    void ChangePlaybackSpeed(bool faster, bool wrap);
    void SetDirection(ZoneCineDirection direction);
    // Steps the playback by the periods that passed.
    void ScrollCine(int periods);
    // The playback timer's callback, on the timer's thread: the periods go
    // to the GUI thread, which steps by them.
    static void ScrollCineTimerProc(CZoneCine* zone, int periods);

    void ProcessImage();
    void UpdateCine();
    void UpdateECG();
    void UpdateSpectrumZone();
    void UpdateAutoGain();
    // The first shown line (leftMost) and the cursor column of the
    // time-line display for the current line; keeps the right-most index.
    void DetermineLeftMostIndex(CDisplay* display, int current, int first, int last, int& leftMost, int& cursor,
                                bool ecgOnly);
    bool IsSpectrumAliveWithB(int live) const;
    double GetFrameRate() const;
    bool HasFrames(int displayIndex) const;

    int GetActiveDisplay() const { return m_workingDisplay; }
    int GetCurrentFrame() const { return m_currentFrame; }
    // Moves the review position without processing anything: a copy drawing
    // the frames of a saved clip.
    void SetCurrentFrame(int frame) { m_currentFrame = frame; }
    int GetTotalFrameCount() const { return m_totalFrames; }
    bool IsPlaying() const { return m_playing; }
    bool IsShown() const { return m_shown; }
    bool IsCineActive() const { return m_cineActive; }
    double GetPlaybackSpeed() const { return m_speed; }
    double GetFramesPerTick() const { return m_framesPerTick; }
    // The timer period of the running playback in milliseconds; 0 when stopped.
    int GetTimerPeriod() const { return m_timerPeriod; }
    // A tick message of the timer is on its way to the GUI thread.
    bool IsTickQueued() const { return m_tickQueued; }
    CSupportECGSync* GetSpectrumZonePtr() const { return m_spectrumZone; }
    CZoneECG* GetEcgZonePtr() const { return m_ecgZone; }
    // The ECG sample of a frame of the working display and the frame of a
    // sample; -1 without a shown ECG zone or the working display.
    int GetEcgIndex(int frame) const;
    int GetDisplayIndex(int sample) const;
    const CRect& GetCounterRect() const { return m_buttons[0]; }
    CRect GetBarRect() const;
    void SetRecording(bool recording) { m_recording = m_inPlay = recording; }
    void SwitchToBDisplay() { DoAction(19, 0); }

    // Records the cine between the markers as a video in the study folder,
    // one frame per frame the 3-D renderer reports; false, with the error
    // balloon, when the file cannot be opened.
    bool Store4DCine(const CString& fileName);
    // One grab of the screen into the writer.
    static void AddAviFrame(CCineStoreAVI* writer);
    // The renderer's report of a drawn frame: -1 while the zone is hidden,
    // has no writer or no frames.
    LRESULT On3DRenderComplete();
    bool IsRecording() const { return m_recording; }

protected:
    void UpdateZone(bool force) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

    void Init(const CZoneCine* source);
    // The display at an index of the collection; null without one.
    static CDisplay* DisplayAt(int index);
    void StopTimer();
    void RepaintNow();
    void PublishLabel(const wchar_t* method, const char* key);
    void SwitchWorkingDisplay(int code);
    void StepAction(int code);
    // From x for the ECG peak, towards later or earlier frames: x itself
    // while no ECG zone aligns the steps to its R waves.
    int BeatStep(int x, int peak, bool later);
    bool IsEcgSynchronised() const;
    bool IsEcgZoneShown() const;
    // The working display's frames and the frozen ECG's samples; false
    // without a shown ECG zone or the working display.
    bool EcgPairing(int& frames, int& samples) const;
    // The ECG peak follows a marker the operator moved.
    void SyncEcgPeak(int peak, int frame);
    // With the ECG shown, the markers move to the ECG's peaks; true when the
    // end peak chose the frame.
    bool AlignMarkersToEcg();
    void FindPartners();
    void Update3DFrame();
    // The play position moved by the periods' frames, wrapped within the markers.
    void AdvancePlayPosition(int periods);
    // Where the screen is grabbed: the main screen's size centred in the
    // main window's client area.
    static CRect CaptureRect();

    // Review position.
    int m_totalFrames = 0;
    int m_currentFrame = 0;
    int m_startMarker = 0;
    int m_endMarker = 0;
    // Playback.
    bool m_playing = false;
    double m_speed = 1.0;
    double m_framesPerTick = 1.0;
    double m_playPosition = 0.0;
    int m_timerPeriod = 0;
    bool m_inPlay = false;
    bool m_switchedAtStart = false;
    bool m_persistence = true;
    int m_lastProcessedFrame = -1;
    // Time-line window.
    int m_rightMostIndex = 0;
    std::map<int, int> m_rememberedFrames;
    // Partners.
    CSupportECGSync* m_spectrumZone = nullptr;
    CZoneECG* m_ecgZone = nullptr;
    bool m_partnersLooked = false;
    ZoneFactory::ZonePtr m_ownedSpectrumCopy;
    ZoneFactory::ZonePtr m_ownedEcgCopy;
    // Video.
    bool m_recording = false;
    int m_renderedFrames = 0;
    std::unique_ptr<CCineStoreAVI> m_videoWriter;
    // Copy.
    bool m_isCopy = false;
    // Look.
    bool m_shown = false;
    // Review is on (action 0 until action 1): the bar draws and takes input.
    bool m_cineActive = false;
    bool m_startFast = false;
    bool m_endFast = false;
    bool m_currentFast = false;
    COLORREF m_bkg[4] = {0, 0, 0, 0};
    CFont m_cineFont;
    CRect m_barRect;
    int m_handleSize = 0;
    CRect m_buttons[6];
    int m_lockMode = CursorMoveNone;

private:
    std::unique_ptr<Repeater> m_timer;
    // The zone's window as the timer's thread posts to it; set before the timer starts.
    HWND m_timerWindow = nullptr;
    std::atomic<int> m_pendingPeriods{0};
    std::atomic<bool> m_tickQueued{false};
};
