#pragma once

#include "platform/CSize.h"

class CBitmap;
class CDC;

// Bitmap files for the screens' pictograms and icons: loading (also by name
// from the icon folder), size, and drawing plainly or with one colour left
// out.
namespace MaskedBitmap {

// A bitmap (BMP) file; on success the bitmap's previous object is deleted
// and the new one attached. False, leaving the bitmap as it was, when the
// file cannot be loaded.
bool LoadFromFile(CBitmap& bitmap, const wchar_t* path);
// The file of that name in the Icons folder.
bool LoadFromIconStore(CBitmap& bitmap, const wchar_t* name);
CSize GetSize(CBitmap& bitmap);
// Unscaled at (x, y); false when the bitmap holds nothing.
bool Draw(CDC* dc, CBitmap& bitmap, int x, int y);
// At (x, y) with the colour transparent (0x00BBGGRR) left out. A divisor
// other than 0 draws only the top-left part of the bitmap's size divided by
// it, unscaled. False when the bitmap holds nothing.
bool DrawTransparent(CDC* dc, CBitmap& bitmap, int x, int y, unsigned long transparent, double divisor);

} // namespace MaskedBitmap
