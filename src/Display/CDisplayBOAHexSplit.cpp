/*
 * Turns B frames and laser frames into six 32-bit panes and composes them for export. Laser frames
 * enter at updateOAImage, which loads alpha tables into the processor and hands pane-sized images
 * to setImageData; that flips the image into the processor and blends it into the pane chosen by
 * flags and bit depth. The B picture takes a separate path through BlendPanes. Pane picks the live
 * or the store buffer, so a cine store pass leaves the live laser panes alone. Init must come
 * first, as it allocates what both paths write to.
 */
#include "Display/CDisplayBOAHexSplit.h"

#include "platform/Utf8.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr int kRequestedImages = 797;

// Both bits must be set: a plain flags & bits test would take a grey frame of one wavelength for
// the other as well.
bool hasAll(int flags, int bits)
{
    return (flags & bits) == bits;
}

} // namespace

CDisplayBOAHexSplit::CDisplayBOAHexSplit()
    : CDisplayBOA(Traits{Intake::everything, kRequestedImages, true, false, true, false, false, 3, 2})
{
}

bool CDisplayBOAHexSplit::Init()
{
    if (!InitPanes(m_paneBuffers, m_paneBitmaps, kPanes, true))
        return false;
    for (MemoryBlock& pane : m_storeBuffers)
        AllocPane(pane);
    // Six panes at 4 bytes a pixel make 24 bytes per pane pixel, plus 16 spare: a pane of 1000
    // pixels gives 24016.
    m_compositeBuffer.Alloc(static_cast<unsigned>(m_pixelCount) * 24 + 16, 0);
    // Stays last: the controller's thread reads this size, and by now the buffers exist.
    PublishPaneSize();
    return true;
}

bool CDisplayBOAHexSplit::CopyInit(CDisplay* other)
{
    return CopyOAInit(other);
}

// Store buffers begin at pane 1, so pane 3 is m_storeBuffers[2]. Pane 0 has none, and asking for
// it with toStore set still gives the live B buffer.
MemoryBlock& CDisplayBOAHexSplit::Pane(int n, bool toStore)
{
    return toStore && n >= 1 ? m_storeBuffers[n - 1] : m_paneBuffers[n];
}

void CDisplayBOAHexSplit::BlendPanes()
{
    m_bProcessor.MergeToXRGB(Pixels(m_paneBuffers[0]), m_colorTable, m_colorMask.Ptr());
}

void CDisplayBOAHexSplit::updateOAImage(OAData& frame, bool toStore)
{
    const oaImageInfo& info = frame.info;
    const int flags = info.flags;
    if (flags & OA_IMAGE_ALPHA) {
        setAlphaChannelTotalRelative(frame.bits.get(), info.length, (flags & OA_IMAGE_HAEMOGLOBIN) != 0);
        return;
    }
    const bool known = (flags & OA_IMAGE_COMBINED) || hasAll(flags, OA_IMAGE_GREY | OA_IMAGE_SHORT_WAVE) ||
                       hasAll(flags, OA_IMAGE_GREY | OA_IMAGE_LONG_WAVE) ||
                       (flags & (OA_IMAGE_OXYGENATION | OA_IMAGE_HAEMOGLOBIN));
    if (!known || !IsPaneImage(info, frame.bits.get()))
        return;
    // The result does not filter here, because grey, oxygenation and haemoglobin images have to
    // reach setImageData too.
    TakeCombinedFrame(frame);
    setImageData(flags, frame.bits.get(), info.length, info.width, info.height, info.bitsPerPixel, toStore);
}

void CDisplayBOAHexSplit::setImageData(int flags, unsigned char* pixels, int length, int width, int height,
                                       int bitsPerPixel, bool toStore)
{
    if (!IsPaneImage(flags, pixels, length, width, height, bitsPerPixel))
        return;
    std::lock_guard lock(m_processMutex);
    const unsigned char* bImage = m_bProcessor.GetImage();
    const int bytesPerPixel = bitsPerPixel / 8;
    if (bitsPerPixel == 8) {
        // A grey image carrying both wavelength bits counts as short-wave and goes to pane 2.
        const bool shortWave = hasAll(flags, OA_IMAGE_GREY | OA_IMAGE_SHORT_WAVE);
        const bool longWave = hasAll(flags, OA_IMAGE_GREY | OA_IMAGE_LONG_WAVE);
        if (!shortWave && !longWave)
            return;
        CopyUpsideDown(shortWave ? m_oaProcessor.GetOAImageBWShortWL() : m_oaProcessor.GetOAImageBWLongWL(), pixels,
                       width, height, bytesPerPixel);
        m_oaProcessor.MergeToXRGBBW(flags, Pixels(Pane(shortWave ? 2 : 5, toStore)), m_colorTable,
                                    m_colorMask.Ptr(), length);
    } else if (bitsPerPixel == 32 && (flags & OA_IMAGE_COMBINED)) {
        CopyUpsideDown(m_oaProcessor.GetOAImageColorCombined(), pixels, width, height, bytesPerPixel);
        BlendCombined(Pixels(Pane(1, toStore)));
    } else if (bitsPerPixel == 16 && (flags & (OA_IMAGE_OXYGENATION | OA_IMAGE_HAEMOGLOBIN))) {
        const bool oxygenation = (flags & OA_IMAGE_OXYGENATION) != 0;
        short* image = oxygenation ? m_oaProcessor.GetOAImageColorOxygenation()
                                   : m_oaProcessor.GetOAImageColorHemoglobin();
        CopyUpsideDown(image, pixels, width, height, bytesPerPixel);
        // The blend needs a B image underneath. Without one the values are kept in the processor
        // and the pane keeps its earlier picture.
        if (bImage)
            m_oaProcessor.MergeToXRGBOA_HG_OX(oxygenation ? 4 : 8, bImage, Pixels(Pane(oxygenation ? 3 : 4, toStore)),
                                              m_colorTable, m_oaColorMap, m_colorMask.Ptr());
    }
}

void CDisplayBOAHexSplit::ClearImageBuffers()
{
    // Starts at 1, so the B picture survives an unfreeze.
    for (int n = 1; n < kPanes; ++n)
        m_paneBuffers[n].Clear(0);
}

void CDisplayBOAHexSplit::ClearCineBuffers()
{
    CreateMask();
    for (MemoryBlock& pane : m_storeBuffers)
        pane.Clear(0);
    m_compositeBuffer.Clear(0);
}

unsigned char* CDisplayBOAHexSplit::GetBitmapDataPtr()
{
    // Pane n sits in store buffer n - 1, so this order repeats the window's layout, led by the
    // live B pane.
    return ComposePanes(m_compositeBuffer,
                        {&m_paneBuffers[0], &m_storeBuffers[0], &m_storeBuffers[1], &m_storeBuffers[2],
                         &m_storeBuffers[3], &m_storeBuffers[4]},
                        3);
}

void CDisplayBOAHexSplit::Draw(CDC* dc)
{
    // The bitmaps draw from the pane buffers themselves.
    DrawPanes(dc, m_paneBitmaps, nullptr, kPanes, 3);
}

void CDisplayBOAHexSplit::SaveOutputData(int width, int height, const unsigned char* data, const std::wstring& path)
{
    if (!data || width <= 0 || height <= 0)
        return;
    std::FILE* file = std::fopen(platform::toUtf8(path + L".dat").c_str(), "wb");
    if (!file)
        return;
    std::fwrite(data, 1, static_cast<std::size_t>(width) * static_cast<std::size_t>(height), file);
    std::fclose(file);
}
