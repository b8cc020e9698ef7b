#pragma once

#include "seqbuild/SequencerB.h"

// Shear-wave elastography: a B frame, an ensemble of observation lines on
// one line position keeping a gate of RF samples, and a second B frame,
// slowed by blank lines to a low fixed rate. The observation lines reuse the
// B shoot and focus of their line.
class SequencerFibro : public SequencerB {
public:
    SequencerFibro();
    ~SequencerFibro() override;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool GetVariables(bool force) override;
    void SetCinePercentages() override;
    bool SetupDatablocks(bool force) override;
    void AddImageSpaces() override;
    bool CalcSequencingTable(bool force) override;

    int GetFibroLine() const;
    void AddFibroLine(std::vector<SeqRLPrms>& records, int line, bool header);

    int m_lineCenter = 0;
    int m_gateStart = 0;
    int m_gateSize = 0;
    int m_ensemble = 0;
    int m_gateSamples = 0;
    int m_gateStartSamples = 0;
    int m_obsvPRPTicks = 0;
    int m_obsvPRP = 0;
};
