#pragma once

#include "sysutil/VariableTypes.h"

#include <vector>

class CSequencerVariables;
class UCurve;
class UGainCurve;
class URect;

// The root of every sequencer: reads a variable into a member through the
// sequencer's bindings and ORs the given bits into the update mask when the
// value changed. Without bindings every read and write answers false and
// leaves member and mask alone.
//
// Virtual operations of the hierarchy, in slot order; derived classes keep
// this order when they declare them:
//  1 ~SequencerBase                2 GetVariablesToAssign
//  Sequencer:
//  3 Load                          4 AssignProbe
//  5 AssignOtherProbe              6 Init3DMotorParams
//  7 UseMotor                      8 SetAutoTGCCurve
//  9 SetAutoTGCState              10 GetEnableAutoTGCState
// 11 GetVariables                 12 Calculate
// 13 GetMaxFrameIndex             14 SetCinePercentages
// 15 GetPulseShape                16 Init
// 17 FindShoot                    18 FindFocus
// 19 GetLineAngle (pure)          20 GetTGCLine (pure)
// 21 SetupDatablocks              22 AddImageSpaces
// 23 CalcSequencingTable          24 CalcExcitations
// 25 CalcTGCTable                 26 CalcFocusTable
// 27 CalcShootTable               28 CalcElementMask
// 29 CalcDizeMuxTable             30 SetupSequencing
// 31 LoadCW                       32 LoadPower
// 33 LoadVCA                      34 getFocusCacheId (pure)
// 35 CountAcousticLines
//  SequencerB:
// 36 SyncDAQCine                  37 AddColorLine
// 38 AddPWLine                    39 AddMLine
// 40 CalcFocusDistances           41 CalcDAQSequence
// 42 UpdateFocusBoundaries        43 CalcApertureTables
//  SequencerM:
// 44 GetLineRepetitionParameters  45 UpdateLineShootAndFocus
// 46 AddLineShoot                 47 AddLineFocus
// 48 CalcSequencingTableDuplex    49 CalcSequencingTableMono
//  SequencerPW:
// 50 SetSequencingType
class SequencerBase {
public:
    SequencerBase() = default;
    SequencerBase(const SequencerBase&) = default;
    SequencerBase& operator=(const SequencerBase&) = default;
    virtual ~SequencerBase() = default;

    // Appends the variables this sequencer reads, with type and access.
    virtual void GetVariablesToAssign(std::vector<varAssignments>& assignments) const = 0;

    // The bindings outlive the sequencer, which never frees them.
    void SetVariables(const CSequencerVariables* variables) { m_variables = variables; }
    const CSequencerVariables* GetVariablesBinding() const { return m_variables; }

    bool GetVariableInt(const char* name, int& value, int& mask, int bits, int defaultValue) const;
    bool GetVariableArray(const char* name, std::vector<int>& value, int& mask, int bits) const;
    bool GetVariableCurve(const char* name, UCurve& value, int& mask, int bits) const;
    bool GetVariableGainCurve(const char* name, UGainCurve& value, int& mask, int bits) const;
    bool GetVariableRect(const char* name, URect& value, int& mask, int bits) const;

    bool SetVariableInt(const char* name, int value) const;
    bool SetVariableArray(const char* name, const std::vector<int>& value) const;

    // A newer variable update is pending, or calculations are abandoned:
    // calculation steps wait for it, or are skipped.
    bool NeedsUpdate() const;

    // For a process that is ending, whose exit goes on to destroy what the
    // calculations read (the driver): every sequencer's calculation under
    // way skips its steps from the next one on, and so does every one after
    // it; the half-made tables are never loaded (Sequencer::Load and
    // LoadWhileRunning load nothing). For good; from any thread, an exit
    // handler's included (it takes no lock).
    static void AbandonCalculations();
    static bool CalculationsAbandoned();

private:
    const CSequencerVariables* m_variables = nullptr;
};
