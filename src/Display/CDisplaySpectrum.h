#pragma once

#include "Display/CDisplay.h"
#include "imgchain/pqd_pwproc.h"

#include <cstdint>
#include <vector>

class DopplerAudio;

// The pulsed- and continuous-wave spectral Doppler display: every spectral
// line of the processor becomes one image column, time running from left to
// right behind an erase bar or scrolled. A cine position here is a display
// line; with interleaved acquisition (data frames followed by skipped frame
// slots) lines and data frames are converted both ways. Frozen review keeps
// the columns already drawn when it steps by less than a screen.
class CDisplaySpectrum : public CDisplay {
public:
    CDisplaySpectrum();
    ~CDisplaySpectrum() override;

    int GetFrameCount() override;
    void Draw(CDC* dc) override;
    bool ProcessFrame(int line, bool persistence, bool remember, bool noDraw) override;
    bool ProcessAudio(int firstLine, int lines) override;
    void Process() override;
    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool Init() override;
    bool CopyInit(CDisplay* other) override;
    bool EndNoData(bool suppress) override;
    bool ProcessCineStore(int first, int offset, int width, int shift) override;
    bool ClearSpectrum() override;
    void ToggleTrace() override;
    void ResetDoppler() override { m_pwProcessor.ResetDoppler(); }
    int GetCurrentLine() override { return m_pwProcessor.GetCurrentLine(); }
    void SetCinePlaying(bool playing) override { m_cinePlaying = playing && m_cineState == 1; }
    CDisplayData GetData(uData kind, int& frameId) override;

    // A position on the time axis (data-frame units, skipped slots
    // included) as a cine data frame.
    int CalculateDataFrame(int index, bool rangeEnd);
    int LineToDataFrame(int line, bool rangeEnd) { return CalculateDataFrame(line * GetSamplesPerFFT(), rangeEnd); }
    // Data frames per spectral line; 0 without a repetition period.
    int GetSamplesPerFFT() const;
    bool HasMissingFrames() const;
    // The frame is the last before a skipped run: the processor fills the gap.
    bool HasMissingSamples(int frameId) const;
    void SetPWProcessorMode(int live);
    void SetSoundDriver(DopplerAudio* driver) { m_pwProcessor.SetSoundDriver(driver); }
    int GetSpectrumLive() const { return m_live; }
    void DrawDebugCursorInfo(CDC* dc, const CRect& rect, int cursor);

protected:
    void UpdateDisplay(bool force) override;
    void OnFrozenStateChanged() override;
    void AdjustCineMinMax(int& first, int& last) override;
    CValue GetDeltaPerPixelX() override;
    CValue GetDeltaPerPixelY() override;

    // Lines the processor needs before a line can be shown; 0 when S is 0.
    int Lead() const;
    // Reuses the columns of the previous frozen pass when the step allows;
    // start and count: the lines to process relative to the cine line.
    bool ProcessFrozenUnchangedSpectrum(int n, int d, CineBlock& block, int& start, int& count);
    // Trace set 2 over the spectrum in the trace colour; false in the
    // measurement user mode or without a trace.
    bool DrawTrace(CDC& dc);
    // The trace burnt into the pixel buffer, for stored cines.
    void DrawTraceCine();
    void PublishTrace();
    int BaseFrameId();
    std::int32_t* Pixels() { return reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()); }
    bool HasPixels() const;

    int m_live = 1;
    int m_framesSkipped = 0;
    int m_framesBeforeSkip = 1;
    std::int32_t m_colorTable[256] = {};
    bool m_traceVisible = false;
    COLORREF m_traceColor = 255;
    bool m_eraseBar = true;
    int m_linesPerPrpMultiplier = 1;
    bool m_isCopy = false;
    bool m_cinePlaying = false;
    bool m_firstCineStep = true;
    int m_chroma = 0;
    int m_saturation = 0;
    int m_hue = 0;
    int m_shownFrame = -1;
    int m_lastDrawnLine = -1;
    PWProcessor m_pwProcessor;

private:
    void Init(CDisplaySpectrum* source);
};
