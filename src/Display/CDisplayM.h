#pragma once

#include "Display/CDisplay.h"
#include "Display/PendingColumns.h"
#include "imgchain/MProcessor.h"

#include <cstdint>
#include <vector>

// The M-mode display: every M frame becomes one image column and time runs
// from left to right, either drawn in place behind a black erase bar or
// scrolled so that the newest column sits at the right edge. Frozen review
// rebuilds the columns from the cine, keeping the ones already drawn when
// playback steps by less than a screen.
class CDisplayM : public CDisplay {
public:
    CDisplayM();
    ~CDisplayM() override;

    void Draw(CDC* dc) override;
    bool ProcessFrame(int frame, bool persistence, bool remember, bool fourth) override;
    void Process() override;
    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool Init() override;
    bool CopyInit(CDisplay* other) override;
    bool EndNoData(bool suppress) override;
    bool ProcessCineStore(int first, int from, int to, int shift) override;
    void GetRawDims(uData kind, int& width, int& height, int& bits) override;
    bool ClearSpectrum() override;
    int GetCurrentLine() override { return m_sweepLine; }
    void SetCinePlaying(bool playing) override { m_cinePlaying = playing; }
    CDisplayData GetData(uData kind, int& frameId) override;
    unsigned char* GetBitmapDataPtr() override;
    void OnCineUpdateActivate() override;

    virtual int GetFreezeLine() { return m_freezeLine; }
    // The column holding the newest line.
    virtual int GetSweepLine() { return m_mProcessor.GetCurrentLine(); }
    // The frozen image from the first cine block's current position.
    virtual void RebuildFromCine();

protected:
    void UpdateDisplay(bool force) override;
    void OnFrozenStateChanged() override;
    CValue GetDeltaPerPixelX() override;
    CValue GetDeltaPerPixelY() override;

    // Whether part of the frozen image can be kept for this cine step; the
    // columns to reprocess are [start, end).
    bool ShiftForCine(CineBlock& block, int& start, int& end);
    // One frame through the processor, by the sample width of the mode.
    bool ProcessLine(const unsigned char* data);
    // The processor's newest column through the colour table into column x.
    void CopyNewestColumn(int x);
    // The live sweep's newest column, column x of the strip, put off until
    // the pixels are needed (see PendingColumns).
    void AddNewestColumn(int x);
    // The put-off columns into the pixels; before anything reads or writes
    // the pixels other than a live pass.
    virtual void WritePendingColumns();
    void FillColumn(int x, std::int32_t value);
    // Copies the bitmap into m_flipBitmap, source columns [sx, sx + width)
    // to destination x, mirrored vertically when the up-down bit is set.
    void CopyFlipped(CDC& to, CDC& from, int x, int sx, int width);

    MProcessor m_mProcessor;
    std::int32_t m_colorTable[256] = {};
    bool m_eightBitInput = false;
    bool m_eraseBar = true;
    int m_chroma = 0;
    int m_saturation = 0;
    int m_hue = 0;
    int m_windowSizeMicrons = 0;
    CBitmap m_flipBitmap;
    int m_sweepLine = 0;
    int m_freezeLine = -1;
    bool m_cinePlaying = false;
    // The cine frame last drawn by review and the sweep column of the
    // previous live draw.
    int m_shownFrame = -1;
    int m_lastDrawnLine = -1;
    PendingColumns m_pendingColumns;

private:
    void Init(CDisplayM* source);
    void FillRfIq(prmsRFIQ& rfiq, int fs, int c, int decimation, int rfSamples, int samples);
};
