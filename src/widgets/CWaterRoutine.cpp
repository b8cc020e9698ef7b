/*
 * Simulates ripples on two height fields and draws a bitmap displaced by their slopes. The page
 * number picks the field a wave step writes; the step reads the other field, and Render swaps the
 * roles after each frame. Disturbances and wave steps write only inside the border, so the
 * outermost cells keep the 0 that Create gave them. The drawing methods share one loop that finds
 * a source pixel for each destination pixel, and differ only in how they colour it.
 */
#include "widgets/CWaterRoutine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Arithmetic right shift with the count taken modulo 32, as the wave steps
// expect.
int64_t waterShift(int64_t value, int count) { return value >> (count & 31); }

// Takes away the fraction 1 / 2^damping: at damping 5, 97 loses 3 and becomes 94, while heights
// from 0 to 31 lose nothing. Damping 0 takes away the whole value and flattens the cell.
int32_t waterDamp(int64_t v, int damping) { return static_cast<int32_t>(v - waterShift(v, damping)); }

// The eight neighbours of cell i in a field w cells wide.
int64_t waterNeighbours8(const int32_t* field, int i, int w) {
    // The first operand is widened so that the whole sum is done in 64 bits. Cell i must lie at
    // least one cell inside the border.
    return int64_t{field[i - 1]} + field[i + 1] + field[i - w] + field[i + w] + field[i - w - 1] + field[i - w + 1] +
           field[i + w - 1] + field[i + w + 1];
}

// Calls visit(i) for every cell at least margin cells inside the border,
// row by row, left to right.
template <typename Visit>
void forWaterInterior(int width, int height, int margin, Visit visit) {
    for (int y = margin; y < height - margin; ++y)
        for (int x = margin; x < width - margin; ++x)
            visit(y * width + x);
}

} // namespace

CWaterRoutine::CWaterRoutine() = default;

CWaterRoutine::~CWaterRoutine() { freeFields(); }

// The member initialisers have already set both field pointers to null, so the assignment's
// freeFields call has nothing to delete.
CWaterRoutine::CWaterRoutine(const CWaterRoutine& other) { *this = other; }

CWaterRoutine& CWaterRoutine::operator=(const CWaterRoutine& other) {
    // Without this test a self-assignment would free the fields it is about to copy.
    if (this == &other)
        return *this;
    freeFields();
    m_width = other.m_width;
    m_height = other.m_height;
    m_useLight = other.m_useLight;
    m_lightArgument = other.m_lightArgument;
    m_currentPage = other.m_currentPage;
    m_damping = other.m_damping;
    const size_t cells = static_cast<size_t>(m_width) * m_height;
    for (int f = 0; f < 2; ++f) {
        // A source on which Create was never called has null fields, and the copy then keeps null
        // ones too.
        if (other.m_heights[f] != nullptr) {
            m_heights[f] = new int32_t[cells];
            std::memcpy(m_heights[f], other.m_heights[f], cells * sizeof(int32_t));
        }
    }
    return *this;
}

void CWaterRoutine::freeFields() {
    delete[] m_heights[0];
    delete[] m_heights[1];
    // Nulling the pointers lets this run again without a double delete, and null is also what the
    // other methods test for.
    m_heights[0] = m_heights[1] = nullptr;
}

void CWaterRoutine::Create(int width, int height) {
    freeFields();
    // Negative sizes become 0. The fields are then empty but not null, and the loops over them
    // visit nothing.
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    const size_t cells = static_cast<size_t>(m_width) * m_height;
    m_heights[0] = new int32_t[cells]();
    m_heights[1] = new int32_t[cells]();
    m_currentPage = 0;
}

int32_t* CWaterRoutine::newField(int page) const { return page == 0 ? m_heights[0] : m_heights[1]; }

int32_t* CWaterRoutine::oldField(int page) const { return page == 0 ? m_heights[1] : m_heights[0]; }

void CWaterRoutine::CalcWater(int page, int damping) {
    if (m_heights[0] == nullptr)
        return;
    int32_t* fresh = newField(page);
    const int32_t* old = oldField(page);
    const int w = m_width;
    forWaterInterior(m_width, m_height, 1, [&](int i) {
        // Before the write, the cell still holds its height from two steps ago. A quarter of the
        // eight neighbours' sum is twice their average, and subtracting the older height carries
        // the motion on. With a neighbour sum of 400, an old height of 0 and damping 5, the result
        // is 100 - 3 = 97.
        fresh[i] = waterDamp((waterNeighbours8(old, i, w) >> 2) - fresh[i], damping);
    });
}

void CWaterRoutine::CalcWaterBigFilter(int page, int damping) {
    if (m_heights[0] == nullptr)
        return;
    int32_t* fresh = newField(page);
    const int32_t* old = oldField(page);
    const int w = m_width;
    // The filter reaches two cells out, hence the margin of 2.
    forWaterInterior(m_width, m_height, 2, [&](int i) {
        const int64_t a = int64_t{old[i - 1]} + old[i + 1] + old[i - w] + old[i + w];
        const int64_t d = int64_t{old[i - w - 1]} + old[i - w + 1] + old[i + w - 1] + old[i + w + 1];
        const int64_t f = int64_t{old[i - 2]} + old[i + 2] + old[i - 2 * w] + old[i + 2 * w];
        const int64_t k = int64_t{old[i - 2 * w - 1]} + old[i - 2 * w + 1] + old[i + 2 * w - 1] + old[i + 2 * w + 1] +
                          old[i - w - 2] + old[i - w + 2] + old[i + w - 2] + old[i + w + 2];
        // The weights are 2 for side neighbours, 1 for diagonal ones, 1/2 for those two cells
        // straight away and 1/4 for the remaining eight, 16 in total. Shifting by 3 thus gives
        // twice the average, the same scale as CalcWater: a field of 8s gives 128 >> 3 = 16.
        fresh[i] = waterDamp((((k >> 2) + 2 * a + (f >> 1) + d) >> 3) - fresh[i], damping);
    });
}

void CWaterRoutine::SmoothWater(int page) {
    if (m_heights[0] == nullptr)
        return;
    int32_t* fresh = newField(page);
    const int32_t* old = oldField(page);
    const int w = m_width;
    forWaterInterior(m_width, m_height, 1, [&](int i) {
        // Moves the height halfway to the average of its neighbours in the other field: a
        // neighbour sum of 80 and a height of 20 give (10 + 20) / 2 = 15.
        fresh[i] = static_cast<int32_t>(((waterNeighbours8(old, i, w) >> 3) + fresh[i]) >> 1);
    });
}

void CWaterRoutine::FlattenWater() {
    if (m_heights[0] == nullptr)
        return;
    const size_t cells = static_cast<size_t>(m_width) * m_height;
    std::fill(m_heights[0], m_heights[0] + cells, 0);
    std::fill(m_heights[1], m_heights[1] + cells, 0);
}

bool CWaterRoutine::placeAtRandom(int& x, int& y, int radius) const {
    // One negative coordinate is enough to have both replaced.
    if (x >= 0 && y >= 0)
        return true;
    // The centre must leave radius + 1 cells on each side; a field that is
    // not larger than 2r + 1 has no such place.
    const long long spanX = static_cast<long long>(m_width) - 2LL * radius - 1;
    const long long spanY = static_cast<long long>(m_height) - 2LL * radius - 1;
    if (spanX <= 0 || spanY <= 0)
        return false;
    // For a width of 10 and a radius of 2 the span is 5, so x falls between 3 and 7.
    x = radius + static_cast<int>(std::rand() % spanX) + 1;
    y = radius + static_cast<int>(std::rand() % spanY) + 1;
    return true;
}

template <typename CellFn>
void CWaterRoutine::forClippedArea(int x, int y, int radius, int page, CellFn cell) {
    int32_t* field = page == 0 ? m_heights[0] : m_heights[1];
    const long long r = radius;
    // Offsets run from -r up to r - 1 and are cut so that border cells are never touched. At x =
    // 8, radius 3 and width 10, dx runs from -3 to 0, which is columns 5 to 8. A centre far
    // outside gives an empty range.
    const long long dyFrom = std::max(-r, 1LL - y);
    const long long dyTo = std::min(r, static_cast<long long>(m_height) - y - 1);
    const long long dxFrom = std::max(-r, 1LL - x);
    const long long dxTo = std::min(r, static_cast<long long>(m_width) - x - 1);
    for (long long dy = dyFrom; dy < dyTo; ++dy) {
        for (long long dx = dxFrom; dx < dxTo; ++dx) {
            const long long index = (y + dy) * m_width + (x + dx);
            cell(field[index], dx * dx + dy * dy, r * r);
        }
    }
}

void CWaterRoutine::HeightBlob(int x, int y, int radius, int height, int page) {
    if (m_heights[0] == nullptr || !placeAtRandom(x, y, radius))
        return;
    forClippedArea(x, y, radius, page, [height](int32_t& cell, long long s, long long r2) {
        // The strict comparison keeps a round disc out of the square area. Heights add up, so
        // overlapping blobs reinforce each other.
        if (s < r2)
            cell += height;
    });
}

void CWaterRoutine::HeightBox(int x, int y, int radius, int height, int page) {
    if (m_heights[0] == nullptr || !placeAtRandom(x, y, radius))
        return;
    // Fills the whole square and replaces the old heights instead of adding to them.
    forClippedArea(x, y, radius, page, [height](int32_t& cell, long long, long long) { cell = height; });
}

void CWaterRoutine::SineBlob(int x, int y, int radius, int height, int page) {
    // Radius 0 is turned away before the division by it below.
    if (m_heights[0] == nullptr || radius == 0 || !placeAtRandom(x, y, radius))
        return;
    const double ratio = 1024.0 / radius;
    // Scales squared distances so that the root taken below stays under 1024 for any cell in the
    // disc.
    const float scale = static_cast<float>(ratio * ratio);
    forClippedArea(x, y, radius, page, [scale, height](int32_t& cell, long long s, long long r2) {
        if (s < r2) {
            const float t = static_cast<float>(s) * scale;
            const int k = static_cast<int>(std::sqrt(t));
            const float c = std::cos(static_cast<float>(k));
            // The product must fit in 32 bits before the shift, which holds for heights up to
            // 32767. At the centre the cosine is 1, so a height of 800 adds 65536 * 800 >> 19 =
            // 100.
            cell += static_cast<int32_t>((c + 65535.0f) * static_cast<float>(height)) >> 19;
        }
    });
}

void CWaterRoutine::WarpBlob(int x, int y, int radius, int height, int page) {
    if (m_heights[0] == nullptr)
        return;
    // This is an integer division, so heights between -63 and 63 give a step of 0 and leave the
    // water unchanged.
    const float step = static_cast<float>(height / 64);
    forClippedArea(x, y, radius, page, [radius, step](int32_t& cell, long long s, long long r2) {
        // Adds a cone: with radius 10 and height 128 the step is 2, so the centre rises by 20 and
        // a cell 5 away by 10.
        if (s < r2)
            cell += static_cast<int32_t>((static_cast<float>(radius) - std::sqrt(static_cast<float>(s))) * step);
    });
}

template <typename PixelFn>
void CWaterRoutine::forRefractedPixels(PixelFn pixel) {
    if (m_heights[0] == nullptr)
        return;
    const int32_t* h = m_heights[0];
    const long long w = m_width;
    const long long last = w * m_height - 1;
    // Column by column rather than in pairs, so an odd width never reaches
    // the right-hand border.
    for (long long y = 1; y < m_height - 1; ++y) {
        for (long long x = 1; x < w - 1; ++x) {
            const long long i = y * w + x;
            const long long dx = int64_t{h[i]} - h[i + 1];
            const long long dy = int64_t{h[i]} - h[i + w];
            // Every 8 units of slope move the source by one pixel. In a field 100 wide, dx = 16
            // and dy = -8 give i - 100 + 2.
            const long long s = i + (dy >> 3) * w + (dx >> 3);
            // Only the index as a whole is checked, so a sideways shift may run into the next row.
            // Where it falls outside the bitmap, the destination pixel keeps its earlier content,
            // as the border pixels do.
            if (s >= 1 && s <= last)
                pixel(i, s, static_cast<int>(std::clamp<long long>(dx, INT32_MIN, INT32_MAX)));
        }
    }
}

void CWaterRoutine::DrawWaterNoLight(int, const uint32_t* source, uint32_t* destination) {
    // The two buffers must not overlap, because s may point at a pixel that has already been
    // drawn.
    forRefractedPixels([&](long long i, long long s, int) { destination[i] = source[s]; });
}

void CWaterRoutine::DrawWaterWithLight(int, int, const uint32_t* source, uint32_t* destination) {
    forRefractedPixels(
        [&](long long i, long long s, int dx) { destination[i] = GetShiftedColor(source[s], dx); });
}

uint32_t CWaterRoutine::GetShiftedColor(uint32_t colour, int shift) {
    uint32_t result = colour & 0xFF000000u;
    for (int bit = 0; bit < 24; bit += 8) {
        // A positive shift darkens and a negative one brightens, with alpha untouched: 0xFF102030
        // shifted by 24 becomes 0xFF000818.
        const long long channel = static_cast<long long>((colour >> bit) & 0xFFu) - shift;
        result |= static_cast<uint32_t>(std::clamp<long long>(channel, 0, 255)) << bit;
    }
    return result;
}

void CWaterRoutine::Render(const uint32_t* source, uint32_t* destination) {
    if (m_heights[0] == nullptr)
        return;
    if (m_useLight != 0)
        DrawWaterWithLight(m_currentPage, m_lightArgument, source, destination);
    else
        DrawWaterNoLight(m_currentPage, source, destination);
    // The step follows the drawing, so a frame shows the water as it stood before this call. The
    // page is swapped last, which makes the field just written the one the next step reads.
    CalcWater(m_currentPage, m_damping);
    m_currentPage = 1 - m_currentPage;
}
