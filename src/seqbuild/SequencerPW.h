#pragma once

#include "seqbuild/SequencerM.h"

#include <array>
#include <string>

// Pulsed-wave Doppler: one Doppler line at a fixed pulse repetition period,
// alone, between the B lines (duplex), or in bursts with B lines in the
// gaps (interrupted duplex).
class SequencerPW : public SequencerM {
public:
    explicit SequencerPW(bool continuousWave = false);
    ~SequencerPW() override;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool GetVariables(bool force) override;
    bool Calculate(bool force) override;
    int GetMaxFrameIndex() const override;
    void SetCinePercentages() override;
    int GetLineAngle(int line, LineType type) const override;
    int GetTGCLine(int line, LineType type, LineType nextType, int zone) const override;
    bool SetupDatablocks(bool force) override;
    void AddImageSpaces() override;
    bool CalcSequencingTable(bool force) override;
    void CalcExcitations() override;
    void CalcTGCTable() override;
    bool LoadPower() override;
    void AddPWLine(std::vector<SeqRLPrms>& records, int line) override;
    void AddLineShoot() override;
    void AddLineFocus() override;
    bool CalcSequencingTableDuplex() override;
    bool CalcSequencingTableMono() override;

    // Derives the line plan of the live mode from the PRP; false (logged)
    // for a PRP the plan cannot be built on.
    virtual bool SetSequencingType();

    int MaxShootPRFLimited() const;
    int CalcOriginalPWDuration() const;
    void AddBlankTEELine(std::vector<SeqRLPrms>& records, int line, int mode);
    bool CalcSequencingTableDuplexInterrupted();
    bool raylineTableCorrectDuplex(const std::vector<SeqRLPrms>& records) const;

    int m_prp = 0;
    int m_live = 0;
    int m_pwDecimation = 1;
    int m_analogGainOffset = 0;
    UCurve m_pwAnalogTGC;
    int m_maxVoltage[3] = {0, 0, 0};
    int m_pwTxFreq = 0;
    int m_numPulses = 0;
    int m_maxPulses = 15;
    int m_focusGateDepth = 0;
    int m_minTxFocusDistance = 0;
    int m_aptCutoff = 0;
    int m_pwTxFNumber = 0;
    std::array<std::string, 4> m_pulseShapes;
    int m_pwPlaneWave = 0;
    int m_bLinesPerPW = 0;
    int m_interruptRatio = 0;
    int m_linesBeforeSkip = 1;
    int m_framesSkipped = 0;
    int m_blankFill = 0;
    int m_pwLinePeriod = 0;
    int m_duplexBLineDuration = 0;
    int m_pwSamples = 0;
    bool m_continuousWave = false;
    int m_teeFramesMultiple = 1;
    int m_bGainOffsetInDuplex = 0;

protected:
    // The interrupted duplex plan: Doppler bursts of whole M LRPs with B
    // lines of at least b ticks in the gaps; d gets the Doppler lines before
    // a skip. False (logged) when "M LRP" holds no whole PRP.
    bool planGaps(int p, int b, int& d);
    void useDuplexBLineDuration();
    int prpTicks() const;
    void logPrpTooShort(int line, int ticks, int duration) const;

private:
    // The record of a Doppler line with its times; silent without data.
    SeqRLPrms pwRecord(int line, bool& silent) const;
};
