#include "imgchain/AudioSmoother.h"

#include <algorithm>

void AudioSmoother::resize(int size)
{
    size = std::max(size, 0);
    if (size == m_size)
        return;
    m_size = size;
    m_index = 0;
    m_sumA = m_sumB = 0;
    m_histA.assign(std::size_t(size), 0);
    m_histB.assign(std::size_t(size), 0);
}

void AudioSmoother::apply(int& a, int& b)
{
    if (m_size == 0)
        return;
    const std::size_t j = std::size_t(m_index % m_size);
    m_sumA += a - m_histA[j];
    m_sumB += b - m_histB[j];
    m_histA[j] = a;
    m_histB[j] = b;
    a = m_sumA / m_size;
    b = m_sumB / m_size;
    m_index = m_index >= 32767 ? 0 : m_index + 1;
}

std::int16_t AudioSmoother::mask(int v, int bits)
{
    const int m = (0xFFFF << std::clamp(bits, 0, 16)) & 0xFFFF;
    return std::int16_t(v < 0 ? (v | ~m) : (v & m));
}
