#pragma once

#include <cstdint>
#include <vector>

// The Doppler sound's last stage before the driver, shared by the spectral
// and vector processors: a moving average of the two channels over the last
// `size` frames, and the mask that clears the low bits of each value.
class AudioSmoother
{
public:
    explicit AudioSmoother(int size = 3) { resize(size); }

    // A change of size restarts the average; a negative size smooths nothing.
    void resize(int size);
    int size() const { return m_size; }
    // Averages in place; nothing for a size of 0.
    void apply(int& a, int& b);

    // Clears the lowest `bits` of v (negative values: sets them, so that a
    // small negative value does not jump to 0 from below).
    static std::int16_t mask(int v, int bits);

private:
    int m_size = -1;
    int m_index = 0;
    int m_sumA = 0, m_sumB = 0;
    std::vector<int> m_histA, m_histB;
};
