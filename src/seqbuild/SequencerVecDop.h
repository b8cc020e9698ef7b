#pragma once

#include "seqbuild/SequencerPW.h"

// Vector Doppler: the sample volume insonified and received along two beams
// steered at -theta and +theta about the Doppler line, their apertures
// shifted so that both cross the sample volume centre; each pair is one
// frame of the Doppler block.
class SequencerVecDop : public SequencerPW {
public:
    SequencerVecDop() : SequencerPW(false) {}
    ~SequencerVecDop() override = default;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool GetVariables(bool force) override;
    bool Calculate(bool force) override;
    int GetMaxFrameIndex() const override;
    bool SetupDatablocks(bool force) override;
    bool CalcSequencingTable(bool force) override;
    void AddPWLine(std::vector<SeqRLPrms>& records, int line) override;
    void AddLineShoot() override;
    void AddLineFocus() override;
    bool CalcSequencingTableDuplex() override;
    bool CalcSequencingTableMono() override;
    bool SetSequencingType() override;

    // Depth of the sample volume centre in micrometres.
    double SampleVolumeDepth() const;
    // Beam centre of the pair's line steered by sign times the angle.
    double SteeredCentre(int sign) const;

    int m_receiveAngle = 23000;
    int m_tdZero = 0;
    int m_signState = 1;

private:
    int steeredStartSamples() const;
    bool CalcSequencingTableDuplexInterrupted();
};
