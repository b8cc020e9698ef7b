#pragma once

#include "seqbuild/ScanController.h"
#include "seqbuild/SequencerM.h"
#include "sysutil/UGainCurve.h"

#include <array>
#include <memory>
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
    bool LoadCW(bool retune) override;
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

    // Continuous wave: a transmit and a receive sub-aperture fired
    // continuously at the sample volume.
    void CW_UpdateScanningGeometry() { m_cwGeometryDirty = true; }
    int CW_GetCWFocalDistance();
    int CW_GetCWAngle_Deg();
    bool CW_GetVariables();
    void CW_CalcScanningGeometry();
    bool CW_LoadPower();
    void CW_AddLineShoot();
    void CW_AddLineFocus();
    void CW_AddPWLine(std::vector<SeqRLPrms>& records, int line);
    bool CW_SetSequencingType();
    bool CW_CalcSequencingTableMono();
    bool CW_Calculate();
    // The receive channels' delays as phases of the transmit period (ns).
    std::array<double, 32> CW_ChannelPhases() const;

    std::unique_ptr<ScanController> m_scanController;
    int m_cwTxCentre = 11;
    int m_cwTxMaxAperture = 24;
    int m_cwRxCentre = 47;
    int m_cwRxMaxAperture = 32;
    int m_cwMaxPlusVoltage = 0;
    int m_cwMaxMinusVoltage = 0;
    int m_cwFocalDistance = 0;
    double m_cwAngle = 0;
    int m_cwFDistMin = 1000;
    int m_cwFDistMax = 100000;
    int m_cwReadFreq = 5000000;
    int m_cwAccumSamples = 1;
    int m_cwGainAD = 1023;
    int m_cwVcaAmp = 11;
    int m_cwVcaInputClamp = 1600;
    int m_cwHarmonicFilter = 1;
    int m_cwIVAmpGain = 3;
    int m_cwTxPhaseShift = 0;
    int m_cwRxChannelConfig = 2;
    int m_cwTxAngle = 0;
    int m_cwRxAngle = 0;
    int m_cwTxFocalDist = 0;
    int m_cwRxFocalDist = 0;
    int m_cwUseManualAngle = 1;
    int m_cwFreqOffset = 0;
    int m_cwUseAccurateDelay = 1;
    int m_cwFineTapCalculation = 1;
    UGainCurve m_cwVcaMaxChannels;
    int m_cwTimeDelayMultiple = 100;
    int m_cwFocalDistanceMultiple = 10;
    bool m_cwGeometryDirty = false;
    int m_vcaActiveTermination = 0;
    // The centres the geometry was last built from: mirrored for a negative
    // angle without touching the operator's values.
    int m_cwWorkTxCentre = 11;
    int m_cwWorkRxCentre = 47;

protected:
    // The interrupted duplex plan: Doppler bursts of whole M LRPs with B
    // lines of at least b ticks in the gaps; d gets the Doppler lines before
    // a skip. False (logged) when "M LRP" holds no whole PRP.
    bool planGaps(int p, int b, int& d);
    void useDuplexBLineDuration();
    int prpTicks() const;
    void logPrpTooShort(int line, int ticks, int duration) const;
    // The points of the Doppler gain curves: they span the depth B's gain
    // curve spans, or the picture where it is deeper, so that a gate is
    // given the same gain at the same depth whatever the picture's depth.
    int dopplerGainDepth() const;
    // A Doppler line of a checked sequence at the given time (at the given
    // place in the list): header, samples and, after the first (last 0),
    // one PW PRP since the last, which it records. False (logged) on a fault.
    bool dopplerFiringCorrect(const SeqRLPrms& record, size_t position, int64_t now, int64_t& last) const;

private:
    // An aperture's distance and angle with the manual offsets of its side.
    ScanController::Aperture cwBeam(const ScanController::Aperture& aperture, bool transmit) const;
    double cwBeamCentre(int centre) const;
    // The record of a Doppler line with its times; silent without data.
    SeqRLPrms pwRecord(int line, bool& silent) const;
};
