#pragma once

#include "imgchain/MProcessor.h"
#include "lumbo/CDisplay.h"

#include <cstdint>

class prmsFilterM;
class prmsMapB;
class prmsRFIQ;
class prmsScanConvertSpectrum;

namespace lumbo {

// The M-mode strip: every M line that arrived since the last call becomes
// one column of the strip.
class CDisplayM : public CDisplay {
public:
    CDisplayM();
    ~CDisplayM() override;

    bool Process() override;
    bool SetDimensions(int width, int height) override;
    bool UpdateParams() override;
    bool Recalculate() override;
    bool GetImage(std::uint32_t** buffer) override;
    bool IsTimeStrip() override;
    void FollowDepthRows(CDisplay& picture) override;

    // The strip column the next line goes to.
    int GetCurrentLine() const;
    const MProcessor& GetProcessor() const { return m_mProcessor; }
    const std::int32_t* GetChromaTable() const { return m_chromaTable; }

    static IntParamTable<prmsRFIQ> RfIqTable();

protected:
    // Hands the depth scale and window to the processor.
    void followDepthRows();
    // One line through the processor; true when it took it.
    virtual bool ProcessLine(const std::uint8_t* line);

private:
    MProcessor m_mProcessor;
    int m_chroma = 0;
    int m_saturation = 0;
    int m_hue = 0;
    std::int32_t m_chromaTable[256] = {};
    // The strip's line, and the rows the B picture draws it on, which the
    // strip's rows follow.
    int m_line = 0;  // elements
    int m_steer = 0; // millidegrees
    double m_micronsPerRow = 0;
    double m_faceRow = 0;
    int m_windowStart = 0; // µm
};

} // namespace lumbo
