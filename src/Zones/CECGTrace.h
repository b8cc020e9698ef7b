#pragma once

#include "Display/COverlay.h"
#include "Zones/CBuffer.h"
#include "ecg/ECGConnection.h"
#include "foundation/CriticalSection.h"
#include "platform/CRect.h"
#include "platform/CString.h"
#include "platform/Message.h"
#include "platform/gui/CPen.h"

#include <atomic>
#include <cstdint>
#include <string>

class CDC;
class CDisplay;
class CSupportECGSync;

// What the trace posts to its owner zone's window.
inline constexpr UINT WM_ECG_HEART_RATE = WM_APP + 56;
inline constexpr UINT WM_ECG_CHANGE_MSG = WM_APP + 57;
inline constexpr UINT WM_ECG_ARRHYTHMIA = WM_APP + 58;
inline constexpr UINT WM_ECG_COMPUTED_DELAYS = WM_APP + 59;
inline constexpr UINT WM_ECG_DATA = WM_APP + 60;
inline constexpr UINT WM_ECG_R_DETECT = WM_APP + 61;

// The ECG strip of the imaging screen. Its signal side takes the samples of
// the process's ECG connection into two lead rings and the display ring,
// hands samples and module events to the owner zone's window, keeps the
// heart rate and finds the R waves, live and as the pair of peaks that
// bound the beats of the frozen cine. As an overlay of the host display it
// draws the live sweep across the display's bottom on the display's drawing
// thread; the frozen cine's ECG it draws into the ECG zone and saved clips.
//
// Threads: the connection calls the two static callbacks on its own thread,
// which write the rings under their locks and post to the owner window; the
// drawing thread reads the display ring under its lock; the contact timer's
// thread touches only the connection. Everything else runs on the GUI
// thread. A copy made for a clip registers no callback and joins no
// display: it only draws the cine.
class CECGTrace : public COverlay {
public:
    static constexpr int kLeadRingSize = 30000;
    static constexpr int kSignalRange = 180;
    static constexpr unsigned kContactPeriodMs = 30000;
    static constexpr unsigned kContactResolutionMs = 1000;
    static constexpr int kDefaultSamplingPeriod = 5000;

    // The live trace, the one the connection's callbacks reach.
    static std::atomic<CECGTrace*> m_instance;

    explicit CECGTrace(bool isCopy = false);
    ~CECGTrace() override;

    // Attaching and running (the drawing element).
    using CBufferedWnd::Create;
    void CopyInit(const CECGTrace* source);
    bool Create(int left, int top, int right, int bottom, CSupportECGSync* owner);
    bool Run();
    bool Stop(bool keepHidden);
    bool Terminate();
    bool IsValid() const { return m_created; }
    bool IsCopy() const { return m_isCopy; }
    bool IsRunning() const { return m_running; }
    int CanDisplay() override { return m_running || m_hold; }
    // The previous value.
    bool SetVisible(bool shown);
    bool IsVisible() const { return m_shown; }
    void ClearDisplay() override;
    void DrawDisplay(CDC* dc) override { DrawDisplayRealTime(dc, false); }
    void DrawDisplayRealTime(CDC* dc, bool mask);
    void DrawCine(CDC* dc, int cursor, int leftIndex, CPen* pen, int cursorWidth);

    void IncAmplification();
    void DecAmplification();
    void IncBaseline();
    void DecBaseline();
    void SetBaseline(int baseline) { m_baseline = baseline; }
    int GetBaseline() const { return m_baseline; }
    int GetSignalRange() const { return m_signalRange; }
    void Invert();
    bool IsInverted() const { return m_invert; }
    void ToggleShowRWave() { m_showRWave = !m_showRWave; }
    void ToggleShowText() { m_showText = !m_showText; }
    void ShowRWave(int value);
    bool IsRWaveShown() const { return m_showRWave; }
    bool IsTextShown() const { return m_showText; }
    void IncSweepR();
    void DecSweepR();
    double GetSweepRatio() const { return m_sweepRatio; }
    unsigned long GetDrawOffset() const { return m_display.GetReadPtr(); }
    void SetMsg(const CString& text);
    // The text line of the sweep: message, lead and gain joined by colons.
    std::wstring GetText() const;
    const CRect& GetRect() const { return m_rect; }
    CDisplay* GetHostDisplay() const { return m_hostDisplay; }
    int GetRMark() const { return m_rMark; }
    unsigned GetContactTimer() const { return m_contactTimer; }
    static const wchar_t* LeadName(int lead);
    static const wchar_t* GainName(int gain);

    // The signal side.
    static void WaveformDataCallback(unsigned char* data, std::uint32_t count);
    static void ECGMessageCallback(ecgInformation kind, std::int32_t value);
    void OnWaveformData(unsigned char* data, unsigned count);
    void ECGProcess(unsigned char* data, unsigned count);
    void OnECGMessage(ecgInformation kind, long value);

    virtual bool ResetDrawCineVariables(int workingDisplay = 0, int frameCount = 0);
    bool hasData() const { return m_cineRing != nullptr; }
    int GetCineCount() const { return m_cineEnd - m_cineStart; }
    int GetPeak(int index) const { return m_peaks[index & 1] - m_cineStart; }
    void SetPeak(int index, int sample);
    void MovePeak(int index, int delta);
    // The peak moved to the neighbouring R wave, relative to the cine
    // start; -1 when there is none.
    int AlignPeak(int index, bool later);
    bool ArePeaksFound() const { return m_peaksFound; }
    int GetDrawStart() const { return m_drawStart; }

    int GetHR() const;
    double GetSamplingRate() const;
    double GetFR() const { return GetSamplingRate(); }
    // The samples of one heart beat at the heart rate (0.75 s without one).
    int SamplesPerBeat() const;
    double GetBeatsDuration() const;
    double GetBeatsDurationOffset() const;
    int GetCineIndex(int index, int period) const;
    void TimeDelay(int stamp);
    double ComputeInitialDelay() const;
    std::int64_t GetTimeStamp(int stamp) const { return stamp >= 0 && stamp < 4 ? m_stamps[stamp].load() : 0; }

    void SetRWaveThreshold(int threshold) { m_rWaveThreshold = threshold; }
    void IncreaseRWaveThresh() { ++m_rWaveThreshold; }
    void DecreaseRWaveThresh() { --m_rWaveThreshold; }
    int GetRWaveThresh() const { return m_rWaveThreshold; }

    void SetLead(ecgLead lead);
    void SetAmplification(ecgGainLevel gain);
    void ToggleLead();
    void UpdateGainLead();
    int GetLead() const { return m_lead; }
    int GetGain() const { return m_gain; }
    void SetFilter(int type);
    void SetSweepResampleRate(int rate);
    static bool HasECG() { return CECGConnection::m_instance.load() != nullptr; }

    void MeasureContact();
    static void ContactTimerInterrupt();

    // The live R-wave test, for every sample the sweep draws.
    bool detectRWaveOnDraw(unsigned char sample);

protected:
    void Init(const CECGTrace* source);
    void AssignLeadBuffer();
    // Two peaks bounding the beats, ending at the latest beat.
    bool FindPeakPositions(CBuffer& ring, int beats);

private:
    CBuffer& ActiveLeadRing() { return m_lead == ECG_LEAD_1 ? m_leadII : m_leadOther; }
    CECGConnection* Connection() const { return m_connection.load(); }
    int RowOf(int value, bool mayInvert) const;
    void RecomputeScale();
    void DrawSweep(CDC& offscreen, unsigned long drawnUntil, unsigned long n, COLORREF background);
    void DrawPeakLines(CDC* dc, int width, COLORREF first, COLORREF second) const;
    void StartContactTimer();
    void KillContactTimer();
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const;
    // Lets a delivery that may still hold this trace end.
    void WaitForDelivery();
    static int CineRecordBeats();

    // Signal side.
    std::atomic<CECGConnection*> m_connection{nullptr};
    CBuffer m_leadII;
    CBuffer m_leadOther;
    CBuffer m_display;
    std::atomic<int> m_lead{ECG_LEAD_2};
    std::atomic<int> m_gain{ECG_GAIN_2};
    std::atomic<bool> m_running{false};
    std::atomic<CBuffer*> m_cineRing{nullptr};
    std::atomic<int> m_cineLength{0};
    std::atomic<int> m_cineStart{0};
    std::atomic<int> m_cineEnd{0};
    std::atomic<int> m_peaks[2] = {-1, -1};
    std::atomic<bool> m_peaksFound{false};
    unsigned char m_rRing[64] = {};
    int m_rPosition = 0;
    int m_samplesSinceR = 0;
    std::atomic<int> m_rWaveThreshold{0};
    std::atomic<int> m_heartRates[6] = {0, 0, 0, 0, 0, 0};
    std::atomic<std::int64_t> m_stamps[4] = {0, 0, 0, 0};
    std::int64_t m_counterFrequency = 1;
    unsigned m_contactTimer = 0;
    CSupportECGSync* m_owner = nullptr;
    HWND m_ownerWindow = nullptr;
    const bool m_isCopy;

    // Drawing side.
    std::atomic<bool> m_created{false};
    std::atomic<bool> m_hold{false};
    std::atomic<bool> m_shown{true};
    std::atomic<bool> m_showText{true};
    std::atomic<bool> m_showRWave{true};
    std::atomic<bool> m_invert{false};
    std::atomic<bool> m_fullRedraw{false};
    double m_sweepRatio = 1.0;
    CRect m_rect;
    std::atomic<int> m_baseline{0};
    std::atomic<int> m_signalRange{0};
    double m_signalMax = 255.0;
    std::atomic<double> m_scale{0.0};
    int m_width = 0;
    std::atomic<int> m_drawStart{0};
    std::atomic<int> m_rMark{0};
    std::wstring m_message;
    CPen m_tracePen{PS_SOLID, 1, RGB(50, 200, 50)};
    CDisplay* m_hostDisplay = nullptr;
    mutable CriticalSection m_lock;
};
