#pragma once

#include "seqbuild/Focus.h"
#include "seqbuild/SequencerB.h"

// M-mode: one line at a fixed lateral position fired at an exact line
// repetition period, with the B image completed between its firings
// (duplex), or the M line alone with blank time filling the period.
class SequencerM : public SequencerB {
public:
    SequencerM() = default;
    ~SequencerM() override = default;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool GetVariables(bool force) override;
    bool Calculate(bool force) override;
    int GetMaxFrameIndex() const override;
    void SetCinePercentages() override;
    int GetLineAngle(int line, LineType type) const override;
    bool SetupDatablocks(bool force) override;
    void AddImageSpaces() override;
    bool CalcSequencingTable(bool force) override;
    void CalcFocusTable() override;
    void CalcShootTable() override;
    void AddMLine(std::vector<SeqRLPrms>& records, int line, bool noData) override;

    // B lines between two M lines and the period of one slot in ticks;
    // false (logged) when the repetition period leaves no room for them.
    virtual bool GetLineRepetitionParameters(int& between, int& period);
    virtual void UpdateLineShootAndFocus();
    virtual void AddLineShoot();
    virtual void AddLineFocus();
    virtual bool CalcSequencingTableDuplex();
    virtual bool CalcSequencingTableMono();

    int GetDopplerLine() const;

    int m_mMode = 0;
    int m_svSize = 0;
    int m_rfSamples = 0;
    int m_svStartSamples = 0;
    int m_horizontalPos = 0;
    int m_lrp = 0;
    int m_steerAngle = 0;
    int m_svStart = 0;

protected:
    // The bit asks for its step and no newer update is pending.
    bool calcStep(int bit) const;
    // Every table the mask asks for, the sequence aside; false when the
    // focal zones are refused.
    bool calculateTables();
    // The repetition period in ticks.
    int lrpTicks() const;
    // B lines per frame the M line is grouped over, with the
    // transoesophageal blank lines of a probe with the sensor.
    int groupedLines() const;
    bool hasTeeSensor() const;
    double lineCentreElement() const;
    // The focus entry of the Doppler (or M) line: its element, steering and
    // depth, with the receive settings the B entries carry.
    Focus::focusInfo dopplerLineFocus(LineType type);
    // Frame rate from the frame duration, line rate from "M LRP".
    void setRates();
    void setMonoRates();
};
