#pragma once

#include "Display/CDisplay.h"
#include "Display/PendingColumns.h"

#include <cstdint>

class DopplerAudio;
struct SpectralRecords;

// What the spectral and the vector Doppler displays do alike over their
// processor (PWProcessor or VecDopProcessor): the settings both read, the
// copy for cine review, the sweep drawn behind an erase bar or scrolled,
// gaps in the data, the burnt-in trace and the columns put through the
// colour table. The kinds keep their own passes over the cine.
template <typename Processor>
class CDisplaySpectralSweep : public CDisplay {
public:
    ~CDisplaySpectralSweep() override = default;

    void Draw(CDC* dc) override;
    bool Init() override;
    bool CopyInit(CDisplay* other) override;
    bool EndNoData(bool suppress) override;
    bool ClearSpectrum() override;
    void ToggleTrace() override;
    void ResetDoppler() override { m_processor.ResetDoppler(); }
    void SetCinePlaying(bool playing) override { m_cinePlaying = playing && m_cineState == 1; }
    CDisplayData GetData(uData kind, int& frameId) override;
    unsigned char* GetBitmapDataPtr() override;
    void OnCineUpdateActivate() override;

    // Data frames per spectral line; 0 without a repetition period.
    int GetSamplesPerFFT() const;
    // The frame is the last before a skipped run: the processor fills the gap.
    bool HasMissingSamples(int frameId) const;
    void SetSoundDriver(DopplerAudio* driver) { m_processor.SetSoundDriver(driver); }
    int GetSpectrumLive() const { return m_live; }

protected:
    // firstLine: the processor's line after a clear; timesScrolledSweep:
    // whether a scrolled live sweep also measures the line rate.
    CDisplaySpectralSweep(int firstLine, bool timesScrolledSweep);

    void UpdateDisplay(bool force) override;
    void OnFrozenStateChanged() override;
    CValue GetDeltaPerPixelX() override;
    CValue GetDeltaPerPixelY() override;

    // The processor's mode for a "Live" value.
    virtual void SetProcessorMode(int live) = 0;
    // The kind's own settings into the records, under the process lock.
    virtual void ReadKindSettings(SpectralRecords& records, bool force) = 0;
    // Takes over the source processor's mode, records, traces and line.
    virtual void CopyProcessor(Processor& source) = 0;
    // Columns of one of the four traces.
    virtual int TraceWidth() const = 0;
    // The image as drawn, before the erase bar and the overlays: p is the
    // processor's current line.
    virtual void BeforeSweepDrawn(CDC& image, int p) = 0;
    // Columns [first, end) of the processor's image made ready to copy.
    virtual void ConvertColumns(int /*first*/, int /*end*/) {}
    // The spectrum and the pixel columns both move by n (see
    // SweepColumns::ShiftRows).
    virtual void ShiftSpectrum(int n);

    // Columns [c, c + total) of the processor into the pixels; live, the
    // run wraps at the right edge and the pixels are put off until needed
    // (see PendingColumns), frozen it stops there.
    void CopyFinishedLines(int c, int total, bool frozen);
    // Whether the processor's image fits the pixels for a pass; a frozen
    // pass first writes the live columns still put off.
    bool BeginPass(bool frozen);
    // The put-off live columns into the pixels; before anything reads or
    // writes the pixels or the processor's image other than a live pass.
    void WritePendingColumns();
    // Sets the cine to dataFrame and, unless noDraw, shows line from there.
    bool ShowCineLine(int line, int dataFrame, bool noDraw);
    // Moves the kept columns by shift for a cine-store replay and gives
    // the first column to replay; lead shrinks so that no line falls left
    // of column 0.
    int ShiftForStore(int shift, int limit, int& lead);
    void DrawTraceCine();
    std::int32_t* Pixels() { return reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()); }
    bool HasPixels() const;

    int m_live = 1;
    int m_framesSkipped = 0;
    int m_framesBeforeSkip = 1;
    int m_linesPerPrpMultiplier = 1;
    std::int32_t m_colorTable[256] = {};
    bool m_traceVisible = false;
    COLORREF m_traceColor = 255;
    bool m_eraseBar = true;
    bool m_isCopy = false;
    bool m_cinePlaying = false;
    bool m_firstCineStep = true;
    int m_chroma = 0;
    int m_saturation = 0;
    int m_hue = 0;
    int m_shownFrame = -1;
    int m_lastDrawnLine = -1;
    Processor m_processor;
    PendingColumns m_pendingColumns;

private:
    void Init(CDisplaySpectralSweep* source);

    const int m_firstLine;
    const bool m_timesScrolledSweep;
};
