#pragma once

#include <vector>

// One stick of the stick filter: the pixel offsets of a short line through
// the centre pixel, in drawing order; the middle point is (0, 0).
struct spStickInfo {
    int m_numPoints = 0;
    std::vector<int> m_columnOffsets;
    std::vector<int> m_rowOffsets;
};
