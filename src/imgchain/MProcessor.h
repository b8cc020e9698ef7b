#pragma once

#include "imgchain/GammaMap.h"
#include "imgchain/IQProcessor.h"
#include "imgchain/ImageProcessor.h"
#include "imgchain/prmsFilterM.h"
#include "imgchain/prmsMapB.h"
#include "imgchain/prmsRFIQ.h"
#include "imgchain/prmsScanConvertSpectrum.h"
#include "sysutil/MemoryBlock.h"

#include <array>
#include <cstdint>
#include <vector>

// The scrolling M-mode strip: each Process call turns one echo line into
// the current column of a width x height strip, resampled from sample depth
// to rows and grey-mapped; the column then advances and wraps at the width.
class MProcessor : public ImageProcessor {
public:
    MProcessor();
    ~MProcessor() override;

    // The base's check first; then a cleared strip and column 0.
    bool SetImageDimensions(int width, int height) override;
    void CalcAll() override;
    void ForceAllCalcs();

    void SetScParams(const prmsScanConvertSpectrum& params);
    void GetScParams(prmsScanConvertSpectrum& params) const { params = m_scParams; }
    void SetMapCompressionParams(const prmsMapB& params);
    void GetMapCompressionParams(prmsMapB& params) const { params = m_mapParams; }
    void SetFilterParams(const prmsFilterM& params);
    void GetFilterParams(prmsFilterM& params) const { params = m_filterParams; }
    void SetRfIqParams(const prmsRFIQ& params) { m_iqProcessor.SetRfIqParams(params); }
    void GetRfIqParams(prmsRFIQ& params) const { m_iqProcessor.GetRfIqParams(params); }

    // One 16-bit RF line in, one strip column out. False, with nothing
    // written, for a null line, tables not built for this strip, a height
    // not a multiple of 4, or a converter whose output does not fit the
    // raw line store.
    bool Process(const std::uint8_t* line);
    // One column from an 8-bit line of N samples, then the column advances.
    // False, with nothing written, for a null line or tables not built for
    // this strip.
    bool Process8Bits(const std::uint8_t* line);

    // The column written last.
    int GetCurrentLine() const;
    // The strip's rows on another picture's depth scale: micrometres a row
    // and the row of the line's first sample. Without one (0 micrometres)
    // the strip spreads the line over its height.
    void SetDepthRows(double micronsPerRow, double firstRow);

    void SetCurrentLine(int line);
    void IncCurrentLine();
    // Leaves the next `lines` columns black, for lines that never came: the
    // strip keeps their time.
    void SkipLines(int lines);
    void ClearBuffer(int value);

    const std::uint8_t* GetRawData() const { return m_rawLines.Ptr(); }
    void GetRawDataSize(int& lines, int& samples) const
    {
        lines = 1;
        samples = m_scParams.m_numSamples;
    }

protected:
    virtual void CalcScanConversion();

private:
    bool tablesFitStrip() const;
    std::size_t rawBytesNeeded() const;

    prmsScanConvertSpectrum m_scParams;
    prmsMapB m_mapParams;
    prmsFilterM m_filterParams;
    MemoryBlock m_stripBuffer;
    // Column after column, N bytes each, with room after the last for the
    // converter's filter-delay overhang.
    MemoryBlock m_rawLines;
    IQProcessor m_iqProcessor;
    GammaMap m_grayMap;
    std::vector<std::int16_t> m_rowSample;
    std::vector<std::array<std::int16_t, 2>> m_rowWeights;
    int m_currentLine = 0;
    double m_micronsPerRow = 0;
    double m_firstRow = 0;
};
