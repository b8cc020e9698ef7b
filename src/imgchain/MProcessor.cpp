#include "imgchain/MProcessor.h"

#include "imgchain/InverseDistanceRows.h"
#include "sysutil/sysutil.h"

#include <algorithm>

MProcessor::MProcessor() = default;
MProcessor::~MProcessor() = default;

bool MProcessor::SetImageDimensions(int width, int height)
{
    if (!ImageProcessor::SetImageDimensions(width, height))
        return false;
    m_stripBuffer.Alloc(unsigned(std::size_t(width) * std::size_t(height)), 0);
    m_image = m_stripBuffer.Ptr();
    m_currentLine = 0;
    return true;
}

void MProcessor::SetScParams(const prmsScanConvertSpectrum& params)
{
    TakeRecord(m_scParams, params, m_needScanConversion);
}

void MProcessor::SetMapCompressionParams(const prmsMapB& params)
{
    TakeRecord(m_mapParams, params, m_needMapCompression);
}

void MProcessor::SetFilterParams(const prmsFilterM& params)
{
    TakeRecord(m_filterParams, params, m_needFilter);
}

void MProcessor::CalcAll()
{
    if (m_needScanConversion)
        CalcScanConversion();
    if (m_needMapCompression)
        m_grayMap.Init(m_mapParams.m_gamma, m_mapParams.m_brightness, m_mapParams.m_contrast,
                       m_mapParams.m_mapCenter, m_mapParams.m_invert != 0);
    m_iqProcessor.Calculate();
    // A converter change can lengthen the filter-delay overhang past the
    // store sized with the depth table.
    if (m_rawLines.GetSize() < rawBytesNeeded())
        m_rawLines.Alloc(unsigned(rawBytesNeeded()), 0);
    ImageProcessor::CalcAll();
}

void MProcessor::ForceAllCalcs()
{
    m_iqProcessor.ForceAllCalcs();
    ImageProcessor::ForceAllCalcs();
}

std::size_t MProcessor::rawBytesNeeded() const
{
    const std::size_t N = std::size_t(std::max(m_scParams.m_numSamples, 0));
    return std::size_t(std::max(m_width, 0)) * N + std::size_t(m_iqProcessor.OutputDelay());
}

void MProcessor::CalcScanConversion()
{
    const int N = m_scParams.m_numSamples;
    m_rawLines.Free();
    if (N > 0 && m_width > 0)
        m_rawLines.Alloc(unsigned(rawBytesNeeded()), 0);
    const double sampleSize = sysutil::GetSampleSize(m_scParams.m_samplingFreq, m_scParams.m_soundVelocity);
    if (m_micronsPerRow > 0)
        kvz::depthrows::Build(m_height, m_firstRow, m_micronsPerRow, N, sampleSize, m_rowSample, m_rowWeights);
    else
        kvz::depthrows::Build(m_height, N, sampleSize, m_rowSample, m_rowWeights);
}

void MProcessor::SetDepthRows(double micronsPerRow, double firstRow)
{
    if (micronsPerRow == m_micronsPerRow && firstRow == m_firstRow)
        return;
    m_micronsPerRow = micronsPerRow;
    m_firstRow = firstRow;
    m_needScanConversion = true;
}

bool MProcessor::tablesFitStrip() const
{
    return m_height > 0 && m_width > 0 && m_rowSample.size() == std::size_t(m_height) && m_stripBuffer.Ptr() &&
           m_stripBuffer.GetSize() >= std::size_t(m_width) * std::size_t(m_height) && m_scParams.m_numSamples > 0;
}

bool MProcessor::Process(const std::uint8_t* line)
{
    if (!line || !tablesFitStrip() || m_height % 4 != 0 || !m_rawLines.Ptr())
        return false;
    const int N = m_scParams.m_numSamples;
    const std::size_t offset = std::size_t(m_currentLine) * std::size_t(N);
    if (m_iqProcessor.OutputSamples() != N || offset + m_iqProcessor.OutputBytes(1) > m_rawLines.GetSize())
        return false;
    std::uint8_t* raw = m_rawLines.Ptr() + offset;
    if (!m_iqProcessor.Process16Bits(reinterpret_cast<const std::int16_t*>(line), raw, 1,
                                     m_filterParams.m_accumulator, false))
        return false;
    return Process8Bits(raw);
}

bool MProcessor::Process8Bits(const std::uint8_t* line)
{
    if (!line || !tablesFitStrip())
        return false;
    const int N = m_scParams.m_numSamples;
    const std::uint8_t* G = m_grayMap.GetMap();
    std::uint8_t* column = m_stripBuffer.Ptr() + m_currentLine;
    for (int i = 0; i < m_height; ++i) {
        const int s = m_rowSample[std::size_t(i)];
        const auto& w = m_rowWeights[std::size_t(i)];
        int value = 0;
        if (s != 0)
            value = s < N - 1 ? (G[line[s + 1]] * w[1] + G[line[s]] * w[0]) >> 8 : (G[line[s]] * w[0]) >> 8;
        column[std::size_t(i) * std::size_t(m_width)] = std::uint8_t(value);
    }
    IncCurrentLine();
    return true;
}

int MProcessor::GetCurrentLine() const
{
    return m_currentLine == 0 ? m_width - 1 : m_currentLine - 1;
}

void MProcessor::SetCurrentLine(int line)
{
    if (line >= 0 && line < m_width)
        m_currentLine = line;
}

void MProcessor::IncCurrentLine()
{
    ++m_currentLine;
    if (m_currentLine >= m_width)
        m_currentLine = 0;
}

void MProcessor::SkipLines(int lines)
{
    if (!tablesFitStrip())
        return;
    for (int k = 0; k < std::min(lines, m_width); ++k) {
        std::uint8_t* column = m_stripBuffer.Ptr() + m_currentLine;
        for (int i = 0; i < m_height; ++i)
            column[std::size_t(i) * std::size_t(m_width)] = 0;
        IncCurrentLine();
    }
}

void MProcessor::ClearBuffer(int value)
{
    m_stripBuffer.Clear(value);
}
