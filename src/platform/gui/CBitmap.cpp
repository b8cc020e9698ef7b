/*
 * Owns a single GdiBitmap handle and copies its pixels to and from packed byte rows. Both copy
 * directions go through walkRows, which sets the row offsets and the size limit, while a callback
 * converts one row. Monochrome pixels are held as 32-bit black or white in the image and packed to
 * bits only in the caller's buffer.
 */
#include "platform/gui/CBitmap.h"

#include "platform/gui/CDC.h"
#include "platform/gui/GdiBitmap.h"

#include <algorithm>
#include <cstring>

namespace {

// Monochrome rows are packed 1 bit per pixel, most significant bit first.
template <typename RowBytes>
std::size_t walkRows(const GdiBitmap& bitmap, std::size_t size, RowBytes rowBytes)
{
    const BITMAP info = bitmap.describe();
    std::size_t done = 0;
    // Only whole rows are copied. With 4-byte rows, 3 of them, and a size of 10, two rows fit and
    // the result is 8.
    for (int y = 0; y < info.bmHeight && done + info.bmWidthBytes <= size; ++y) {
        rowBytes(y, done, static_cast<std::size_t>(info.bmWidthBytes));
        done += info.bmWidthBytes;
    }
    return done;
}

} // namespace

CBitmap::~CBitmap()
{
    DeleteObject();
}

BOOL CBitmap::CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits)
{
    // A held handle has to be deleted or detached first, so creating does not leak it.
    if (m_bitmap || planes != 1)
        return false;
    m_bitmap = GdiBitmap::create(width, height, static_cast<int>(bitsPerPixel));
    if (m_bitmap && bits) {
        const BITMAP info = m_bitmap->describe();
        // The caller's buffer must hold bmWidthBytes * bmHeight bytes; its length cannot be
        // checked here.
        SetBitmapBits(static_cast<std::size_t>(info.bmWidthBytes) * info.bmHeight, bits);
    }
    return m_bitmap != nullptr;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    // Without a context the bitmap is 32-bit.
    const bool mono = dc && dc->IsMonochrome();
    return CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
}

BOOL CBitmap::Attach(HBITMAP bitmap)
{
    if (m_bitmap || !bitmap)
        return false;
    m_bitmap = bitmap;
    return true;
}

HBITMAP CBitmap::Detach()
{
    // Ownership passes to the caller, and the destructor no longer deletes this bitmap.
    return std::exchange(m_bitmap, nullptr);
}

BOOL CBitmap::DeleteObject()
{
    // Detaching first leaves the member null, so a later delete cannot reach the same handle
    // again.
    return ::DeleteObject(Detach());
}

int CBitmap::GetBitmap(BITMAP* info) const
{
    if (!m_bitmap || !info)
        return 0;
    *info = m_bitmap->describe();
    return sizeof(BITMAP);
}

std::size_t CBitmap::GetBitmapBits(std::size_t size, void* bits) const
{
    if (!m_bitmap || !bits)
        return 0;
    auto* out = static_cast<std::uint8_t*>(bits);
    const GdiBitmap& bm = *m_bitmap;
    return walkRows(bm, size, [&](int y, std::size_t at, std::size_t rowBytes) {
        if (!bm.monochrome) {
            std::memcpy(out + at, bm.image.constScanLine(y), rowBytes);
            return;
        }
        // The loop only sets bits, so the row must start at zero; padding bits stay zero too.
        // Pixel 10 is mask 0x80 >> 2 = 0x20 in byte 1.
        std::memset(out + at, 0, rowBytes);
        for (int x = 0; x < bm.image.width(); ++x)
            if (bm.bit(x, y))
                out[at + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    });
}

std::size_t CBitmap::SetBitmapBits(std::size_t size, const void* bits)
{
    if (!m_bitmap || !bits)
        return 0;
    const auto* in = static_cast<const std::uint8_t*>(bits);
    GdiBitmap& bm = *m_bitmap;
    return walkRows(bm, size, [&](int y, std::size_t at, std::size_t rowBytes) {
        if (!bm.monochrome) {
            std::memcpy(bm.image.scanLine(y), in + at, rowBytes);
            return;
        }
        auto* row = reinterpret_cast<QRgb*>(bm.image.scanLine(y));
        for (int x = 0; x < bm.image.width(); ++x)
            row[x] = (in[at + x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u;
    });
}
