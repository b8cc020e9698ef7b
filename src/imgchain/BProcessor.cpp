#include "imgchain/BProcessor.h"

#include "imgchain/HelperThread.h"
#include "imgchain/SpeckleSettings.h"
#include "vectormath/CVectormath.h"

#include <algorithm>
#include <cstring>

namespace {

// Makes block hold at least size bytes; allocates only when it is short.
bool reserve(MemoryBlock& block, std::size_t size)
{
    if (block.Ptr() && block.GetSize() >= size)
        return true;
    return size <= 0xffffffffu && block.Alloc(unsigned(size), 0) != nullptr;
}

} // namespace

BProcessor::BProcessor()
    : m_persist(std::make_unique<PersistenceFilter>())
{
}

BProcessor::~BProcessor() = default;

void BProcessor::UseHelperThread(bool use)
{
    if (use && !m_helperThread)
        m_helperThread = std::make_unique<HelperThread>();
    m_helper = use ? m_helperThread.get() : nullptr;
    m_iqProcessor.SetHelperThread(m_helper);
    m_scanConverter.SetHelperThread(m_helper);
    if (!use)
        m_helperThread.reset();
}

bool BProcessor::SetImageDimensions(int width, int height)
{
    if (!ImageProcessor::SetImageDimensions(width, height))
        return false;
    const int size = width * height;
    m_persist->Init(size, 0);
    if (size > 0)
        m_outImage.Alloc(unsigned(size), 0);
    else
        m_outImage.Free();
    m_image = nullptr;
    return true;
}

void BProcessor::ForceAllCalcs()
{
    m_iqProcessor.ForceAllCalcs();
    ImageProcessor::ForceAllCalcs();
}

void BProcessor::CalcAll()
{
    if (m_needScanConversion)
        CalcScanConversion();
    if (m_needMapCompression)
        CalcMapCompression();
    if (m_needFilter)
        CalcFilters();
    m_iqProcessor.Calculate();
    // The envelope lines reach past lines x samples by the filter delay,
    // known only now.
    sizeLineBuffers();
    const unsigned rfBytes = m_iqProcessor.RFLineSineSamples() * 2u;
    if (m_rfLine.GetSize() != rfBytes || !m_rfLine.Ptr()) {
        if (rfBytes > 0)
            m_rfLine.Alloc(rfBytes, 0);
        else
            m_rfLine.Free();
    }
    ImageProcessor::CalcAll();
}

void BProcessor::sizeLineBuffers()
{
    if (!m_probe)
        return;
    const int lines = m_scParams.GetNumLines(m_probe);
    const int samples = m_scParams.GetNumSamples();
    if (lines <= 0 || samples <= 0)
        return;
    const std::size_t wanted = std::size_t(lines) * std::size_t(samples) + std::size_t(m_iqProcessor.OutputDelay());
    const std::size_t size = (wanted + 15) & ~std::size_t(15);
    reserve(m_rawLines, size);
    reserve(m_filteredLines, size);
}

void BProcessor::CalcScanConversion()
{
    m_cvSetupPending = 1;
    if (m_probe) {
        sizeLineBuffers();
        m_outImage.Clear(0);
        m_persist->ClearBuffer(0);
        m_scanConverter.CalcTables(m_probe, m_scParams, m_width, m_height);
    }
    if (!m_needFilter)
        ResetCV();
    m_scanConverter.getSCBoundraies(&m_scBounds[0], &m_scBounds[1], &m_scBounds[2], &m_scBounds[3]);
}

void BProcessor::CalcMapCompression()
{
    m_grayMap.Init(m_mapParams.m_gamma, m_mapParams.m_brightness, m_mapParams.m_contrast, m_mapParams.m_mapCenter,
                   m_mapParams.m_invert != 0);
}

void BProcessor::CalcFilters()
{
    m_persist->SetPersistence(m_filterParams.m_persistence);
    ResetCV();
}

void BProcessor::ResetCV()
{
    const prmsFilterB& f = m_filterParams;
    // Without the kit there is nothing to set up, and each call would log a failure.
    if (!m_cvTool.IsValid())
        return;
    if (f.m_filterType == EnhanceOnLines)
        m_cvTool.SetUpMultiFrameEnhance(f.m_clarityFilterIndex, m_scParams.GetNumSamples(),
                                        m_scParams.GetNumLines(m_probe), f.m_clarityGopType);
    else if (f.m_filterType == EnhanceOnImage)
        m_cvTool.SetUpMultiFrameEnhance(f.m_clarityFilterIndex, m_width, m_height, f.m_clarityGopType);
    else
        return;
    m_cvTool.SetDIParameter(f.m_clarityFilterIndex, f.m_cvDiParamType, f.m_cvDiParamValue);
}

void BProcessor::GetRawDataSize(int& lines, int& samples) const
{
    lines = m_scParams.GetNumLines(m_probe);
    samples = m_scParams.GetNumSamples();
}

std::pair<const std::int16_t*, int> BProcessor::GetRfDrawLine() const
{
    return {reinterpret_cast<const std::int16_t*>(m_rfLine.Ptr()), int(m_rfLine.GetSize() / 2)};
}

bool BProcessor::speckleFilter(const std::uint8_t* input, std::uint8_t* output, int width, int height)
{
    // Without its buffers the filter produces nothing; the image road goes on unfiltered.
    return kvz::speckle::Apply(m_asrFilter, kvz::speckle::FromFilterB(m_filterParams), input, output, width, height);
}

bool BProcessor::filterLines(const std::uint8_t* input, std::uint8_t* output, int samples, int lines)
{
    const int type = m_filterParams.m_filterType;
    const bool enhance = type == EnhanceOnLines && m_cvTool.IsValid();
    if ((type == SpeckleOnLines && ASRFilter::isEnabled()) || (type == EnhanceOnLines && !enhance))
        return speckleFilter(input, output, samples, lines);
    if (!enhance)
        return false;
    if (m_cvSetupPending) {
        m_cvTool.SetUpMultiFrameEnhance(m_filterParams.m_clarityFilterIndex, samples, lines,
                                        m_filterParams.m_clarityGopType);
        m_cvSetupPending = 0;
    }
    return m_cvTool.Filter(input, output, m_filterParams.m_clarityFilterIndex);
}

void BProcessor::filterImage()
{
    const std::size_t size = std::size_t(m_width) * std::size_t(m_height);
    std::uint8_t* image = m_outImage.Ptr();
    // Without the kit the converted image stays as it is.
    if (!m_cvTool.IsValid() || size == 0 || !reserve(m_workImage, size))
        return;
    if (m_cvSetupPending) {
        m_cvTool.SetUpMultiFrameEnhance(m_filterParams.m_clarityFilterIndex, m_width, m_height,
                                        m_filterParams.m_clarityGopType);
        m_cvSetupPending = 0;
    }
    if (!m_cvTool.Filter(image, m_workImage.Ptr(), m_filterParams.m_clarityFilterIndex))
        return;
    m_scanConverter.ApplyMask(m_workImage.Ptr());
    std::memcpy(image, m_workImage.Ptr(), size);
}

void BProcessor::speckleFilterImage()
{
    const int left = std::max(m_scBounds[0], 0);
    const int right = std::min(m_scBounds[1], m_width - 1);
    const int top = std::max(m_scBounds[2], 0);
    const int bottom = std::min(m_scBounds[3], m_height - 1);
    if (right < left || bottom < top)
        return;
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    const std::size_t size = std::size_t(w) * std::size_t(h);
    if (!reserve(m_workImage, size) || !reserve(m_workImage2, size))
        return;
    std::uint8_t* image = m_outImage.Ptr();
    for (int y = 0; y < h; ++y)
        std::memcpy(m_workImage.Ptr() + std::size_t(y) * w, image + std::size_t(top + y) * m_width + left, std::size_t(w));
    if (!speckleFilter(m_workImage.Ptr(), m_workImage2.Ptr(), w, h))
        return;
    for (int y = 0; y < h; ++y)
        std::memcpy(image + std::size_t(top + y) * m_width + left, m_workImage2.Ptr() + std::size_t(y) * w, std::size_t(w));
}

void BProcessor::storeRfTrace(const std::int16_t* frame, int frameLines)
{
    const int n = m_filterParams.m_rfNumLines;
    const int k = m_filterParams.m_rfDrawLine;
    const int L = int(m_iqProcessor.RFLineSineSamples());
    auto* out = reinterpret_cast<std::int16_t*>(m_rfLine.Ptr());
    // The frame holds frameLines lines: a trace never reads past it.
    if (n <= 0 || k < -1 || k >= n || !out || L <= 0 || int(m_rfLine.GetSize() / 2) < L || n > frameLines)
        return;
    const int type = m_filterParams.m_rfLineType;
    if (type == 1 || type == 0) {
        if (k < 0)
            return;
        const std::int16_t* line = frame + std::ptrdiff_t(k) * L;
        if (type == 1)
            std::memcpy(out, line, std::size_t(L) * 2);
        else
            CVectormath::MaxAbsoluteValue(out, line, 1, L, L);
        return;
    }
    CVectormath::MaxAbsoluteValue(out, frame, n, L, L);
}

bool BProcessor::Process(const std::uint8_t* frame)
{
    if (!frame || m_height % 4 != 0 || !m_probe)
        return false;
    const int lines = m_scParams.GetNumLines(m_probe);
    const int samples = m_scParams.GetNumSamples();
    const int r = m_scParams.m_rfInterpolation;
    const int acquired = r > 0 ? lines / (2 * r) : lines;
    const std::size_t bytes = std::size_t(std::max(lines, 0)) * std::size_t(std::max(samples, 0));
    // The envelope lines must fit the buffers sized for this geometry.
    if (lines <= 0 || samples <= 0 || !m_outImage.Ptr() || !m_rawLines.Ptr() || !m_filteredLines.Ptr() ||
        m_iqProcessor.OutputSamples() != samples || m_iqProcessor.OutputBytes(acquired) > m_rawLines.GetSize() ||
        bytes > m_rawLines.GetSize())
        return false;
    const auto* rf = reinterpret_cast<const std::int16_t*>(frame);
    const int accumulate = m_filterParams.m_accumulator;
    if (!m_iqProcessor.Process16Bits(rf, m_rawLines.Ptr(), acquired, accumulate, false))
        return false;
    const int processed = r > 0 ? m_iqProcessor.InterpolatedLines(acquired) : lines;
    // Lines map sample by sample, so chunks of lines are independent.
    const int greyChunks = processed >= HelperThread::kLeastLines ? 4 : 1;
    shareWork(m_helper, greyChunks, [&](int chunk, int) {
        const int first = int(std::int64_t(processed) * chunk / greyChunks);
        const int end = int(std::int64_t(processed) * (chunk + 1) / greyChunks);
        m_grayMap.Apply(m_rawLines.Ptr() + std::size_t(first) * samples, (end - first) * samples);
    });

    const std::uint8_t* input = m_rawLines.Ptr();
    if (filterLines(m_rawLines.Ptr(), m_filteredLines.Ptr(), samples, processed))
        input = m_filteredLines.Ptr();

    m_image = m_outImage.Ptr();
    m_outImage.Clear(0);
    m_scanConverter.ScanConvertBW(input, m_image, samples, processed,
                                  ScanConverter::Sharpness(m_filterParams.m_sharpenSC),
                                  ScanConverter::InterpolationType(m_filterParams.m_bilinearSC));
    if (m_filterParams.m_filterType == EnhanceOnImage)
        filterImage();
    else if (m_filterParams.m_filterType == SpeckleOnImage)
        speckleFilterImage();
    m_persist->Apply(m_image);
    storeRfTrace(rf, accumulate >= 2 ? 2 * acquired : acquired);
    return true;
}
