/*
 * Keeps two identical rows of B and combined panes up to date while refreshing one row on screen.
 * A combined laser frame is just stored in the processor by setImageData; BlendPanes later renders
 * all four panes together. Draw then copies the selected row's buffers into its bitmaps, and the
 * other row's bitmaps stay untouched, which is what holds the comparison picture.
 */
#include "Display/CDisplayBOAQuadSplit.h"

namespace {

constexpr int kQuadRequestedImages = 16;

} // namespace

CDisplayBOAQuadSplit::CDisplayBOAQuadSplit()
    : CDisplayBOA(Traits{Intake::combinedAndAlphaWithWindow, kQuadRequestedImages, false, true, false, true, true, 2, 2})
{
}

void CDisplayBOAQuadSplit::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplayBOA::GetVariablesToAssign(assignments);
    assignments.push_back(varAssignments{"OA Quad Mode Active Top", VARTYPE_INTEGER, ACCESS_READ});
}

void CDisplayBOAQuadSplit::ReadOwnVariables()
{
    m_quadModeActiveTop = GetIntVariable("OA Quad Mode Active Top", m_quadModeActiveTop, m_quadModeActiveTop,
                                         nullptr, nullptr);
}

bool CDisplayBOAQuadSplit::Init()
{
    // The bitmaps keep their own copies: the row off screen holds its
    // picture while its panes go on being rendered.
    if (!InitPanes(m_paneBuffers, m_paneBitmaps, kPanes, false))
        return false;
    // Four panes at 4 bytes a pixel, each with two spare rows: a 400 × 300 pane gives 302 × 400 ×
    // 16 = 1932800 bytes.
    m_compositeBuffer.Alloc(static_cast<unsigned>((m_clientRect.Height() + 2) * m_clientRect.Width()) * 16, 0);
    PublishPaneSize();
    return true;
}

// Without a source the top row is selected.
void CDisplayBOAQuadSplit::Init(CDisplayBOAQuadSplit* source)
{
    m_quadModeActiveTop = source ? source->m_quadModeActiveTop : 0;
}

bool CDisplayBOAQuadSplit::CopyInit(CDisplay* other)
{
    if (!CopyOAInit(other))
        return false;
    // The cast gives null when the other display is of a different kind; the opto-acoustic state
    // is then still copied, but the row selection goes back to 0.
    Init(dynamic_cast<CDisplayBOAQuadSplit*>(other));
    return true;
}

void CDisplayBOAQuadSplit::updateOAImage(OAData& frame, bool)
{
    if (TakeCombinedOrAlpha(frame))
        setImageData(frame.info.flags, frame.bits.get(), frame.info.length, frame.info.width, frame.info.height,
                     frame.info.bitsPerPixel);
}

void CDisplayBOAQuadSplit::setImageData(int flags, unsigned char* pixels, int length, int width, int height,
                                        int bitsPerPixel)
{
    std::lock_guard lock(m_processMutex);
    // Both combined panes are blended with the next B frame.
    StoreCombined(flags, pixels, length, width, height, bitsPerPixel);
}

void CDisplayBOAQuadSplit::BlendPanes()
{
    // Even panes take the B image and odd ones the combined image, in both rows whichever is
    // selected, so a row switched to has a current picture ready.
    for (int n : {0, 2})
        m_bProcessor.MergeToXRGB(Pixels(m_paneBuffers[n]), m_colorTable, m_colorMask.Ptr());
    for (int n : {1, 3})
        BlendCombined(Pixels(m_paneBuffers[n]));
}

// The B panes 0 and 2 are not cleared here.
void CDisplayBOAQuadSplit::ClearImageBuffers()
{
    CreateMask();
    m_paneBuffers[1].Clear(0);
    m_paneBuffers[3].Clear(0);
    m_compositeBuffer.Clear(0);
}

void CDisplayBOAQuadSplit::Draw(CDC* dc)
{
    if (!dc)
        return;
    // Only the selected row takes the new pictures.
    const bool bottom = m_quadModeActiveTop != 0;
    // A null entry tells DrawPanes to draw that bitmap as it stands. With the bottom row selected,
    // entries 2 and 3 are filled and 0 and 1 stay null.
    const MemoryBlock* buffers[kPanes] = {nullptr, nullptr, nullptr, nullptr};
    for (int n = bottom ? 2 : 0, end = n + 2; n < end; ++n)
        buffers[n] = &m_paneBuffers[n];
    DrawPanes(dc, m_paneBitmaps, buffers, kPanes, 2);
    CDisplay::Draw(dc);
}

unsigned char* CDisplayBOAQuadSplit::GetBitmapDataPtr()
{
    // Reads the buffers, not the bitmaps, so both rows come out as last rendered.
    return ComposePanes(m_compositeBuffer, {&m_paneBuffers[0], &m_paneBuffers[1], &m_paneBuffers[2], &m_paneBuffers[3]},
                        2);
}
