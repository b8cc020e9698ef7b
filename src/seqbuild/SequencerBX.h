#pragma once

#include "seqbuild/SequencerB.h"

#include <array>
#include <string>

// Spatially compounded B mode: every frame is N sub-frames, each fired at
// its own steering angle and transmit frequency. The first R = N - S are
// regular steered frames over all focal zones and firings; the last S are
// side frames of one zone and one firing, steered to one side at their own
// line density.
class SequencerBX : public SequencerB {
public:
    // Sub-frames the excitation tables have room for.
    static constexpr int kMaxSubFrames = 9;
    // The shoot table holds at most this many compound entries before the
    // regular frames' line density is lowered.
    static constexpr int kMaxCompoundShoots = 3360;

    SequencerBX();
    ~SequencerBX() override;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool GetVariables(bool force) override;
    bool Calculate(bool force) override;
    int GetMaxFrameIndex() const override { return 16000; }
    int FindShoot(int line, LineType type, int zone, int index, const Shoot** shoot, int subFrame) const override;
    bool SetupDatablocks(bool force) override;
    bool CalcSequencingTable(bool force) override;
    void CalcExcitations() override;
    void CalcTGCTable() override;
    void CalcFocusTable() override;
    void CalcShootTable() override;
    std::wstring getFocusCacheId() const override { return L"BX"; }
    void CalcApertureTables() override;

    // Per sub-frame values.
    int regularFrames() const { return m_numAngles - m_numSideFrames; }
    bool isRegular(int subFrame) const { return subFrame < regularFrames(); }
    int lineDensityOf(int subFrame) const;
    int steeringOf(int subFrame) const;
    int txFrequencyOf(int subFrame) const;
    int rxFNumberOf(int subFrame) const;
    int weightTypeOf(int subFrame) const;
    // False, with an error line, for settings whose sub-frames would index
    // outside the angle, slot or excitation tables.
    bool SubFramesValid() const;

    int m_numAngles = 3;
    int m_numSideFrames = 3;
    int m_angles[4] = {2000, 2000, 2000, 2000};
    int m_sideAngles[3] = {2000, 2000, 2000};
    int m_steerSide = 0;
    int m_weightTypes[5] = {1, 1, 1, 1, 1};
    int m_rxFNumbers[5] = {40, 40, 40, 40, 40};
    int m_txFrequencies[5] = {0, 40, 40, 40, 40};
    int m_xLineDensity[2] = {40, 40};
    int m_xTxFocusDistance = 40;
    int m_xTxAperture = 40;
    int m_xNumPulses = 40;
    UCurve m_xAnalogTGC;
    int m_compoundDensity = 0;
    std::array<std::array<int, kTransmitSlots>, kMaxSubFrames> m_subFrameFrequency{};
    std::array<std::array<std::string, kTransmitSlots>, kMaxSubFrames> m_subFramePulse;

protected:
    // The B rectangle's lines at a sub-frame's density, into m_lineRect.
    void convertLines(int density);
    int clampSteering(int angle) const;
    int biplaneOffset() const;
};
