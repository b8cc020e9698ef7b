#pragma once

#include "platform/gui/GdiplusTypes.h"

#include <QImage>

#include <optional>
#include <vector>

namespace Gdiplus {

// Rows and columns over (red, green, blue, alpha, 1), values 0 to 1: a
// pixel as a row vector times the matrix.
struct ColorMatrix {
    float m[5][5] = {};
};

// One entry of a colour remap table: pixels of exactly the old colour
// (alpha included) become the new one.
struct ColorMap {
    Color oldColor;
    Color newColor;
};

// Which drawings an attribute applies to; bitmaps are the only kind drawn here.
enum ColorAdjustType { ColorAdjustTypeDefault = 0, ColorAdjustTypeBitmap = 1 };

// How DrawImage changes the pixels it draws: colours within the key range
// become fully transparent, the remap table replaces its colours, then the
// colour matrix and the gamma apply.
class ImageAttributes {
public:
    Status SetColorMatrix(const ColorMatrix* matrix);
    // Both ends inclusive, on red, green and blue.
    Status SetColorKey(const Color& low, const Color& high);
    // Each colour channel c (0 to 1) becomes c to the power gamma.
    Status SetGamma(float gamma);
    // Replaces the table; a null map with a size, or a negative size, is refused.
    Status SetRemapTable(int mapSize, const ColorMap* map, ColorAdjustType type = ColorAdjustTypeDefault);

    // The image with the attributes applied, in 32-bit ARGB.
    QImage apply(const QImage& image) const;

private:
    std::optional<ColorMatrix> m_matrix;
    std::optional<std::pair<ARGB, ARGB>> m_key;
    std::optional<float> m_gamma;
    std::vector<ColorMap> m_remap;
};

} // namespace Gdiplus
