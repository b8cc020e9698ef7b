#include "platform/gui/RasterOps.h"

#include "platform/gui/GdiBitmap.h"

#include <algorithm>

namespace rasterops {

std::uint32_t apply(std::uint8_t table, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t result = 0;
    for (int term = 0; term < 8; ++term) {
        if (!(table & (1u << term)))
            continue;
        const std::uint32_t pp = (term & 4) ? p : ~p;
        const std::uint32_t ss = (term & 2) ? s : ~s;
        const std::uint32_t dd = (term & 1) ? d : ~d;
        result |= pp & ss & dd;
    }
    return result & 0xFFFFFFu;
}

namespace {

struct Span {
    int x, y, sx, sy, width, height;
};

// Clips the rectangle so that every pixel it touches exists in both images.
Span clip(const QImage& target, int x, int y, int width, int height, const QImage* source, int sx, int sy)
{
    if (x < 0) { sx -= x; width += x; x = 0; }
    if (y < 0) { sy -= y; height += y; y = 0; }
    if (source) {
        if (sx < 0) { x -= sx; width += sx; sx = 0; }
        if (sy < 0) { y -= sy; height += sy; sy = 0; }
        width = std::min(width, source->width() - sx);
        height = std::min(height, source->height() - sy);
    }
    width = std::min(width, target.width() - x);
    height = std::min(height, target.height() - y);
    return {x, y, sx, sy, std::max(width, 0), std::max(height, 0)};
}

std::uint32_t combine(std::uint8_t table, std::uint32_t pattern, std::uint32_t source, std::uint32_t target)
{
    if (table == 0xAA)
        return target;
    if (table == 0xCC)
        return 0xFF000000u | source;
    return 0xFF000000u | apply(table, pattern, source, target);
}

bool readable(const QImage& image)
{
    return image.depth() == 32;
}

template <typename TableAt>
void run(QImage& target, const Span& s, const QImage* source, std::uint32_t pattern, TableAt tableAt)
{
    for (int j = 0; j < s.height; ++j) {
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(s.y + j)) + s.x;
        const std::uint32_t* in
            = source ? reinterpret_cast<const std::uint32_t*>(source->constScanLine(s.sy + j)) + s.sx : nullptr;
        for (int i = 0; i < s.width; ++i)
            out[i] = combine(tableAt(i, j), pattern, in ? in[i] : 0, out[i]);
    }
}

} // namespace

void fill(QImage& target, int x, int y, int width, int height, std::uint32_t rgb)
{
    if (!readable(target))
        return;
    const Span s = clip(target, x, y, width, height, nullptr, 0, 0);
    const std::uint32_t pixel = 0xFF000000u | rgb;
    for (int j = 0; j < s.height; ++j)
        std::fill_n(reinterpret_cast<std::uint32_t*>(target.scanLine(s.y + j)) + s.x, s.width, pixel);
}

void copyOpaqueRow(std::uint32_t* out, const std::uint32_t* in, int count)
{
    // No branch and no table: the compiler turns this into whole-vector
    // loads, ors and stores, as fast as a memcpy of the row.
    for (int i = 0; i < count; ++i)
        out[i] = 0xFF000000u | in[i];
}

void bltEachPixel(QImage& target, int x, int y, int width, int height, const QImage* source, int sx, int sy,
                  DWORD rop, std::uint32_t pattern)
{
    if (!readable(target) || (source && !readable(*source)))
        return;
    const auto table = static_cast<std::uint8_t>(rop >> 16);
    const Span s = clip(target, x, y, width, height, source, sx, sy);
    run(target, s, source, pattern, [table](int, int) { return table; });
}

void blt(QImage& target, int x, int y, int width, int height, const QImage* source, int sx, int sy, DWORD rop,
         std::uint32_t pattern)
{
    const auto table = static_cast<std::uint8_t>(rop >> 16);
    // A plain copy from another image, the way every display draws its
    // frame: row by row. Within one image the rows may overlap, and the
    // pixel walk's order is what callers get there.
    if (table != 0xCC || !source || source == &target || !readable(target) || !readable(*source) ||
        source->constBits() == target.constBits()) {
        bltEachPixel(target, x, y, width, height, source, sx, sy, rop, pattern);
        return;
    }
    const Span s = clip(target, x, y, width, height, source, sx, sy);
    for (int j = 0; j < s.height; ++j)
        copyOpaqueRow(reinterpret_cast<std::uint32_t*>(target.scanLine(s.y + j)) + s.x,
                      reinterpret_cast<const std::uint32_t*>(source->constScanLine(s.sy + j)) + s.sx, s.width);
}

void transparentBlt(QImage& target, int x, int y, int width, int height, const QImage& source, int sx, int sy,
                    COLORREF key)
{
    if (!readable(target) || !readable(source))
        return;
    const std::uint32_t keyRgb = (std::uint32_t(GetRValue(key)) << 16) | (std::uint32_t(GetGValue(key)) << 8)
                                 | std::uint32_t(GetBValue(key));
    const Span s = clip(target, x, y, width, height, &source, sx, sy);
    for (int j = 0; j < s.height; ++j) {
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(s.y + j)) + s.x;
        const auto* in = reinterpret_cast<const std::uint32_t*>(source.constScanLine(s.sy + j)) + s.sx;
        // A select without a branch, so the compiler copies whole vectors.
        for (int i = 0; i < s.width; ++i) {
            const std::uint32_t keep = (in[i] & 0x00FFFFFFu) == keyRgb ? 0xFFFFFFFFu : 0u;
            out[i] = (out[i] & keep) | ((0xFF000000u | in[i]) & ~keep);
        }
    }
}

void maskBlt(QImage& target, int x, int y, int width, int height, const QImage& source, int sx, int sy,
             const GdiBitmap& mask, int mx, int my, DWORD rop4, std::uint32_t pattern)
{
    if (!readable(target) || !readable(source))
        return;
    const auto fore = static_cast<std::uint8_t>(rop4 >> 16);
    const auto back = static_cast<std::uint8_t>(rop4 >> 24);
    const Span s = clip(target, x, y, width, height, &source, sx, sy);
    // The clip may have moved the start; the mask moves with the target.
    const int offX = mx + (s.x - x);
    const int offY = my + (s.y - y);
    const QImage& bits = mask.image;
    if (bits.depth() == 32 && (fore == 0xAA || fore == 0xCC) && (back == 0xAA || back == 0xCC)) {
        // Each pixel either stays or takes the source: the drawing thread's
        // masked copy of every frame, so read the rows directly.
        const bool foreCopies = fore == 0xCC;
        const bool backCopies = back == 0xCC;
        // The columns that the mask covers; outside it the mask reads 0.
        const int first = std::clamp(-offX, 0, s.width);
        const int last = std::clamp(bits.width() - offX, first, s.width);
        for (int j = 0; j < s.height; ++j) {
            auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(s.y + j)) + s.x;
            const auto* in = reinterpret_cast<const std::uint32_t*>(source.constScanLine(s.sy + j)) + s.sx;
            const int py = offY + j;
            const bool inside = py >= 0 && py < bits.height();
            if (backCopies) {
                copyOpaqueRow(out, in, inside ? first : s.width);
                if (inside)
                    copyOpaqueRow(out + last, in + last, s.width - last);
            }
            if (!inside)
                continue;
            const auto* row = reinterpret_cast<const std::uint32_t*>(bits.constScanLine(py)) + offX;
            // Branch-free, so that the compiler can blend whole vectors;
            // the usual code (keep under 1, copy under 0) has its own loop.
            if (!foreCopies && backCopies) {
                for (int i = first; i < last; ++i)
                    out[i] = (row[i] & 0xFFFFFFu) != 0 ? out[i] : (0xFF000000u | in[i]);
                continue;
            }
            for (int i = first; i < last; ++i) {
                const bool copy = (row[i] & 0xFFFFFFu) != 0 ? foreCopies : backCopies;
                out[i] = copy ? (0xFF000000u | in[i]) : out[i];
            }
        }
        return;
    }
    run(target, s, &source, pattern, [&](int i, int j) {
        const int px = offX + i;
        const int py = offY + j;
        // Outside the mask counts as 0, as a mask smaller than the blit would.
        const bool set = px >= 0 && py >= 0 && px < bits.width() && py < bits.height() && mask.bit(px, py);
        return set ? fore : back;
    });
}

} // namespace rasterops
