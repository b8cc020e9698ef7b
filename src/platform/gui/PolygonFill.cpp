#include "platform/gui/PolygonFill.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

namespace {

// Outlines whose box takes up to this many 64-bit words (over all figures)
// are filled on a bitmap of the box; larger ones row by row, sorting each
// row's crossings, so a stray far point costs time rather than memory.
constexpr std::int64_t kMaxBitmapWords = std::int64_t{1} << 18;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0))
        --q;
    return q;
}

// Bit i of the result is the parity of bits 0 to i of flips.
std::uint64_t prefixParity(std::uint64_t flips)
{
    for (int shift = 1; shift < 64; shift *= 2)
        flips ^= flips << shift;
    return flips;
}

// Sorted crossings pair up into spans [first, second); the spans of all
// figures are then merged.
class SortedRows {
public:
    explicit SortedRows(int figures)
        : m_crossings(static_cast<std::size_t>(figures))
    {
    }

    void Cross(int figure, std::int64_t x) { m_crossings[static_cast<std::size_t>(figure)].push_back(x); }

    std::int64_t EndRow()
    {
        m_spans.clear();
        for (std::vector<std::int64_t>& crossings : m_crossings) {
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                if (crossings[i] < crossings[i + 1])
                    m_spans.emplace_back(crossings[i], crossings[i + 1]);
            }
            crossings.clear();
        }
        std::sort(m_spans.begin(), m_spans.end());
        std::int64_t count = 0;
        std::int64_t covered = INT64_MIN; // the first pixel right of the spans so far
        for (const auto& [first, second] : m_spans) {
            const std::int64_t start = std::max(first, covered);
            if (second > start)
                count += second - start;
            covered = std::max(covered, second);
        }
        return count;
    }

private:
    std::vector<std::vector<std::int64_t>> m_crossings;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_spans;
};

} // namespace

void PolygonFill::AddFigure(const POINT* points, int count)
{
    if (!points || count < 3)
        return;
    m_edges.reserve(m_edges.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const POINT& p = points[i];
        m_left = std::min<std::int64_t>(m_left, p.x);
        m_right = std::max<std::int64_t>(m_right, p.x);
        m_top = std::min<std::int64_t>(m_top, p.y);
        m_bottom = std::max<std::int64_t>(m_bottom, p.y);
        POINT top = p;
        POINT bottom = points[(i + 1) % count];
        if (top.y == bottom.y)
            continue;
        if (top.y > bottom.y)
            std::swap(top, bottom);
        Edge edge{};
        edge.top = top.y;
        edge.bottom = bottom.y;
        edge.x = top.x;
        edge.height = edge.bottom - edge.top;
        const std::int64_t dx = std::int64_t{bottom.x} - top.x;
        edge.step = floorDiv(dx, edge.height);
        edge.rest = dx - edge.step * edge.height;
        edge.figure = m_figures;
        m_edges.push_back(edge);
    }
    ++m_figures;
}

std::int64_t PolygonFill::CountOnBitmap(std::int64_t words) const
{
    // Each crossing flips the bit of its pixel in its figure's row; edge by
    // edge, so the stepping stays in registers. A running parity along each
    // row then marks the pixels inside, a word at a time.
    const auto rowWords = static_cast<std::size_t>(words);
    const auto figures = static_cast<std::size_t>(m_figures);
    std::vector<std::uint64_t> flips(static_cast<std::size_t>(m_bottom - m_top) * figures * rowWords, 0);
    for (Edge edge : m_edges) {
        const std::size_t figureRow = static_cast<std::size_t>(edge.figure) * rowWords;
        for (std::int64_t y = edge.top; y < edge.bottom; ++y) {
            const auto bit = static_cast<std::uint64_t>(edge.x - m_left);
            flips[static_cast<std::size_t>(y - m_top) * figures * rowWords + figureRow + bit / 64] ^=
                std::uint64_t{1} << (bit % 64);
            edge.NextRow();
        }
    }
    std::vector<std::uint64_t> inside(figures); // all ones where a figure is inside at the word's start
    std::int64_t count = 0;
    for (auto row = flips.begin(); row != flips.end(); row += static_cast<std::ptrdiff_t>(figures * rowWords)) {
        std::fill(inside.begin(), inside.end(), 0);
        for (std::size_t w = 0; w < rowWords; ++w) {
            std::uint64_t covered = 0;
            for (std::size_t f = 0; f < figures; ++f) {
                const std::uint64_t parity = prefixParity(row[static_cast<std::ptrdiff_t>(f * rowWords + w)]) ^ inside[f];
                inside[f] = std::uint64_t{0} - (parity >> 63);
                covered |= parity;
            }
            count += std::popcount(covered);
        }
    }
    return count;
}

std::int64_t PolygonFill::CountRowByRow() const
{
    SortedRows counter(m_figures);
    // Edges wait by their first row, the next one last.
    std::vector<std::pair<std::int64_t, std::size_t>> waiting(m_edges.size());
    for (std::size_t i = 0; i < m_edges.size(); ++i)
        waiting[i] = {m_edges[i].top, i};
    std::sort(waiting.begin(), waiting.end(), std::greater<>());
    std::vector<Edge> active;
    std::int64_t total = 0;
    std::int64_t y = 0;
    while (!waiting.empty() || !active.empty()) {
        if (active.empty())
            y = waiting.back().first;
        while (!waiting.empty() && waiting.back().first == y) {
            active.push_back(m_edges[waiting.back().second]);
            waiting.pop_back();
        }
        for (std::size_t i = 0; i < active.size();) {
            Edge& edge = active[i];
            counter.Cross(edge.figure, edge.x);
            if (y + 1 == edge.bottom) {
                edge = active.back();
                active.pop_back();
            } else {
                edge.NextRow();
                ++i;
            }
        }
        total += counter.EndRow();
        ++y;
    }
    return total;
}

std::int64_t PolygonFill::CountPixels() const
{
    if (m_edges.empty())
        return 0;
    const std::int64_t words = (m_right - m_left) / 64 + 1;
    if (words <= kMaxBitmapWords / m_figures / (m_bottom - m_top))
        return CountOnBitmap(words);
    return CountRowByRow();
}
