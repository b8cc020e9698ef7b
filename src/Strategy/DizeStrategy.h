#pragma once

#include "Strategy/DizeVolumeWriter.h"
#include "Strategy/Strategy.h"

#include "Display/IFrameListener.h"
#include "breastscan/DizeMotorDriver.h"
#include "platform/CString.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

// The automated breast scanner: drives the probe's motor by command and,
// during a sweep of the motor through its 8000 counts (360 degrees), pairs
// every processed frame with the motor position read for it and hands both
// to a volume writer.
//
// The frame path runs on the display processing thread while the commands
// run on the strategy thread; the sweep state below the sweep lock is shared
// by both.
class DizeStrategy : public Strategy, public IFrameListener {
public:
    using VolumeDoneCallback = void (*)(const std::wstring& text, void* context);

    explicit DizeStrategy(StrategyType type);
    ~DizeStrategy() override;
    DizeStrategy(const DizeStrategy&) = delete;
    DizeStrategy& operator=(const DizeStrategy&) = delete;

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;
    // Never reports the action as handled.
    bool DoAction(int action, int32_t value) override;
    void OnNewImageFrameArrive(IDisplay& display) override;

    void SetVolumeSavePath(CString path);
    const CString& getVolumeSavePath() const { return m_volumeSavePath; }
    void SetVolumeDoneCallback(VolumeDoneCallback callback, void* context);
    // The host's own call; the strategy never makes it.
    void AcquireVolumeDone(const std::wstring& text);
    bool ReconnectDizeMotorPort();
    boost::signals2::connection ListenToDizeMotorSignal(const CBreastscan::PortSignal::slot_type& slot);

protected:
    void Update(VariableChangeSet& changed, bool all) override;

    void DizeIncDec(bool up);
    void DizeMoveMotorHome();
    void DizeGoToPosition();
    void DizePrepareScan(int framesPerSecond);
    void DizeAcquireVolume();
    void DizeForceStopAcquisition();
    void DizeSetDataType(int type);
    void DizeSetFPV();

private:
    // What one frame did to the sweep, acted on once the sweep lock is free.
    struct FrameOutcome {
        bool first = false;
        bool complete = false;
        // The writer of a complete sweep, still to be finished; none when
        // the sweep was not prepared.
        std::unique_ptr<DizeVolumeWriter> writer;
    };

    static bool IsDizeProbe();
    bool MotorReady(const wchar_t* refusal) const;
    FrameOutcome AdvanceSweep(IDisplay& display, int position);
    void StoreFrame(IDisplay& display, int position);
    void FinishSweep(FrameOutcome& outcome);

    // Guards the members of the sweep below. Variables are never written
    // while it is held: their listeners may wait for the processing thread,
    // which may be waiting for this lock.
    mutable std::mutex m_sweepLock;
    int m_motorPosition = 0;
    bool m_acquiring = false;
    int m_frameCount = 0;
    int m_positionStep = 40;
    std::unique_ptr<DizeVolumeWriter> m_writer;

    int m_freeze = 0;
    int m_motorFPV = 200;
    int m_motorDegrees = 0;
    int m_scanVelocity = 0;
    std::wstring m_saveFolder;
    std::atomic<int> m_dataType{0};
    std::unique_ptr<CBreastscan> m_driver;
    VolumeDoneCallback m_volumeDoneCallback = nullptr;
    void* m_volumeDoneContext = nullptr;
    CString m_volumeSavePath;

    // Read and kept; no operation uses them.
    int m_live = 0;
    int m_focusCount = 1;
    int m_focusCountAdjusted = 0;
    int m_autoFocusPositions[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    int m_lineDensity = 128;
    int m_rfDecimation = 0;
    int m_accumulator = 0;
    std::wstring m_mode;
};
