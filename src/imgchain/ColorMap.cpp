#include "imgchain/ColorMap.h"

#include <QImage>
#include <QSize>

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr std::uint32_t colourMask = 0x00FFFFFF;

std::uint32_t rgb(int red, int green, int blue)
{
    return std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | std::uint32_t(blue);
}

int channel(std::uint32_t pixel, int shift)
{
    return int(pixel >> shift & 0xFF);
}

// Stretches a source rows onto n rows of width pixels: the end rows land on
// the end rows, the rows between blend their two nearest source rows in
// integer steps.
void stretchRows(const std::uint32_t* source, int a, std::uint32_t* target, int n, int width)
{
    if (a <= 0 || width <= 0 || n <= 0)
        return;
    if (n == 1) {
        std::copy_n(source + std::size_t(a - 1) * width, width, target);
        return;
    }
    const std::int64_t span = n - 1;
    for (int k = 0; k < n; ++k) {
        const std::int64_t position = std::int64_t(k) * (a - 1);
        const int f = int(std::min<std::int64_t>(position / span, a - 1));
        const std::int64_t e = position % span;
        const int g = std::min(f + 1, a - 1);
        const std::uint32_t* rowF = source + std::size_t(f) * width;
        const std::uint32_t* rowG = source + std::size_t(g) * width;
        std::uint32_t* out = target + std::size_t(k) * width;
        for (int x = 0; x < width; ++x) {
            const auto blend = [&](int shift) {
                return int(((span - e) * channel(rowF[x], shift) + e * channel(rowG[x], shift)) / span);
            };
            out[x] = rgb(blend(16), blend(8), blend(0));
        }
    }
}

void reverseRows(std::uint32_t* data, int width, int height)
{
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(data + std::size_t(top) * width, data + std::size_t(top + 1) * width,
                         data + std::size_t(bottom) * width);
}
} // namespace

ColorMap::ColorMap()
{
    setSize(1, 256);
    for (int i = 0; i < 256; ++i) {
        const int green = std::abs(255 - 2 * i);
        m_data[i] = i < 128 ? rgb(0, green, 255) : rgb(255, green, 0);
    }
}

ColorMap::ColorMap(const ColorMap& source, int shift, bool invert)
{
    resample(source, shift, invert);
}

ColorMap::ColorMap(int id, const QImage& image) : m_id(id)
{
    // Non-premultiplied 32-bit keeps the colours of every source format.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    setSize(pixels.width(), pixels.height());
    for (int y = 0; y < m_height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(y));
        std::transform(row, row + m_width, m_data.begin() + std::ptrdiff_t(y) * m_width,
                       [](std::uint32_t p) { return p & colourMask; });
    }
}

ColorMap::ColorMap(int id, const QSize& size, const std::uint32_t* table) : m_id(id)
{
    setSize(size.width(), size.height());
    if (table)
        std::copy_n(table, m_data.size(), m_data.begin());
}

ColorMap::~ColorMap() = default;

void ColorMap::setSize(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_data.resize(std::size_t(m_width) * m_height);
}

void ColorMap::resample(const ColorMap& source, int shift, bool invert)
{
    if (&source == this) {
        const ColorMap copy(source);
        resample(copy, shift, invert);
        return;
    }
    m_id = source.m_id;
    // Starting from the source's entries also keeps the last row of an odd
    // height, which the shift does not reach.
    m_data = source.m_data;
    m_width = source.m_width;
    m_height = source.m_height;
    const int half = m_height / 2;
    const int limit = std::max(half - 1, 0);
    shift = std::clamp(shift, -limit, limit);
    if (shift != 0) {
        const std::uint32_t* lower = source.data() + std::size_t(half) * m_width;
        stretchRows(source.data(), half, m_data.data(), half + shift, m_width);
        stretchRows(lower, half, m_data.data() + std::size_t(half + shift) * m_width, half - shift, m_width);
    }
    if (invert)
        reverseRows(m_data.data(), m_width, m_height);
}
