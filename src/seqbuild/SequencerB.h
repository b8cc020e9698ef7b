#pragma once

#include "daq/daq.h"
#include "seqbuild/Focus.h"
#include "seqbuild/Sequencer.h"
#include "seqbuild/Shoot.h"
#include "sysutil/UCurve.h"
#include "sysutil/URect.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The B-mode sequencer and the base of every imaging sequencer: focal zones
// and their timing, receive foci, transmit shoots, gain curves, the rayline
// sequence of one frame with its frame-rate limit, the motor sweep of volume
// probes and the channel-data box beside the beamformer.
class SequencerB : public Sequencer {
public:
    // One entry of a line list that AddLines turns into records.
    struct SeqLine {
        int32_t line = 0;
        int32_t kind = 0; // 0 RF, 1 colour, 2 M, 3 Doppler, else blank
        int32_t first = 0;
        int32_t colorOffset = 0;
        int32_t colorSecond = 0;
        int32_t value = 0;
    };

    static constexpr int kElementMaskSize = 128;
    static constexpr int kMaxMotorWords = 4096;
    static constexpr int kGainCurves = 10;
    static constexpr int kTransmitSlots = 4;

    SequencerB();
    ~SequencerB() override;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool Load(bool force) override;
    void Init3DMotorParams() override;
    bool UseMotor() const override;
    bool GetVariables(bool force) override;
    bool Calculate(bool force) override;
    int GetMaxFrameIndex() const override;
    int GetLineAngle(int line, LineType type) const override;
    int GetTGCLine(int line, LineType type, LineType nextType, int zone) const override;
    bool SetupDatablocks(bool force) override;
    void AddImageSpaces() override;
    bool CalcSequencingTable(bool force) override;
    void CalcExcitations() override;
    void CalcTGCTable() override;
    void CalcFocusTable() override;
    void CalcShootTable() override;
    void CalcElementMask() override;
    void CalcDizeMuxTable() override;
    bool SetupSequencing(bool force) override;
    std::wstring getFocusCacheId() const override { return L"B"; }

    virtual bool SyncDAQCine();
    virtual void AddColorLine(std::vector<SeqRLPrms>& records, int line, int first, bool noData, bool second);
    virtual void AddPWLine(std::vector<SeqRLPrms>& records, int line);
    virtual void AddMLine(std::vector<SeqRLPrms>& records, int line, bool first);
    virtual bool CalcFocusDistances();
    virtual void CalcDAQSequence();
    virtual void UpdateFocusBoundaries(const std::vector<int>& boundaries);
    virtual void CalcApertureTables();

    // Focal zones (automatic depths; the number of zones).
    int SetAutoFocusDistances();
    std::vector<double> CalcAptWindow(int type, int size);
    std::vector<double> ReadAptWindow(int type);

    // Line adders shared with the derived sequencers.
    void AddRFLine(std::vector<SeqRLPrms>& records, int line, int tag, bool summed, int fixedDuration);
    void AddBlankLine(std::vector<SeqRLPrms>& records, int line, int mode, int tag);
    void AddDAQLine(std::vector<SeqRLPrms>& records);
    void AddLines(std::vector<SeqRLPrms>& records, const std::vector<SeqLine>& list);
    void AddBLine(std::vector<SeqLine>& list, int& line, int value) const;
    void AddColorBlankLine(std::vector<SeqLine>& list, int line, int ensemble) const;
    bool LimitFR(std::vector<SeqRLPrms>& records, double maxRate, int duration, int tag);
    bool LimitFR(int tenthsOfHertz, std::vector<SeqRLPrms>& records);
    int CalcBLineDuration(bool summed, int zone) const;
    bool SetupDatablock(unsigned index, const char* rectVariable, unsigned active, int zones, unsigned framesPerSequence);
    bool SetupDAQDatablock(unsigned unused);

    void AddLateralTGC();
    void GetTGCLateralOffset(std::vector<int>& out, int count) const;
    // The gain offset the records of a line carry.
    int LineGainOffset(int line) const;

    bool loadMotorControlTable();
    int ComputeAngle(int line, int lineCount, int deviation) const;

    int m_mla = 1;
    URect m_imageRect;
    URect m_lineRect;
    int m_samplingFreq = 0;
    int m_lineDensity = 0;
    int m_lineDensityAdjust = 0;
    int m_deviationAngle = 0;
    int m_extensionAngle = 0;
    int m_lineExtensionAngle = 0;
    int m_maxFrameRate = 0;
    int m_weightType = 1;
    int m_focusDepth = 0;
    int m_focusSpan = 0;
    int m_focusCount = 0;
    int m_zoneCount = 1;
    int m_focusBlendLength = 0;
    int m_focusBlendPos = 0;
    int m_txFreq = 0;
    std::array<int, kTransmitSlots> m_excitationStyle{0, 0, 3, 3};
    int m_pulseCount = 0;
    std::array<int, kTransmitSlots> m_excitationFreq{};
    std::array<std::string, kTransmitSlots> m_excitation;
    int m_identicalLines = 1;
    int m_gainCurveDepth = 0;
    int m_gainVOffset = 0;
    UCurve m_analogTGC;
    UCurve m_lateralTGCCurve;
    int m_useSecondRxCurve = 0;
    UCurve m_rxApertureCurve[2];
    int m_maxRxAperture[2] = {0, 0};
    int m_rxFocusCurveDepth = 0;
    UCurve m_txApertureCurve;
    int m_maxTxAperture = 0;
    int m_txCurveDepth = 0;
    int m_rxWindowType[2] = {0, 0};
    int m_lastRxWindowType[2] = {0, 0};
    std::vector<double> m_rxWindow[2];
    int m_windowThreshold = 0;
    int m_tempoDelayZero = 0;
    int m_elementMaskNumber = 0;
    std::array<uint8_t, kElementMaskSize> m_elementMask;
    std::vector<int> m_focusDepths;
    // The far end of each focal zone in samples, the last one the image
    // bottom: one per zone.
    std::vector<int> m_focusBoundaries;
    std::vector<int> m_zoneLineDurations;
    std::vector<int> m_zoneSampleCounts;
    std::vector<int> m_zoneStartDelays;
    std::vector<int> m_lateralTGC;
    std::vector<int> m_lateralOffsets;
    std::vector<int> m_lateralTGCOffset;
    int m_soundVelocity = 0;
    int m_rxFNumber = 0;
    int m_txFNumber = 0;
    int m_prfAdjust = 0;
    int m_txDelay = 0;
    int m_planeWave = 0;
    int m_autoFocus[8] = {};
    int m_autoFocus1Off = 0;
    bool m_autoFocusing = false;
    int m_autoFocusDurationAdjust = 100;
    int m_imageDepth = 0;
    int m_biplaneToggle = 0;
    int m_stepsPerFrame = 0;
    int m_framesPerVolume = 0;
    int m_framesOffCenter = 0;
    std::vector<int> m_motorTable;
    int m_headerId = 0;
    // "B General gain offset (optional, per mode)", or the mode's own
    // offset where a Doppler mode with B lines reads one.
    int m_generalGainOffset = 0;
    URect m_colorLineRect;
    int m_colorEnsemble = 0;
    int m_colorLineSamples = 0;
    int m_colorLineMode = 2;
    int m_colorDataOffset = 0;
    int m_pwLineValue = 0;
    int m_daqSyncMode = 0;
    int m_daqPlaneWaves = 4;
    int m_daqPRF = 5000;
    DaqRaylineParams m_daqRaylineParams{};
    DaqSequenceParams m_daqSequenceParams{};

protected:
    // Reads an image's rectangle (no bits) and depth into the B members, as
    // the displays of the multi-image layouts do; a height change marks
    // 0x52, a width change 0x6, and the line rectangle follows.
    void ReadImageOf(const char* rectVariable, const char* depthVariable);
    // The receive description every B focus entry starts from, and the
    // receive window of apodisation set 0 or 1 put into it.
    Focus::focusInfo BFocusInfo() const;
    void UseRxWindow(Focus::focusInfo& info, int set);
    // Empties the shoot table down to its blank shoot; the description every
    // B shoot starts from.
    Shoot::shootInfo RestartShootTable();
    // One receive entry per line of the density, keyed by plane and firing,
    // beam centres moved by offset elements.
    void AddBFocusLines(Focus::focusInfo& info, int plane, int firing, double offset);
    // The shoots of one B line: one per focal zone and identical firing,
    // keyed by plane, beam centres moved by offset elements.
    void AddBShoots(Shoot::shootInfo& info, int line, LineType type, int plane, double offset, int planeWave);

    // The end of a B frame: its rate before and after the frame-rate limit,
    // the rayline table, and the motor table of a sweeping probe.
    bool FinishFrame(std::vector<SeqRLPrms>& records);

    // The pulse-shape text and frequency that the excitation file gives a
    // style; both are left alone when the style has no record, and the
    // frequency also when its record gives 0.
    static void FindExcitation(const std::vector<std::string>& lines, int style, std::string& pattern,
                               int& frequency);

    // The lines of a file in the Settings folder, without line ends; none
    // when it cannot be read.
    static std::vector<std::string> SettingsLines(const wchar_t* name);
    // The line that opens a record of those files: "<number>".
    static std::string RecordKey(int number);
    // The channel-data link takes part in this sequence.
    bool daqEnabled() const;
    // ... and adds its synchronised plane waves to every frame.
    bool daqSynchronised() const;
    // Element count of the probe, 128 without one.
    int elementCount() const;
    int ticksPerSample() const;
    bool motorShapesFrame() const;
    // The probe's minimum line duration in ticks.
    int minLineTicks() const;
    // Duration a under automatic focusing's scale, never below the minimum.
    int scaledDuration(int a, bool scale) const;
    // Ticks from the start of a line to its receive start (half the shoot,
    // the tempo base, both times till the centre of the aperture, less the
    // focus load value), and that load value.
    int receiveStartTicks(const Shoot* shoot, const Focus* focus) const;
    static int loadValueOf(const Focus* focus);

private:
    // rx start, tbdl and tbfsave of a record from its shoot and focus.
    void timeRecord(SeqRLPrms& record, const Shoot* shoot, const Focus* focus, int zoneDelay) const;
    void fillCommon(SeqRLPrms& record, int line, LineType type, int tag, const Focus* focus) const;
    void readDAQVariables();

    std::array<uint32_t, 4> m_daqChannelMask;
    // Variables that only mark tables keep their last value here, so that a
    // change marks once and not on every read.
    int m_markOnly[6] = {};
};
