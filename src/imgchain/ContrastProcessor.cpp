/*
 * Turns each RF frame into envelope lines, optionally holds their peaks over time, then grey-maps,
 * scan-converts and applies persistence to the result. CalcAll must run before Process, as it
 * allocates the line buffers and builds the tables. m_mipHistory and the persistence filter carry
 * state from frame to frame, so the frames have to arrive in order.
 */
#include "imgchain/ContrastProcessor.h"

#include <algorithm>
#include <cstring>

ContrastProcessor::ContrastProcessor()
    : m_persist(std::make_unique<PersistenceFilter>())
{
}

ContrastProcessor::~ContrastProcessor() = default;

bool ContrastProcessor::SetImageDimensions(int width, int height)
{
    if (!ImageProcessor::SetImageDimensions(width, height))
        return false;
    const int size = width * height;
    m_persist->Init(size, 0);
    if (size > 0)
        m_outputImage.Alloc(unsigned(size), 0);
    else
        m_outputImage.Free();
    // Any earlier pointer refers to the output block just reallocated or freed; Process sets it
    // again.
    m_image = nullptr;
    return true;
}

void ContrastProcessor::ForceAllCalcs()
{
    // The IQ processor keeps its own recalculation state, apart from the base class flags.
    m_iqProcessor.ForceAllCalcs();
    ImageProcessor::ForceAllCalcs();
}

void ContrastProcessor::CalcAll()
{
    // Goes before the filter step because it checks whether m_needFilter is still set.
    if (m_needScanConversion)
        CalcScanConversion();
    if (m_needMapCompression)
        CalcMapCompression();
    if (m_needFilter)
        CalcFilters();
    m_iqProcessor.Calculate();
    ImageProcessor::CalcAll();
}

void ContrastProcessor::CalcScanConversion()
{
    if (m_probe) {
        const int lines = m_scParams.GetNumLines(m_probe);
        const int samples = m_scParams.GetNumSamples();
        const std::size_t size = lines > 0 && samples > 0 ? std::size_t(lines) * std::size_t(samples) : 0;
        // Room for the envelope lines' filter-delay overhang; the taps are
        // not known before the IQ tables, so allow a generous one.
        const std::size_t lineBytes = (size + 256 + 15) & ~std::size_t(15);
        for (MemoryBlock& block : m_lineBuffers)
            size > 0 ? (void)block.Alloc(unsigned(lineBytes), 0) : block.Free();
        for (MemoryBlock* block : {&m_mipImage, &m_mipHistory})
            size > 0 ? (void)block->Alloc(unsigned(size), 0) : block->Free();
        // Output and persistence still hold pictures of the old geometry, which would otherwise
        // blend into the new ones.
        m_outputImage.Clear(0);
        m_persist->ClearBuffer(0);
        m_scanConverter.CalcTables(m_probe, m_scParams, m_width, m_height);
    }
    // If the filter step is still pending, it calls ResetCV itself.
    if (!m_needFilter)
        ResetCV();
}

void ContrastProcessor::CalcMapCompression()
{
    m_grayMap.Init(m_mapParams.m_gamma, m_mapParams.m_brightness, m_mapParams.m_contrast, m_mapParams.m_mapCenter,
                   m_mapParams.m_invert != 0);
}

void ContrastProcessor::CalcFilters()
{
    m_persist->SetPersistence(m_filterParams.m_persistence);
    ResetCV();
}

void ContrastProcessor::ResetCV()
{
    if (m_filterParams.m_filterType == 2 && m_enhanceTool.IsValid())
        m_enhanceTool.SetUpMultiFrameEnhance(m_filterParams.m_clarityFilterIndex, m_scParams.GetNumSamples(),
                                             m_scParams.GetNumLines(m_probe), m_filterParams.m_clarityGopType);
}

void ContrastProcessor::GetRawDataSize(int& lines, int& samples) const
{
    lines = m_scParams.GetNumLines(m_probe);
    samples = m_scParams.GetNumSamples();
}

// Peak hold with decay: each sample shows the larger of the new line value and the faded history,
// and that result becomes the next history.
bool ContrastProcessor::applyMIP(const std::uint8_t* lines, std::uint8_t* mipImage, int numLines, int numSamples)
{
    std::uint8_t* history = m_mipHistory.Ptr();
    const std::size_t count = std::size_t(std::max(numLines, 0)) * std::size_t(std::max(numSamples, 0));
    if (!lines || !mipImage || !history || count > m_mipHistory.GetSize())
        return false;
    // Wide arithmetic, so that a large percentage cannot overflow the product.
    const long long percent = m_mipPercent;
    for (std::size_t i = 0; i < count; ++i) {
        // history x percent / 100, halves away from zero; a percentage above
        // 100 makes it grow, so it is limited to the byte range.
        const long long faded = (history[i] * percent * 2 + (percent >= 0 ? 100 : -100)) / 200;
        // At 90 percent a history of 200 fades to 180, so a new 150 shows 180 and a new 190 shows
        // 190. At 150 percent it would reach 300 and is held at 255.
        const int value = int(std::clamp<long long>(std::max<long long>(lines[i], faded), 0, 255));
        history[i] = std::uint8_t(value);
        mipImage[i] = std::uint8_t(value);
    }
    return true;
}

bool ContrastProcessor::Process(const std::uint8_t* frame)
{
    if (!frame || m_height % 4 != 0 || !m_probe)
        return false;
    const int lines = m_scParams.GetNumLines(m_probe);
    const int samples = m_scParams.GetNumSamples();
    const std::size_t count = lines > 0 && samples > 0 ? std::size_t(lines) * std::size_t(samples) : 0;
    MemoryBlock& raw = m_lineBuffers[0];
    // Before the first CalcAll (or after a failed allocation) the buffers are
    // missing or sized for another geometry.
    if (count == 0 || !m_outputImage.Ptr() || !raw.Ptr() || !m_mipImage.Ptr() || m_mipImage.GetSize() < count ||
        m_iqProcessor.OutputSamples() != samples || m_iqProcessor.OutputBytes(lines) > raw.GetSize())
        return false;
    if (!m_iqProcessor.Process16Bits(reinterpret_cast<const std::int16_t*>(frame), raw.Ptr(), lines,
                                     m_filterParams.m_accumulator, false))
        return false;
    std::uint8_t* image = raw.Ptr();
    // With the peak hold off, the history still follows the latest frame, so switching it on
    // starts from current data.
    if (m_mipPercent < 1) {
        std::memcpy(m_mipHistory.Ptr(), raw.Ptr(), count);
    } else {
        applyMIP(raw.Ptr(), m_mipImage.Ptr(), lines, samples);
        image = m_mipImage.Ptr();
    }
    // Mapping comes after the history was stored and works on another buffer; a mapped history
    // would pass through the grey curve again with every frame.
    m_grayMap.Apply(image, int(count));
    // Pixels the converter does not write stay black instead of showing the previous frame.
    m_outputImage.Clear(0);
    m_scanConverter.ScanConvertBW(image, m_outputImage.Ptr(), samples, lines, ScanConverter::SharpnessOff,
                                  ScanConverter::InterpCubicLines);
    m_image = m_outputImage.Ptr();
    // Persistence runs last, on output pixels, which is why its buffer is sized by the image and
    // not by the lines.
    m_persist->Apply(m_image);
    return true;
}
