#pragma once

#include "platform/gui/GdiTypes.h"

#include <QImage>

class CImageList;

// The library's own bitmaps, drawn here as 24-bit images.
enum class PatientBitmap {
    // 32 x 16: an arrow up (ascending) and an arrow down (descending) on
    // white, which is transparent.
    SortArrows = 13,
    // 112 x 16: seven tab icons on RGB(0, 128, 128), which is transparent.
    TabIcons = 14,
};

QImage LoadPatientBitmap(PatientBitmap id);

// Adds the bitmap to the list as one image per width of the list's images,
// with the mask colour transparent; the index of the first, or -1.
int AddMaskedBitmap(CImageList& images, const QImage& bitmap, COLORREF mask);
