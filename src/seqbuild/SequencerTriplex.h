#pragma once

#include "seqbuild/SequencerColor.h"

// B, colour and spectral Doppler together. "Triplex Mode" 0 runs the colour
// sequence alone, 1 the Doppler line alone, and 2 active triplex: every
// period holds one Doppler firing followed by colour or B lines, so that the
// Doppler line keeps its own period while the colour box fills.
class SequencerTriplex : public SequencerColor {
public:
    explicit SequencerTriplex(bool continuousWave = false);
    ~SequencerTriplex() override;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool GetVariables(bool force) override;
    void SetCinePercentages() override;
    bool SetupDatablocks(bool force) override;
    void AddImageSpaces() override;
    bool CalcSequencingTable(bool force) override;
    bool LoadPower() override;
    void CountAcousticLines(const std::vector<SeqRLPrms>& table, double rate) const override;
    bool SetSequencingType() override;

    // True when every colour line fires ensemble times one colour PRP apart
    // and the Doppler line every PW PRP; the first fault is logged.
    bool raylineTableCorrect(const std::vector<SeqRLPrms>& records) const;

    int m_triplexMode = 0;
    int m_minLineDuration = 0;
    // One period: a Doppler firing and its colour or B lines, in ticks.
    int m_period = 0;
    // Doppler periods per colour firing and per Doppler firing.
    int m_colorPeriods = 1;
    int m_dopplerPeriods = 1;

private:
    bool setSingleDopplerTiming();
    bool setPulseTiming();
    bool CalcSequencingTableActive();
    void writeFrameCounts() const;
};
