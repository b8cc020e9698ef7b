#pragma once

#include "imgchain/Coordinate.h"

#include <cstdint>
#include <vector>

// Aligns the angle images of a compound cycle to its middle image by block
// matching a window in the image centre: every offset of the search range
// is scored by the sum of absolute differences and the moving image is
// shifted back by the best one. A window without texture is not matched,
// so flat images are never shifted.
class AngleRegistration {
public:
    // Window of a quarter of each side, centred; buffers for that window
    // and a width x height shift copy.
    void SetImageDimensions(int width, int height);
    void SetSearch(int lateral, int axial)
    {
        m_lateralSearch = lateral;
        m_axialSearch = axial;
    }

    // Registers image `current`, or every other image when `current` is the
    // middle one, to images[count / 2]. False when a registration failed.
    bool RegisterAngles(std::uint8_t* const* images, int count, int current);
    // The smallest sum of absolute differences after shifting `moving`; 0
    // when its window lacks texture (nothing shifted); -1 on failure; the
    // largest 64-bit value for an empty search range (nothing shifted).
    std::int64_t RegisterImages(std::uint8_t* moving, const std::uint8_t* reference);
    // Copies the window at pos; false when it does not lie inside the image,
    // or, with the texture test, when the window is too flat or too dark.
    bool GetSubImage(std::uint8_t* destination, const std::uint8_t* image, Coordinate pos, bool textureTest) const;
    // Moves the content by (-offset.x, -offset.y); pixels left uncovered keep their values.
    void ShiftImage(std::uint8_t* image, Coordinate offset);

    Coordinate WindowPosition() const { return m_regPos; }
    Coordinate WindowSize() const { return m_regSize; }

private:
    int m_width = 0;
    int m_height = 0;
    int m_lateralSearch = 0;
    int m_axialSearch = 0;
    Coordinate m_regPos, m_regSize;
    std::vector<std::uint8_t> m_regRef, m_regCand, m_shiftTemp;
};
