#pragma once

#include "Strategy/Strategy.h"
#include "Strategy/imgRegion.h"

#include "Display/CDisplayData.h"
#include "Display/IFrameListener.h"

#include "sysutil/UCurve.h"
#include "sysutil/UGainCurve.h"
#include "sysutil/URect.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The automatic B gain: on the operator's command it measures three depth
// regions of a processed B frame, compares their brightness with targets and
// replaces the operator's gain settings by a depth gain curve, then checks
// the result on a later frame. The frame path runs on the display processing
// thread, Update and DoAction on the thread of the strategy collection; they
// hand the run over through "Auto B Enable" and never touch the run's state
// at the same time.
class BImageGainAutoControlStrategy : public Strategy, public IFrameListener {
public:
    explicit BImageGainAutoControlStrategy(StrategyType type);
    ~BImageGainAutoControlStrategy() override;
    BImageGainAutoControlStrategy(const BImageGainAutoControlStrategy&) = delete;
    BImageGainAutoControlStrategy& operator=(const BImageGainAutoControlStrategy&) = delete;

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;
    // 0 reset, 1 run, 2 idle, 3 next cine; other actions are refused.
    bool DoAction(int action, int32_t value) override;
    void OnNewImageFrameArrive(IDisplay& display) override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;

    void calcImgInfo(const CDisplayData& record);
    void setupRegion(const UCurve& target, int sectorSize, int roiWidth);
    void transformTGC();
    void calNewInternalTGC(const std::vector<int>& newOverall);

    // The frame path under m_mutex: the step of the state, which returns the
    // change set to post once the lock is released.
    std::unique_ptr<VariableChangeSet> onFrame(IDisplay& display);
    std::unique_ptr<VariableChangeSet> measure(IDisplay& display, int state);
    std::unique_ptr<VariableChangeSet> check(IDisplay& display);
    void post(std::unique_ptr<VariableChangeSet> changed);
    // The user TGC as N percent values around its middle.
    std::vector<double> userTGCPercent(int n) const;
    // "B overall gain" 0 and the user TGC flat.
    void resetOperatorGain(VariableChangeSet& changed);
    void forgetBrightness();
    void rememberBrightness();
    // Reads the B image rectangle and the IQ factor: the curve length.
    int readCurveSampleCount();
    void resetCurve(VariableChangeSet& changed);

    URect m_topRect;
    URect m_bottomRect;
    std::array<int, 3> m_regionTargets{-1, -1, -1};
    int m_overallGain = -1;
    std::atomic<int> m_readFrameAction{-1};
    int m_currenableAutoMode = 0;
    UCurve m_targetCurve;
    std::array<imgRegion, 3> m_regions;
    std::wstring m_logPath;
    UGainCurve m_userTGC{0};
    UGainCurve m_flatTGC{127};
    std::vector<int> m_autoGainCurve;
    int m_maxDigitalRange = 0;
    int m_digitalGainFixedAmp = 0;
    URect m_bImageRect;
    int m_iqFactor = 1;
    int m_userTGCSensitivity = 0;
    int m_digitalGainOffset = 0;
    int m_gainPercent = 0;
    int m_brightnessScale = 100;

    // The display parameters of the last run, shared by every object: a
    // change forces new curves.
    static int s_outputPivot;
    static int s_reject;
    static int s_logCompression;
    static int s_digitalGainFixedAmp;
    static int s_maxDigitalRange;

private:
    std::mutex m_mutex;
};
