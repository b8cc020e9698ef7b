#pragma once

#include "Zones/CECGTrace.h"
#include "Zones/CSupportECGSync.h"

#include "foundation/CriticalSection.h"
#include "utility/uData.h"

#include <memory>
#include <vector>

class CDC;
class CPen;

// The ECG zone: owns the live ECG trace, turns the ECG variables and
// actions into settings of the trace and the module, shows the module's
// events as the trace's text, keeps the last 180 seconds of samples for the
// host and, while frozen, draws the frozen cine's ECG at the position the
// cine zone gives it. Its handlers run on the GUI thread: the trace posts
// its samples and events to the zone's window.
class CZoneECG : public CSupportECGSync {
public:
    // Told of every sample that enters the history.
    using NotifyCallback = void (*)(void* userData, const unsigned char* sample, int position, uData kind, int count);

    static constexpr int kHistorySeconds = 180;

    explicit CZoneECG(const ZoneInfo& info);
    ~CZoneECG() override;

    int IsRectMask() override { return 0; }
    bool CanDrawOnAVI() const override { return false; }
    void Draw(CDC* dc) override { DrawEcg(dc, false); }
    void DrawMask(CDC* dc) override { DrawEcg(dc, true); }
    void DoAction(int code, long value) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    bool ResetDrawCineVariables(int workingDisplay, int frameCount) override;
    void CopyInit(const CSupportECGSync* source) override;
    virtual void DrawCineStorage(CDC* dc, int cursor, int leftIndex);

    void UpdateZoneNoRedraw();
    void ShowECG(bool force);
    void HideECG(bool terminate, bool writeVariable);
    bool IsValid() const { return m_trace && m_trace->IsValid(); }
    bool IsEcgShown() const;
    bool IsShown() const { return m_shown; }
    bool StartEcg();
    bool StopEcg(bool keepHidden);
    bool UpdateECGCinePos(int cursor, int leftIndex, int frameCount);
    int GetEcgLeftMostIndex() const { return m_ecgLeftMostIndex; }

    // The trace's values, or the fallback without a trace.
    int GetCineCount() const { return m_trace ? m_trace->GetCineCount() : 0; }
    int GetPeak(int index) const { return m_trace ? m_trace->GetPeak(index) : 0; }
    void SetPeak(int index, int sample);
    void MovePeak(int index, int delta);
    int AlignPeak(int index, bool later) { return m_trace ? m_trace->AlignPeak(index, later) : 0; }
    int GetHR() const { return m_trace ? m_trace->GetHR() : 0; }
    double GetBeatsDuration() const { return m_trace ? m_trace->GetBeatsDuration() : 0; }
    double GetBeatsDurationOffset() const { return m_trace ? m_trace->GetBeatsDurationOffset() : 0; }
    double ComputeInitialDelay() const { return m_trace ? m_trace->ComputeInitialDelay() : 0; }
    void TimeDelay(int stamp);
    int GetECGBaseline() const { return m_trace ? m_trace->GetBaseline() : 0; }
    int GetECGSignalRange() const { return m_trace ? m_trace->GetSignalRange() : 0; }
    double GetEcgFR() const { return m_trace ? m_trace->GetFR() : 0; }
    int GetSamplingRate() const { return m_trace ? static_cast<int>(m_trace->GetSamplingRate()) : 0; }
    CECGTrace* GetTrace() const { return m_trace.get(); }

    // The history of samples.
    void SetNotifyCallback(NotifyCallback callback, void* userData);
    void ResetHistory();
    int GetHistoryPos() const { return m_historyPosition; }
    int GetEcgHistoryCount() const { return m_historyWrapped ? m_historySize : m_historyPosition; }
    int GetHistorySize() const { return m_historySize; }
    // The sample offset places after the oldest one; position receives the
    // history position. Null without a history or outside it.
    const unsigned char* GetHistoryData(int offset, int& position) const;

protected:
    void UpdateZone(bool force) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnDestroy() override;

    void Init(const CZoneECG* source);
    void DrawEcg(CDC* dc, bool mask);
    void OnHeartRate(WPARAM rate);
    void OnChangeMsg(WPARAM kind);
    void OnArrhythmia(WPARAM flags);
    void OnComputedDelays(LPARAM reset);
    void OnECGData(WPARAM count, LPARAM packed);
    void OnRDetect();

private:
    void PublishState(int type, int state) const;
    void StepThreshold(bool up);
    void SetTrace(std::unique_ptr<CECGTrace> trace);
    // The resample rate of the mode: the line period in spectral modes.
    int SweepRate() const;

    std::unique_ptr<CECGTrace> m_trace;
    CString m_message;
    bool m_shown = false;
    std::vector<unsigned char> m_history;
    int m_historySize = 0;
    int m_historyPosition = 0;
    bool m_historyWrapped = false;
    NotifyCallback m_notify = nullptr;
    void* m_userData = nullptr;
    CriticalSection m_zoneLock;
};
