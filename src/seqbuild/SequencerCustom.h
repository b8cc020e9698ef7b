#pragma once

#include "seqbuild/Focus.h"
#include "seqbuild/Sequencer.h"
#include "seqbuild/Shoot.h"
#include "sysutil/UCurve.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// One rayline as an outside program describes it.
struct customSequenceInfo {
    int32_t shootIndex = -1;     // -1: create the entry from the shoot description
    int32_t focusIndex = -1;     // -1: create the entry from the focus description
    int32_t focusCurveDepth = 0;
    int32_t acquisitionDepth = 0; // micrometres
    int32_t startDepth = 0;       // micrometres
    int32_t delayLineTempo = 0;   // nanoseconds
    int32_t lateralGainOffset = 0;
    int32_t channelMask0 = 0;     // stored inverted
    int32_t channelMask1 = 0;     // stored inverted
    bool useDynamicCurve = false;
    int32_t decimationShift = 0;
    int32_t soundVelocity = 1540;
    int32_t lineDuration = 0;     // nanoseconds; 0 = from the depths
    int32_t gainEntry = 0;
    UCurve dynamicCurve;
    int32_t sync = 0;
    int32_t repeat = 0;
    int32_t tempoBeforeShoot = 0; // ticks
};

// What a rayline became.
struct customOutputInfo {
    int32_t lineSize = 0;     // bytes of data
    int32_t lineDuration = 0; // 25 ns ticks
};

// A sequence built line by line by an outside program: transmit and receive
// entries and gain curves one at a time, then raylines that refer to them
// by index, laid out as one data block whose frame is the data of all its
// raylines. It reads no variables and computes no tables of its own; its
// refusals go to the standard error.
class SequencerCustom : public Sequencer {
public:
    SequencerCustom();
    ~SequencerCustom() override;

    void Init3DMotorParams() override;
    int GetLineAngle(int, LineType) const override { return 0; }
    int GetTGCLine(int, LineType, LineType, int) const override { return 0; }
    void AddImageSpaces() override;
    std::wstring getFocusCacheId() const override { return L"Custom"; }

    void selectConnector(int connector) { m_probeConnector = connector; }
    bool SetPower(int power, int maxPlusVoltage, int maxMinusVoltage);
    void SetupMotor(bool enable, int framesPerVolume, int stepsPerFrame);
    void ClearTGCs();
    bool AddTGC(double level);
    bool AddTGC(const UCurve& curve, int depth, double offset);
    bool BeginSequence(bool newFrame);
    bool AddShoot(const Shoot::shootInfo& description);
    bool AddFocus(Focus::focusInfo& description, int curveDepth, bool useCurve, UCurve curve);
    bool AddTestFocus(Focus::focusInfo& description, int element);
    bool AddCustomLine(int dataType, Focus::focusInfo& focus, const Shoot::shootInfo& shoot, customSequenceInfo info,
                       customOutputInfo& output);
    bool SetDelayReadBack(const char* path);
    void CloseDelayReadBack();
    int EndSequence(int frames);
    void EnableDriver(bool enable);
    int GetFrameSize() const { return m_frameSize; }
    int GetFrameCount() const { return m_frameCount; }

    static int GetLineDuration(int depth, int soundVelocity);
    static int GetLineSize(int dataType, int depth, int shift, int soundVelocity);

    bool SetupDatablock(int frames);
    bool loadMotorControlTable();

    const std::vector<SeqRLPrms>& raylines() const { return m_list; }
    const std::vector<int>& motorTable() const { return m_motorTable; }

private:
    bool AddRayline(int dataType, bool newFrame, const customSequenceInfo& info, customOutputInfo& output);
    // The description's channel count, and the probe's deepest focus when
    // it gives no depth.
    void completeFocus(Focus::focusInfo& description) const;

    int m_frameSize = 0;
    int m_frameCount = 0;
    std::vector<SeqRLPrms> m_list;
    bool m_newFrame = false;
    int m_stepsPerFrame = 0;
    int m_framesPerVolume = 0;
    std::vector<int> m_motorTable;
    // Receive curves of the entries added since the sequence began.
    std::vector<std::unique_ptr<DynamicReceptionFunction>> m_curves;
    std::FILE* m_readBack = nullptr;
};
