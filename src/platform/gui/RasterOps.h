#pragma once

#include "platform/gui/GdiTypes.h"

#include <QImage>

struct GdiBitmap;

// Pixel-exact raster operations over image memory. Target and source are
// 32-bit images (RGB32 or ARGB32); a pixel that the operation leaves alone
// keeps its alpha, any other comes out opaque so that a window's back buffer
// shows what was blitted into it.
namespace rasterops {

// The colour part of one pixel under a truth table (a raster code's bits 16
// to 23) over pattern, source and target.
std::uint32_t apply(std::uint8_t table, std::uint32_t pattern, std::uint32_t source, std::uint32_t target);

// Rectangles are clipped to both images; source may be null for codes
// that do not read it.
void blt(QImage& target, int x, int y, int width, int height, const QImage* source, int sx, int sy, DWORD rop,
         std::uint32_t pattern = 0);
// The same result one pixel at a time through the truth table, whatever the
// code: what blt's row copy has to match.
void bltEachPixel(QImage& target, int x, int y, int width, int height, const QImage* source, int sx, int sy,
                  DWORD rop, std::uint32_t pattern = 0);
// The rectangle, clipped to the image, in one opaque colour (0x00rrggbb).
void fill(QImage& target, int x, int y, int width, int height, std::uint32_t rgb);
// Source pixels made opaque, as a copy leaves them in the target.
void copyOpaqueRow(std::uint32_t* out, const std::uint32_t* in, int count);
// A copy that leaves out every source pixel whose colour (red, green,
// blue) is the key, given as 0x00bbggrr; the rest arrive opaque.
void transparentBlt(QImage& target, int x, int y, int width, int height, const QImage& source, int sx, int sy,
                    COLORREF key);
// rop4 as MAKEROP4 builds it: where the mask bit (at mx + i, my + j) is 1 the
// foreground table applies, where it is 0 the background one.
void maskBlt(QImage& target, int x, int y, int width, int height, const QImage& source, int sx, int sy,
             const GdiBitmap& mask, int mx, int my, DWORD rop4, std::uint32_t pattern = 0);

} // namespace rasterops
