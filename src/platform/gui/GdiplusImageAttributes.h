#pragma once

#include "platform/gui/GdiplusTypes.h"

#include <QImage>

#include <optional>

namespace Gdiplus {

// Rows and columns over (red, green, blue, alpha, 1), values 0 to 1: a
// pixel as a row vector times the matrix.
struct ColorMatrix {
    float m[5][5] = {};
};

// How DrawImage changes the pixels it draws: colours within the key range
// become fully transparent, then the colour matrix and the gamma apply.
class ImageAttributes {
public:
    Status SetColorMatrix(const ColorMatrix* matrix);
    // Both ends inclusive, on red, green and blue.
    Status SetColorKey(const Color& low, const Color& high);
    // Each colour channel c (0 to 1) becomes c to the power gamma.
    Status SetGamma(float gamma);

    // The image with the attributes applied, in 32-bit ARGB.
    QImage apply(const QImage& image) const;

private:
    std::optional<ColorMatrix> m_matrix;
    std::optional<std::pair<ARGB, ARGB>> m_key;
    std::optional<float> m_gamma;
};

} // namespace Gdiplus
