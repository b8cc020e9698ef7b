#pragma once

#include "Display/CDisplayM.h"
#include "imgchain/ColorMProcessor.h"
#include "imgchain/ColorMap.h"

#include <cstdint>
#include <vector>

// The colour M display: an M-mode sweep whose every column merges the grey
// M line with the colour Doppler data of the same beam. The first cine
// block holds the M frames, the second the colour frames; both processors
// deliver one column per frame pair.
class CDisplayMColor : public CDisplayM {
public:
    CDisplayMColor();
    ~CDisplayMColor() override;

    void Process() override;
    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool Init() override;
    bool CopyInit(CDisplay* other) override;
    bool EndNoData(bool suppress) override;
    bool ProcessCineStore(int first, int from, int to, int shift) override;
    bool ClearSpectrum() override;
    bool ProcessFrame(int frame, bool persistence, bool remember, bool fourth) override;
    CDisplayData GetData(uData kind, int& frameId) override;
    int GetSweepLine() override;
    void RebuildFromCine() override;

protected:
    void UpdateDisplay(bool force) override;
    CRect GetColorRectInPixels() override;

    // One M frame and one colour frame into column m_writeColumn, put off
    // until the pixels are needed (see PendingColumns).
    void MergeColumn(const unsigned char* mData, const unsigned char* colourData);
    void WritePendingColumns() override;
    void FillColourRecords(bool force, bool& scanChanged, bool& mapsChanged);
    void BuildRowMask();
    void ChooseColourMap();

    ColorMProcessor m_colorProcessor;
    std::vector<std::uint8_t> m_rowMask;
    std::vector<std::int32_t> m_column;
    // The merged columns not in the pixels yet, one after another: the
    // image's width times its height.
    std::vector<std::int32_t> m_stagedColumns;
    int m_writeColumn = 0;
    ColorMap m_colorMap;
    bool m_directionalPower = false;
    bool m_velocityVariance = false;
    int m_colorMapId = 0;
    int m_powerMapId = 0;
    int m_tdiMapId = 0;
    int m_flowMapId = 0;
    int m_colorInvert = 0;
    int m_colorBaseline = 0;
};
