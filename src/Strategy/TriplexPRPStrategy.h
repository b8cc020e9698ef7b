#pragma once

#include "Strategy/BLineDuration.h"
#include "Strategy/PWLineDuration.h"
#include "Strategy/Strategy.h"

#include "sysutil/URect.h"

// Turns the requested spectral Doppler and colour periods (µs) into the
// periods fired: never shorter than the line geometry allows, interleaved
// with the 2-D image when triplex runs both, and, with high PRF allowed, a
// shorter period whose ambiguous sample volumes it publishes.
class TriplexPRPStrategy : public Strategy {
public:
    explicit TriplexPRPStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;
    // 0 and 1 step the PW period up and down, 2 and 3 the colour period;
    // refused while frozen or on a panel that is not live.
    bool DoAction(int action, int32_t value) override;

protected:
    void OnCreate() override;
    void Update(VariableChangeSet& changed, bool all) override;

private:
    // Where the high-PRF search ended; gates 0 when it found nothing.
    struct HighPRF {
        int prp;
        int gates;
        int gateStart;
        int gateSpacing;
    };

    bool Interleaved() const { return m_active == 2 && !m_allowInterrupt; }
    // Doppler periods per interleaving cycle.
    int GetInterleave(int prp) const;
    // The shortest period (µs) the current settings allow.
    int GetMinPRP(int prp) const;
    HighPRF SearchHighPRF(int pwIn, int minPRP) const;
    bool StepPRP(const char* name, bool up, bool clamp);

    BLineDuration m_bLine;
    PWLineDuration m_pwLine;
    int m_colorSamplingFreq = 0;
    // Its bottom is the sample count of a colour line.
    URect m_colorRect;
    // 0 the 2-D image runs, 1 the spectral Doppler, 2 both.
    int m_active = 0;
    // Non-zero allows high-PRF Doppler.
    int m_hprfMultiplier = 0;
    int m_colorLinesPerPulse = 1;
    int m_freeze = 0;
    bool m_isLive = true;
    bool m_noPwPrfLimit = false;
    // Lets triplex interrupt the image instead of interleaving with it.
    bool m_allowInterrupt = false;
};
