/*
 * Fills two images from one B frame: the B image alone, and the colour image over that same B
 * image. The live pass and the cine store both run the B processor first and then share one merge
 * step, which reads the B result from the processor instead of taking it as an argument.
 */
#include "Display/CDisplayBColorSplit.h"

#include <cstring>

namespace {

bool displayBColorSplitHoldsFrame(const CineBlock::Frame& frame)
{
    return frame.data && frame.id >= 0;
}

} // namespace

void CDisplayBColorSplit::MergeHalves(const unsigned char* colourData, bool colour)
{
    auto* bOnly = reinterpret_cast<std::int32_t*>(m_bOnlyBuffer.Ptr());
    auto* pixels = reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr());
    if (!bOnly || !pixels)
        return;
    m_bProcessor.MergeToXRGB(bOnly, m_colorTable, m_colorMask.Ptr());
    // With colour hidden the B-only pixels are copied over, four bytes each, so both halves show
    // the same picture.
    if (!colour) {
        std::memcpy(pixels, bOnly, static_cast<std::size_t>(m_pixelCount) * 4);
        return;
    }
    m_colorProcessor.Process(colourData, true, 0);
    m_colorProcessor.MergeToXRGBColor(m_bProcessor.GetImage(), pixels, m_colorTable, m_colorMap,
                                      m_colorMask.Ptr());
}

void CDisplayBColorSplit::Process()
{
    const CineBlock::Frame bFrame = m_currentFrames[0];
    const CineBlock::Frame colourFrame = m_currentFrames[1];
    // Both frames must hold data and an id of 0 or more; otherwise the two images keep their last
    // content.
    if (!displayBColorSplitHoldsFrame(bFrame) || !displayBColorSplitHoldsFrame(colourFrame))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_processMutex);
    m_frameId = bFrame.id;
    m_bProcessor.Process(bFrame.data);
    if (!m_bProcessor.GetImage())
        return;
    MergeHalves(colourFrame.data, m_colorVisible != 0);
    CDisplay::Process();
}

bool CDisplayBColorSplit::ProcessCineStore(int, int frame, int, int)
{
    const unsigned char* bData = nullptr;
    const unsigned char* colourData = nullptr;
    int lineSize = 0, lines = 0;
    GetPreProcessFrame(bData, frame, 0, lineSize, lines);
    if (m_cineBlocks.size() > 1)
        GetPreProcessFrame(colourData, frame, 1, lineSize, lines);
    if (bData)
        m_bProcessor.Process(bData);
    if (m_bProcessor.GetImage())
        MergeHalves(colourData, true);
    return true;
}
