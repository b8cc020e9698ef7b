/*
 * Shows the B image on the left and a selectable second picture on the right. The left pane is the
 * base display's own image buffer and bitmap, filled by BlendPanes. The right pane has two buffers
 * but one bitmap: combined laser frames are blended into buffer 1 as they are taken, and Draw
 * copies the buffer that m_showOAImage selects into the bitmap. Export goes through
 * GetBitmapDataPtr, which composes from the buffers and does not depend on what was drawn.
 */
#include "Display/CDisplayBOASplit.h"

#include "Display/SplitWindow.h"

#include <utility>

namespace {

constexpr int kDisplayBOASplitRequestedImages = 16;

} // namespace

CDisplayBOASplit::CDisplayBOASplit()
    : CDisplayBOA(Traits{Intake::combinedAndAlpha, kDisplayBOASplitRequestedImages, false, false, false, true, true, 2, 1})
{
}

void CDisplayBOASplit::ReadOwnVariables()
{
    m_showOAImage = GetIntVariable("OA Display Image", m_showOAImage ? 1 : 0, 0, nullptr, nullptr) != 0;
}

bool CDisplayBOASplit::Init()
{
    if (!CDisplayB::Init())
        return false;
    RecreatePaneBitmap(m_paneBitmaps[0]);
    for (MemoryBlock& pane : m_paneBuffers)
        AllocPane(pane);
    // Two panes at 4 bytes a pixel, plus 16 spare bytes: 1000 pixels give 8016.
    m_compositeBuffer.Alloc(static_cast<unsigned>(m_pixelCount) * 8 + 16, 0);
    PublishPaneSize();
    return true;
}

void CDisplayBOASplit::Init(CDisplayBOASplit* source)
{
    m_showOAImage = source ? source->m_showOAImage : false;
}

bool CDisplayBOASplit::CopyInit(CDisplay* other)
{
    if (!CopyOAInit(other))
        return false;
    // A display of another kind casts to null, which turns m_showOAImage off.
    Init(dynamic_cast<CDisplayBOASplit*>(other));
    return true;
}

void CDisplayBOASplit::updateOAImage(OAData& frame, bool)
{
    if (TakeCombinedOrAlpha(frame))
        setImageData(frame.info.flags, frame.bits.get(), frame.info.length, frame.info.width, frame.info.height,
                     frame.info.bitsPerPixel);
}

void CDisplayBOASplit::setImageData(int flags, unsigned char* pixels, int length, int width, int height,
                                    int bitsPerPixel)
{
    std::lock_guard lock(m_processMutex);
    // Blended at once, since BlendPanes does not touch the right pane. A frame that StoreCombined
    // refuses leaves the pane as it was.
    if (StoreCombined(flags, pixels, length, width, height, bitsPerPixel))
        BlendCombined(Pixels(m_paneBuffers[1]));
}

void CDisplayBOASplit::BlendPanes()
{
    m_bProcessor.MergeToXRGB(Pixels(m_imageBuffer), m_colorTable, m_colorMask.Ptr());
}

void CDisplayBOASplit::ClearImageBuffers()
{
    CreateMask();
    m_paneBuffers[1].Clear(0);
    m_compositeBuffer.Clear(0);
}

void CDisplayBOASplit::Draw(CDC* dc)
{
    if (!dc)
        return;
    const int w = m_clientRect.Width(), h = m_clientRect.Height();
    const std::size_t bytes = static_cast<std::size_t>(m_pixelCount) * 4;
    const MemoryBlock& right = m_paneBuffers[m_showOAImage ? 1 : 0];
    // The size check keeps SetBitmapBits from reading past the buffer; when it fails, the bitmap
    // keeps its previous picture.
    if (m_imageBuffer.Ptr() && m_imageBuffer.GetSize() >= bytes)
        m_imageBitmap.SetBitmapBits(bytes, m_imageBuffer.Ptr());
    if (right.Ptr() && right.GetSize() >= bytes)
        m_paneBitmaps[0].SetBitmapBits(bytes, right.Ptr());
    CBitmap* panes[2] = {&m_imageBitmap, &m_paneBitmaps[0]};
    const CRect src = FlippedSource(w, h);
    for (int i = 0; i < 2; ++i) {
        CDC pane;
        pane.CreateCompatibleDC(dc);
        pane.SelectObject(panes[i]);
        // Either of the two low bits sends the pane through the flip bitmap; a value of 4 would
        // still be drawn directly.
        if (!(m_flip & 3)) {
            DrawWithOverlay(dc, &pane, i * w, 0, 0, 0, 0, 0);
            continue;
        }
        // One flip bitmap serves both panes in turn.
        CDC flipped;
        flipped.CreateCompatibleDC(dc);
        flipped.SelectObject(&m_flipBitmap);
        // The last two members of src serve as the source width and height, not as edges.
        // StretchBlt mirrors when source and destination extents differ in sign. Each pane is
        // flipped within itself and keeps its place.
        flipped.StretchBlt(0, 0, w, h, &pane, src.left, src.top, src.right, src.bottom, SRCCOPY);
        DrawWithOverlay(dc, &flipped, i * w, 0, 0, 0, 0, 0);
    }
    CDisplay::Draw(dc);
}

unsigned char* CDisplayBOASplit::GetBitmapDataPtr()
{
    const MemoryBlock* left = &m_imageBuffer;
    const MemoryBlock* right = &m_paneBuffers[1];
    // Bit 1 puts the combined picture on the left. Only the order changes here, and buffer 1 is
    // exported whatever m_showOAImage says.
    if (m_flip & 1)
        std::swap(left, right);
    return ComposePanes(m_compositeBuffer, {left, right}, 2);
}

int CDisplayBOASplit::GetRegions(std::vector<SRegion>& regions)
{
    // The base must fill the list first, because the cut works on a region in it. The count
    // returned is the cut's.
    CDisplayB::GetRegions(regions);
    return SplitWindow::CutFirstUnflagged(regions);
}
