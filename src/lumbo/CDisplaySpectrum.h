#pragma once

#include "imgchain/pqd_pwproc.h"
#include "lumbo/CDisplay.h"

#include <cstdint>

namespace lumbo {

// The scrolling spectral Doppler strip: every pending Doppler frame becomes
// spectral lines, which are scan-converted in runs that follow the strip's
// wrap-around.
class CDisplaySpectrum : public CDisplay {
public:
    // The processor plays its sound through the SDK's Doppler audio.
    CDisplaySpectrum();
    ~CDisplaySpectrum() override;

    bool Process() override;
    bool SetDimensions(int width, int height) override;
    bool UpdateParams() override;
    bool Recalculate() override;
    bool GetImage(std::uint32_t** buffer) override;
    bool IsTimeStrip() override;

    int GetCurrentLine() const;
    // Whether a frame of that id falls into the gap of live triplex scanning.
    bool IsSkipFrame(int id) const;
    int GetLive() const { return m_live; }
    const PWProcessor& GetProcessor() const { return m_pwProcessor; }
    const std::int32_t* GetChromaTable() const { return m_chromaTable; }

    static IntParamTable<prmsMapPw> MapTable();
    static IntParamTable<prmsPwSpectrum> SpectrumTable();
    static IntParamTable<prmsPwDoppler> DopplerTable();

protected:
    // One frame through the processor: the number of new spectral lines.
    virtual int ProcessFrame(const std::uint8_t* frame, bool pastStart, int startLine, bool skip);
    // Frames that never came: the number of blank strip lines their time spans.
    virtual int SkipFrames(int frames, int startLine);
    virtual void ScanConvert(int fromLine, int toLine);

    PWProcessor m_pwProcessor;

private:
    // The fetched frames of the first block and the strip columns they gave;
    // whether any column was drawn. `taken` grows by the frames processed,
    // those lost before them among them.
    bool ProcessBatch(int width, int& taken);

    // Columns drawn since the last image told.
    bool m_drawnUntold = false;
    int m_framesBeforeSkip = 0;
    int m_framesSkipped = 0;
    int m_live = 0;
    int m_chroma = 0;
    int m_saturation = 0;
    int m_hue = 0;
    std::int32_t m_chromaTable[256] = {};
};

} // namespace lumbo
