#include "Display/CDisplayBColorSplit.h"

#include "Display/SplitWindow.h"

#include <cstring>

namespace {

bool holdsFrame(const CineBlock::Frame& frame)
{
    return frame.data && frame.id >= 0;
}

unsigned bufferBytes(int pixels)
{
    return static_cast<unsigned>(pixels) * 4 + 16;
}

} // namespace

void CDisplayBColorSplit::ReadClientRect(CRect& rect)
{
    GetClientRect(&rect);
    rect.right /= 2;
}

bool CDisplayBColorSplit::Init()
{
    if (!CDisplayB::Init())
        return false;
    if (GetSafeHwnd()) {
        m_bOnlyBitmap.DeleteObject();
        m_bOnlyBitmap.CreateBitmap(m_clientRect.right, m_clientRect.bottom, 1, 32, nullptr);
        m_bOnlyBuffer.Alloc(bufferBytes(m_pixelCount), 0);
        m_splitBuffer.Alloc(bufferBytes(2 * m_pixelCount), 0);
    }
    m_bOnlyFlipBitmap.DeleteObject();
    m_bOnlyFlipBitmap.CreateBitmap(m_clientRect.right, m_clientRect.bottom, 1, 32, nullptr);
    return true;
}

void CDisplayBColorSplit::MergeHalves(const unsigned char* colourData, bool colour)
{
    auto* bOnly = reinterpret_cast<std::int32_t*>(m_bOnlyBuffer.Ptr());
    auto* pixels = reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr());
    if (!bOnly || !pixels)
        return;
    m_bProcessor.MergeToXRGB(bOnly, m_colorTable, m_colorMask.Ptr());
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
    if (!holdsFrame(bFrame) || !holdsFrame(colourFrame))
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

void CDisplayBColorSplit::Draw(CDC* dc)
{
    if (!dc)
        return;
    const std::size_t bytes = static_cast<std::size_t>(m_pixelCount) * 4;
    if (m_imageBuffer.Ptr())
        m_imageBitmap.SetBitmapBits(bytes, m_imageBuffer.Ptr());
    if (m_bOnlyBuffer.Ptr())
        m_bOnlyBitmap.SetBitmapBits(bytes, m_bOnlyBuffer.Ptr());
    DrawFlipped(dc, m_imageBitmap, m_flipBitmap, 0);
    DrawFlipped(dc, m_bOnlyBitmap, m_bOnlyFlipBitmap, m_clientRect.right);
}

unsigned char* CDisplayBColorSplit::GetBitmapDataPtr()
{
    return SplitWindow::JoinRows(m_splitBuffer.Ptr(), m_imageBuffer.Ptr(), m_bOnlyBuffer.Ptr(), m_clientRect.Width(),
                                 m_clientRect.Height(), (m_flip & 1) != 0);
}

CDisplayData CDisplayBColorSplit::GetData(uData kind, int& frameId)
{
    CDisplayData record = CDisplayB::GetData(kind, frameId);
    if (kind == udtBPost32)
        record.width /= 2;
    return record;
}

void CDisplayBColorSplit::CopyOverlayMask(CDisplay* display, CBitmap* overlayMask)
{
    CopyMask(display, overlayMask, 2 * m_clientRect.Width(), m_clientRect.Height());
}

int CDisplayBColorSplit::GetRegions(std::vector<SRegion>& regions)
{
    CDisplayB::GetRegions(regions);
    return SplitWindow::CutFirstUnflagged(regions);
}
