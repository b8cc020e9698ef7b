/*
 * Shifts angle images so that their centre matches the middle image of the set. RegisterAngles
 * picks the images, and RegisterImages compares a fixed window of the moving image with displaced
 * windows of the reference, then moves the whole image in place. SetImageDimensions has to come
 * first because it sizes the window and the work buffers that the other methods share; those
 * buffers also mean one object can't register two images at once.
 */
#include "imgchain/AngleRegistration.h"

#include "vectormath/CVectormath.h"

#include <algorithm>
#include <cstring>
#include <limits>

void AngleRegistration::SetImageDimensions(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    const Coordinate image{m_width, m_height};
    // A 640 x 480 image gets a 160 x 120 window at (240, 180). A side below 4 gives an empty
    // window, which RegisterImages rejects with -1.
    m_regSize = image / 4;
    m_regPos = image / 2 - m_regSize / 2;
    m_regRef.assign(std::size_t(m_regSize.product()), 0);
    m_regCand.assign(std::size_t(m_regSize.product()), 0);
    m_shiftTemp.assign(std::size_t(m_width) * std::size_t(m_height), 0);
}

bool AngleRegistration::RegisterAngles(std::uint8_t* const* images, int count, int current)
{
    if (!images || count <= 0 || current < 0 || current >= count)
        return false;
    const int middle = count / 2;
    for (int k = 0; k < count; ++k) {
        // With five images, current = 2 registers 0, 1, 3 and 4, while current = 3 registers only
        // image 3.
        const bool wanted = current == middle ? k != middle : k == current;
        // Only -1 stops the loop; a flat window or an empty search range counts as success. Images
        // shifted before a failure stay shifted.
        if (wanted && RegisterImages(images[k], images[middle]) == -1)
            return false;
    }
    return true;
}

std::int64_t AngleRegistration::RegisterImages(std::uint8_t* moving, const std::uint8_t* reference)
{
    if (!moving || !reference || m_regPos.x < 0 || m_regPos.y < 0 || m_regSize.product() <= 0)
        return -1;
    if (m_lateralSearch <= 0)
        return std::numeric_limits<std::int64_t>::max();
    // m_regRef holds the window of the moving image, while m_regCand takes the windows of the
    // reference.
    if (!GetSubImage(m_regRef.data(), moving, m_regPos, true))
        return 0;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    Coordinate bestOffset;
    bool first = true;
    // The upper ends are excluded: a search of 8 tries -8 to 7. An axial search of 0 or less tries
    // nothing, so the result stays at the largest value and no shift happens.
    for (int dx = -m_lateralSearch; dx < m_lateralSearch; ++dx)
        for (int dy = -m_axialSearch; dy < m_axialSearch; ++dy) {
            const Coordinate offset{dx, dy};
            // Only the first candidate is tested for texture. Any candidate reaching outside the
            // image ends the search with -1, before the moving image is changed.
            if (!GetSubImage(m_regCand.data(), reference, m_regPos + offset, first))
                return -1;
            first = false;
            const std::int64_t sad = CVectormath::SumAbsDiff(m_regRef.data(), m_regCand.data(), m_regSize.product());
            // On a tie the earlier offset wins, that is the smaller dx, then the smaller dy.
            if (sad < best) {
                best = sad;
                bestOffset = offset;
            }
        }
    // ShiftImage moves content against its offset, hence the negation: a best match at (3, -2)
    // moves the content 3 right and 2 up.
    ShiftImage(moving, Coordinate{} - bestOffset);
    return best;
}

bool AngleRegistration::GetSubImage(std::uint8_t* destination, const std::uint8_t* image, Coordinate pos,
                                    bool textureTest) const
{
    if (pos.x < 0 || pos.y < 0 || pos.x + m_regSize.x > m_width || pos.y + m_regSize.y > m_height)
        return false;
    std::int64_t sum = 0, squares = 0;
    for (int y = 0; y < m_regSize.y; ++y) {
        const std::uint8_t* row = image + std::size_t(pos.y + y) * std::size_t(m_width) + std::size_t(pos.x);
        std::memcpy(destination + std::size_t(y) * std::size_t(m_regSize.x), row, std::size_t(m_regSize.x));
        if (textureTest)
            for (int x = 0; x < m_regSize.x; ++x) {
                sum += row[x];
                squares += row[x] * row[x];
            }
    }
    if (!textureTest)
        return true;
    const std::int64_t n = m_regSize.product();
    const std::int64_t mean = n > 0 ? sum / n : 0;
    // Rejects dark windows and also keeps a mean of 0 out of the division below.
    if (mean <= 9)
        return false;
    // Variance over mean in whole numbers, so it must reach 4: with a mean of 20, a variance of 80
    // passes and 79 fails.
    return (squares / n - mean * mean) / mean > 3;
}

void AngleRegistration::ShiftImage(std::uint8_t* image, Coordinate offset)
{
    if (offset == Coordinate{} || !image)
        return;
    const std::size_t W = std::size_t(m_width);
    // Source and target rows overlap, so the rows are read from an untouched copy.
    std::memcpy(m_shiftTemp.data(), image, W * std::size_t(m_height));
    // Row y takes row y + dy of the copy, shifted left by dx.
    const int x0 = std::max(0, -offset.x), x1 = std::min(m_width, m_width - offset.x);
    for (int y = std::max(0, -offset.y); y < std::min(m_height, m_height - offset.y); ++y)
        if (x1 > x0)
            std::memcpy(image + std::size_t(y) * W + std::size_t(x0),
                        m_shiftTemp.data() + std::size_t(y + offset.y) * W + std::size_t(x0 + offset.x),
                        std::size_t(x1 - x0));
}
