#pragma once

#include "seqbuild/SequencerPW.h"
#include "sysutil/UCurve.h"
#include "sysutil/URect.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Colour Doppler: the B image, then a colour box whose lines are fired an
// ensemble of times each at the colour pulse repetition period. The lines
// of one group are interleaved so that each line comes round once a period
// while the others fill it.
class SequencerColor : public SequencerPW {
public:
    explicit SequencerColor(bool continuousWave = false);
    ~SequencerColor() override;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool GetVariables(bool force) override;
    int GetMaxFrameIndex() const override;
    void SetCinePercentages() override;
    std::string GetPulseShape(LineType type) override;
    int GetLineAngle(int line, LineType type) const override;
    int GetTGCLine(int line, LineType type, LineType nextType, int zone) const override;
    bool SetupDatablocks(bool force) override;
    void AddImageSpaces() override;
    bool CalcSequencingTable(bool force) override;
    void CalcExcitations() override;
    void CalcTGCTable() override;
    void CalcFocusTable() override;
    void CalcShootTable() override;
    bool LoadPower() override;
    std::wstring getFocusCacheId() const override { return L"Color"; }
    void CountAcousticLines(const std::vector<SeqRLPrms>& table, double rate) const override;
    void AddColorLine(std::vector<SeqRLPrms>& records, int line, int first, bool dummy, bool noLateralGain) override;
    void UpdateLineShootAndFocus() override;

    int GetNumDummyLines() const { return m_colorDummyLines < 0 ? 0 : m_colorDummyLines; }
    // The B and colour blocks of one image from their rectangle variables;
    // false without a probe.
    bool SetupBlocks(unsigned image, const char* bRectVariable, const char* colorRectVariable, unsigned active,
                     int zones);

    int m_colorLineDensity = 0;
    int m_colorSamplingFreq = 0;
    int m_colorPRP = 0;
    int m_colorDeviationAngle = 0;
    int m_color4DAdjust = 0;
    int m_colorGain = 0;
    UCurve m_colorAnalogTGC;
    UCurve m_colorDigitalTGC;
    UCurve m_colorLateralTGC;
    int m_colorTxAperture = 0;
    int m_colorTxFNumber = 0;
    int m_colorTxFreq = 0;
    int m_colorPulseShape = 0;
    int m_colorDummyLines = 1;
    int m_colorTempoInhibOffset = 0;
    int m_colorPlaneWave = 0;
    int m_colorMinTxFocusDistance = 0;
    int m_lineGroups = 0;
    int m_colorLineDuration = 0;
    std::array<std::string, 4> m_colorPulseShapes;
    std::vector<int> m_colorLateralOffsets;
    // The colour box as read (lines across, samples down) and the RF
    // decimation shift of its lines.
    URect m_colorRect;
    int m_colorRfDecimation = 0;

protected:
    // A rectangle at least one unit high and wide, never above or left of 0.
    static void MakeValid(URect& rect);
    // Line indexes and samples per line of a colour box.
    void ConvertColorRect(const URect& rect, URect& lines, int& samples) const;
    int colorPRPTicks() const { return 40 * m_colorPRP; }
    // A colour line of the converted box at the given place, or past it.
    bool beyondColorBox(int line) const { return line > m_colorLineRect.right; }
    // Error-level log line shared by the colour family.
    static void logError(const char* function, int line, const wchar_t* format, int a, int b = 0, int c = 0);

    // The firings of one colour line so far and the time of the last.
    struct ColorFiring {
        int64_t last = 0;
        int count = 0;
    };
    // A colour line of a checked sequence at the given time: its samples,
    // and, inside the box, one colour PRP since its last firing, which it
    // records. False (logged) on a fault.
    bool colorFiringCorrect(const SeqRLPrms& record, int64_t now, ColorFiring& firing) const;
    static void logWrongType(const char* function, int line, LineType type);
};
