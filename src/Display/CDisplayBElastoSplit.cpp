/*
 * Runs each frame through the B processor and the strain processor, writing the plain B image to
 * one buffer and the strain colours over B to the other. Live and cine frames go through the same
 * ProcessSplit; the live pass holds the process mutex for it and notifies the base once the mutex
 * is released.
 */
#include "Display/CDisplayBElastoSplit.h"

#include "foundation/CriticalSectionLock.h"

#include <algorithm>

bool CDisplayBElastoSplit::CopyInit(CDisplay* other)
{
    if (!CDisplayElasto::CopyInit(other))
        return false;
    // A source of another kind passes the base copy but has no split settings to give, so the ones
    // here are kept.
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
        // A negative index reads frame 0; cast to unsigned as it is, -1 would become a huge index.
        view = block.GetFrame(static_cast<unsigned>(std::max(frame, 0)));
    }
    ProcessSplit(view);
    return true;
}

void CDisplayBElastoSplit::Draw(CDC* dc)
{
    if (!dc)
        return;
    CDisplaySplitHalves::Draw(dc);
    CDisplay::Draw(dc);
}
