#include "Display/CDisplayBElastoSplit.h"

#include "Display/SplitWindow.h"
#include "foundation/CriticalSectionLock.h"

#include <algorithm>

namespace {

unsigned bufferBytes(int pixels)
{
    return static_cast<unsigned>(pixels) * 4 + 16;
}

} // namespace

void CDisplayBElastoSplit::ReadClientRect(CRect& rect)
{
    GetClientRect(&rect);
    rect.right /= 2;
}

bool CDisplayBElastoSplit::Init()
{
    if (!CDisplayElasto::Init())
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

bool CDisplayBElastoSplit::CopyInit(CDisplay* other)
{
    if (!CDisplayElasto::CopyInit(other))
        return false;
    if (auto* split = dynamic_cast<CDisplayBElastoSplit*>(other)) {
        m_roi = split->m_roi;
        m_chroma = split->m_chroma;
        m_elastoMapId = split->m_elastoMapId;
    }
    return true;
}

void CDisplayBElastoSplit::ProcessSplit(const CineBlock::Frame& frame)
{
    if (!frame.data)
        return;
    m_frameId = frame.id;
    m_bProcessor.Process(frame.data);
    m_bProcessor.MergeToXRGB(reinterpret_cast<std::int32_t*>(m_bOnlyBuffer.Ptr()), m_colorTable, m_roiMask.Ptr());
    m_elastProcessor.Process(frame.data);
    if (m_bProcessor.GetImage())
        m_elastProcessor.MergeToXRGBElast(m_bProcessor.GetImage(), m_colorTable, m_colorMap,
                                          reinterpret_cast<std::int32_t*>(m_imageBuffer.Ptr()), m_roiMask.Ptr());
}

void CDisplayBElastoSplit::Process()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_processMutex);
        ProcessSplit(m_currentFrames[0]);
    }
    CDisplay::Process();
}

bool CDisplayBElastoSplit::ProcessCineStore(int, int frame, int, int)
{
    if (m_cineBlocks.empty())
        return true;
    CineBlock::Frame view{nullptr, -1, 0};
    {
        CineBlock& block = *m_cineBlocks.front().second;
        CriticalSectionLock lock(block.GetCriticalSection());
        view = block.GetFrame(static_cast<unsigned>(std::max(frame, 0)));
    }
    ProcessSplit(view);
    return true;
}

void CDisplayBElastoSplit::Draw(CDC* dc)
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
    CDisplay::Draw(dc);
}

unsigned char* CDisplayBElastoSplit::GetBitmapDataPtr()
{
    return SplitWindow::JoinRows(m_splitBuffer.Ptr(), m_imageBuffer.Ptr(), m_bOnlyBuffer.Ptr(), m_clientRect.Width(),
                                 m_clientRect.Height(), (m_flip & 1) != 0);
}

int CDisplayBElastoSplit::GetRegions(std::vector<SRegion>& regions)
{
    CDisplayElasto::GetRegions(regions);
    return SplitWindow::CutFirstUnflagged(regions);
}

void CDisplayBElastoSplit::CopyOverlayMask(CDisplay* display, CBitmap* overlayMask)
{
    CopyMask(display, overlayMask, 2 * m_clientRect.Width(), m_clientRect.Height());
}

CDisplayData CDisplayBElastoSplit::GetData(uData kind, int& frameId)
{
    CDisplayData record = CDisplayElasto::GetData(kind, frameId);
    if (kind == udtBPost32)
        record.width /= 2;
    return record;
}
