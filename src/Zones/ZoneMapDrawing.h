#pragma once

#include "platform/CRect.h"
#include "platform/gui/GdiTypes.h"

#include <cstdint>

class CBitmap;
class CDC;
class ColorMap;

// Drawing shared by the map bar zones.
namespace zonemaps {

// Remakes bitmap as a 32-bit bitmap of width x height holding the map's
// pixels stretched over it (row 0 at the top); no bitmap for an empty size.
void StretchMap(const ColorMap& map, CBitmap& bitmap, int width, int height);
// Copies the whole bitmap to (x, y).
void CopyBitmap(CDC* dc, const CBitmap& bitmap, int x, int y);
// The grey or Doppler map: black, then the tinted bar (entry 0 at the
// bottom) or, for a non-zero map type, the grey table as a white curve.
// True when the bar was drawn.
bool DrawMapTable(CDC* dc, const CRect& client, const std::uint8_t* grey, const std::int32_t* colours,
                  int mapType);

} // namespace zonemaps
