#pragma once

#include "sysutil/MemoryBlock.h"

#include <cstdint>

// Frame persistence: each image is blended with the running history in
// sixteenths, the weight of the history growing with the level (0 to 7;
// level 0 passes images through).
class PersistenceFilter {
public:
    PersistenceFilter() = default;
    PersistenceFilter(const PersistenceFilter&) = default;
    PersistenceFilter& operator=(const PersistenceFilter&) = default;

    // False when the history cannot be had; level and size are set anyway.
    bool Init(int size, int level);
    // Accepts 0 to 7; anything else is refused and keeps the level.
    bool SetPersistence(int level);
    int GetPersistence() const { return m_level; }
    // Stores a size without reallocating.
    void SetSize(int size) { m_size = size; }
    void ClearBuffer(std::uint8_t value);
    // Blends image into the history and writes the result back into image.
    // False without a history.
    bool Apply(std::uint8_t* image);

private:
    static constexpr std::uint8_t m_newWeights[8] = {0, 14, 12, 10, 8, 6, 4, 2};
    static constexpr std::uint8_t m_oldWeights[8] = {0, 2, 4, 6, 8, 10, 12, 14};

    int m_level = 1;
    int m_size = 0;
    MemoryBlock m_history;
};
