/*
 * Holds optional colour adjustments and applies them pixel by pixel to a 32-bit copy of an image.
 * Each setter fills its own member, and apply skips those that were never set. The order in which
 * apply uses them is fixed, whatever the order of the setter calls.
 */
#include "platform/gui/GdiplusImageAttributes.h"

#include <algorithm>
#include <cmath>

namespace Gdiplus {

Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix)
{
    if (!matrix)
        return InvalidParameter;
    m_matrix = *matrix;
    return Ok;
}

Status ImageAttributes::SetColorKey(const Color& low, const Color& high)
{
    m_key = std::make_pair(low.GetValue(), high.GetValue());
    return Ok;
}

Status ImageAttributes::SetGamma(float gamma)
{
    // A zero power would turn every channel to full brightness, and a negative one would send
    // black to infinity.
    if (gamma <= 0)
        return InvalidParameter;
    m_gamma = gamma;
    return Ok;
}

Status ImageAttributes::SetRemapTable(int mapSize, const ColorMap* map, ColorAdjustType)
{
    // A size of 0 is accepted even with a null map and empties the table.
    if (mapSize < 0 || (mapSize > 0 && !map))
        return InvalidParameter;
    m_remap.assign(map, map + mapSize);
    return Ok;
}

namespace {

// Alpha takes no part, so a half-transparent pixel can match too. If low exceeds high in any
// channel, nothing matches.
bool withinKey(QRgb pixel, ARGB low, ARGB high)
{
    const auto inside = [](int value, int from, int to) { return value >= from && value <= to; };
    return inside(qRed(pixel), Color(low).GetR(), Color(high).GetR())
           && inside(qGreen(pixel), Color(low).GetG(), Color(high).GetG())
           && inside(qBlue(pixel), Color(low).GetB(), Color(high).GetB());
}

// Clamps before rounding, so 1.2 gives 255 and 0.5 gives 127.5, rounded to 128.
int toChannel(float value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// The constant 1 in the fifth place makes the last row an offset: 0.2 in its first column adds 51
// to red. The fifth column is not read.
QRgb transformed(QRgb pixel, const ColorMatrix& matrix)
{
    const float in[5] = {qRed(pixel) / 255.0f, qGreen(pixel) / 255.0f, qBlue(pixel) / 255.0f,
                         qAlpha(pixel) / 255.0f, 1.0f};
    float out[4] = {};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 5; ++row)
            out[column] += in[row] * matrix.m[row][column];
    return qRgba(toChannel(out[0]), toChannel(out[1]), toChannel(out[2]), toChannel(out[3]));
}

QRgb corrected(QRgb pixel, float gamma)
{
    // With gamma 2, a channel of 128 becomes 0.502 squared, or 0.252, which is 64. Alpha passes
    // through unchanged.
    const auto channel = [gamma](int value) { return toChannel(std::pow(value / 255.0f, gamma)); };
    return qRgba(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)), qAlpha(pixel));
}

} // namespace

QImage ImageAttributes::apply(const QImage& image) const
{
    // ARGB32 is not premultiplied, so key and table compare plain colours. Writing to the result
    // leaves the caller's image untouched.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            QRgb pixel = line[x];
            if (m_key && withinKey(pixel, m_key->first, m_key->second)) {
                line[x] = 0;
                // Skips the later steps, as a matrix with an alpha offset could make the pixel
                // visible again.
                continue;
            }
            for (const ColorMap& entry : m_remap) {
                if (pixel == entry.oldColor.GetValue()) {
                    pixel = entry.newColor.GetValue();
                    // The first match wins and is not looked up again: with A to B and B to C, A
                    // ends as B.
                    break;
                }
            }
            if (m_matrix)
                pixel = transformed(pixel, *m_matrix);
            if (m_gamma)
                pixel = corrected(pixel, *m_gamma);
            line[x] = pixel;
        }
    }
    return result;
}

} // namespace Gdiplus
