#pragma once

#include "Display/CDisplay.h"
#include "imgchain/VecDopProcessor.h"

#include <cstdint>
#include <vector>

class DopplerAudio;

// The vector Doppler display: a spectral sweep of the processor that joins
// two receive angles into a speed and a flow angle. Built like the spectral
// Doppler display, with a line index times the samples per line as the data
// frame, and a second measurement region over its upper half for angles.
class CDisplayVecDop : public CDisplay {
public:
    CDisplayVecDop();
    ~CDisplayVecDop() override;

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
    void ResetDoppler() override { m_vecProcessor.ResetDoppler(); }
    int GetCurrentLine() override { return m_sweepLine; }
    void SetCinePlaying(bool playing) override { m_cinePlaying = playing && m_cineState == 1; }
    int GetRegions(std::vector<SRegion>& regions) override;
    int getAngle() override { return m_vecProcessor.getActualAngle(); }
    int getAmplitude() override { return m_vecProcessor.getActualAmplitude(); }
    CDisplayData GetData(uData kind, int& frameId) override;

    // Data frames per line; 0 without a repetition period.
    int GetSamplesPerFFT() const;
    bool HasMissingSamples(int frameId) const;
    void SetVecProcessorMode(int live);
    void SetSoundDriver(DopplerAudio* driver) { m_vecProcessor.SetSoundDriver(driver); }
    int GetSpectrumLive() const { return m_live; }
    int getShootAngle() const { return m_vecProcessor.getShootAngle(); }

protected:
    void UpdateDisplay(bool force) override;
    void OnFrozenStateChanged() override;
    void AdjustCineMinMax(int& first, int& last) override;
    CValue GetDeltaPerPixelX() override;
    CValue GetDeltaPerPixelY() override;

    // Reuses the columns of the previous frozen pass for a step of 3 or 4
    // lines; start and count: the lines to produce.
    bool ProcessFrozenUnchangedSpectrum(int n, CineBlock& block, int& start, int& count);
    void DrawTraceCine();
    // Columns [from, from + count) of the processor's image, wrapping at
    // its width, through the colour table; columns before skipBefore are
    // left alone.
    void CopyLines(int from, int count, int skipBefore);
    std::int32_t* Pixels() { return reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()); }
    bool HasPixels() const;

    int m_live = 1;
    std::int32_t m_colorTable[256] = {};
    bool m_traceVisible = false;
    COLORREF m_traceColor = 255;
    bool m_eraseBar = true;
    int m_sweepLine = 0;
    bool m_fullCineRedraw = false;
    bool m_isCopy = false;
    bool m_cinePlaying = false;
    bool m_firstCineStep = true;
    int m_chroma = 0;
    int m_saturation = 0;
    int m_hue = 0;
    int m_lead = 0;
    int m_framesSkipped = 0;
    int m_framesBeforeSkip = 1;
    int m_shownFrame = -1;
    int m_lastDrawnLine = -1;
    VecDopProcessor m_vecProcessor;

private:
    void Init(CDisplayVecDop* source);
};
