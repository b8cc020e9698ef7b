/*
 * Composes one video frame from several picture layers and writes it to the open clip. AddFrame
 * first turns the caller's buffers into the file's bottom-up order, then PlaceImageOnScreen draws
 * them into m_frame, and writeBuffer stores the result. m_frame is not cleared in between, so
 * areas that no layer covers keep what the last frame showed. Positions come from the layout in
 * m_rects, whose rows count from the top of the picture and are converted as H minus the bottom
 * edge.
 */
#include "commonui/CCineStoreAVI.h"

#include "foundation/CriticalSectionLock.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/RasterOps.h"
#include "sysutil/sysutil.h"

#include <QImage>

namespace {

// The target's own pixels: the foreground of a masked copy that keeps them.
constexpr DWORD kKeepTarget = 0x00AA0029;
// The strip is as wide as the second image, so its buffer must hold that width times this many
// pixels.
constexpr int kStripRows = 5;

// A 32-bit image over the caller's pixels, without a copy; null for no
// pixels or an empty size.
QImage wrap(std::uint32_t* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return QImage();
    // The image does not own the pixels, so they must outlive it. Drawing on the image that wraps
    // m_frame changes the frame buffer directly.
    return QImage(reinterpret_cast<uchar*>(pixels), width, height, width * 4, QImage::Format_RGB32);
}

void flip(std::uint32_t* pixels, int width, int height)
{
    if (pixels && width > 0 && height > 0)
        sysutil::InvertImage(pixels, width, height);
}

// Turns a layer from the caller's orientation into the file's.
void orient(std::uint32_t* pixels, int width, int height, bool mirror, bool upright)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    if (!upright)
        sysutil::InvertImage(pixels, width, height);
    if (mirror)
        sysutil::MirrorImage(pixels, width, height);
}

void maskedCopy(QImage& screen, int x, int y, std::uint32_t* pixels, const ImageRect& rect, const CBitmap& mask)
{
    const QImage image = wrap(pixels, rect.width(), rect.height());
    if (image.isNull() || !mask.GetSafeHandle())
        return;
    // Where the mask is set the screen keeps its pixel, elsewhere the layer's pixel is copied.
    // Layer and mask are both read from their own first row and column.
    rasterops::maskBlt(screen, x, y, rect.width(), rect.height(), image, 0, 0, *mask.GetSafeHandle(), 0, 0,
                       MAKEROP4(kKeepTarget, SRCCOPY));
}

} // namespace

bool CCineStoreAVI::AddFrame(std::uint32_t* first, std::uint32_t* second, std::uint32_t* overlay,
                             std::uint32_t* strip, std::uint32_t* fifth, CBitmap& firstMask, CBitmap& secondMask,
                             bool mirrorFirst, bool firstUpright, bool mirrorSecond, bool secondUpright)
{
    CriticalSectionLock lock(m_lock);
    if (!m_open)
        return false;
    // The layout also gives the buffer sizes: each buffer that is not null must hold width times
    // height pixels of its rectangle.
    const ImageRect r0 = rectOf(CSE_FIRST_IMAGE);
    const ImageRect r1 = rectOf(CSE_SECOND_IMAGE);
    const ImageRect r2 = rectOf(CSE_OVERLAY);
    const ImageRect r3 = rectOf(CSE_FIFTH_IMAGE);
    flip(overlay, r2.width(), r2.height());
    flip(strip, r1.width(), kStripRows);
    flip(fifth, r3.width(), r3.height());
    // The turning happens in the caller's memory, so a buffer passed again without being refilled
    // would be turned back.
    orient(first, r0.width(), r0.height(), mirrorFirst, firstUpright);
    orient(second, r1.width(), r1.height(), mirrorSecond, secondUpright);

    if (!PlaceImageOnScreen(first, second, overlay, strip, fifth, firstMask, secondMask))
        return false;
    const std::int64_t stored = writeBuffer();
    // A compressor that stores next to nothing has dropped the frame; it is
    // made up when storing ends.
    if (stored <= 1)
        ++m_dropped;
    ++m_position;
    // A dropped frame, stored as 0 or 1 bytes, still counts as success; a negative result reports
    // failure.
    return stored >= 0;
}

bool CCineStoreAVI::PlaceImageOnScreen(std::uint32_t* first, std::uint32_t* second, std::uint32_t* overlay,
                                       std::uint32_t* strip, std::uint32_t* fifth, CBitmap& firstMask,
                                       CBitmap& secondMask)
{
    if (!m_frame)
        return false;
    const int H = m_height;
    QImage screen = wrap(m_frame.get(), m_width, m_height);
    const ImageRect r0 = rectOf(CSE_FIRST_IMAGE);
    const ImageRect r1 = rectOf(CSE_SECOND_IMAGE);
    const ImageRect r2 = rectOf(CSE_OVERLAY);
    const ImageRect r3 = rectOf(CSE_FIFTH_IMAGE);

    // With H = 480, a rectangle from row 20 to 420 starts at buffer row 60 and ends at row 459,
    // which is picture row 20.
    if (first)
        maskedCopy(screen, r0.left, H - r0.bottom, first, r0, firstMask);
    if (second)
        maskedCopy(screen, r1.left, H - r1.bottom, second, r1, secondMask);

    // Without overlay pixels the regions come from a blank overlay.
    QImage overlayImage = wrap(overlay, r2.width(), r2.height());
    if (overlayImage.isNull() && r2.width() > 0 && r2.height() > 0) {
        // Copying black clears the regions, which would otherwise keep the overlay of an earlier
        // frame.
        overlayImage = QImage(r2.width(), r2.height(), QImage::Format_RGB32);
        overlayImage.fill(0u);
    }
    for (const CSE_TYPE key : {CSE_OVERLAY_REGION1, CSE_OVERLAY_REGION2}) {
        // Region offsets count from the first row of the flipped overlay, so the same offset
        // serves source and target.
        const ImageRect region = rectOf(key);
        if (region.width() > 0 && region.height() > 0)
            rasterops::blt(screen, r2.left + region.left, H - r2.bottom + region.top, region.width(),
                           region.height(), &overlayImage, region.left, region.top, SRCCOPY);
    }

    const QImage stripImage = wrap(strip, r1.width(), kStripRows);
    if (!stripImage.isNull()) {
        // The strip lies along the bottom edge of the second image, or in the bottom left corner
        // of the picture when there is none.
        const int x = second ? r1.left : 0;
        const int y = second ? H - r1.bottom : 0;
        // SRCPAINT combines the bits with OR, so black strip pixels leave the picture beneath
        // visible.
        rasterops::blt(screen, x, y, r1.width(), kStripRows, &stripImage, 0, 0, SRCPAINT);
    }

    const QImage fifthImage = wrap(fifth, r3.width(), r3.height());
    if (!fifthImage.isNull()) {
        // The top of this layer is relative to its owner. With H = 480, owner top 20, layer top 10
        // and height 30, it starts at buffer row 480 - 60 = 420.
        const ImageRect& owner = second ? r1 : r0;
        rasterops::blt(screen, owner.left, H - (owner.top + r3.top + r3.height()), r3.width(), r3.height(),
                       &fifthImage, 0, 0, SRCPAINT);
    }
    return true;
}
