#pragma once

#include "Display/CDisplay.h"
#include "imgchain/CompoundProcessor.h"
#include "imgchain/prmsRFIQ.h"

#include <cstdint>
#include <vector>

// The spatial compound display: the B frames of one cycle of steering
// angles, arriving one after another in its cine block, compounded into one
// B image. One frame is compounded per pass; when the display falls behind
// it skips whole cycles, so the processor always receives the next angle of
// the sequence.
class CDisplayBX : public CDisplay {
public:
    CDisplayBX();
    ~CDisplayBX() override;

    int GetPersistence() override;
    void Draw(CDC* dc) override;
    bool ProcessFrame(int frame, bool persistence, bool remember, bool fourth) override;
    void Process() override;
    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool Init() override;
    bool CopyInit(CDisplay* other) override;
    bool ProcessCineStore(int, int index, int, int) override;
    void GetMicronsPP(int& x, int& y) override;
    bool NeedsUpdate() override;
    void OnCineRecordDone() override;
    CDisplayData GetData(uData kind, int& counter) override;

    // Returns the samples.
    virtual int GetRawDataDimensions(int& lines, int& samples);

protected:
    void UpdateDisplay(bool force) override;

    // The sector mask of the measurement tools.
    void CreateMask();
    void BuildColorTable();
    // Frames per compound cycle; 1 while no cycle is known, so that the
    // display then works frame by frame.
    int CycleLength() const { return m_compoundAngles < 1 ? 1 : m_compoundAngles; }

    CompoundProcessor m_compoundProcessor;
    CBitmap m_flipBitmap;
    MemoryBlock m_imageMask;
    int m_chroma = 0;
    int m_saturation = 0;
    int m_hue = 0;
    std::int32_t m_colorTable[256] = {};
    int m_compoundAngles = 0;

private:
    void Init(CDisplayBX* source);
    // The records from the variables; true when a colour setting changed.
    bool FillRecords(prmsScanConvertBxIq& sc, prmsFilterBxIq& filter, prmsMapB& map, prmsRFIQ& rfiq);
    void FillRfIq(const prmsScanConvertBxIq& sc, prmsRFIQ& rfiq);
};
