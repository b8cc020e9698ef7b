/*
 * Smooths a sequence of equally sized images by blending each into a history that then serves as
 * the output. Init() has to provide the history before Apply() can work.
 */
#include "imgchain/PersistenceFilter.h"

#include "vectormath/CVectormath.h"

#include <cstring>

bool PersistenceFilter::Init(int size, int level)
{
    m_level = level;
    m_size = size;
    if (size <= 0) {
        m_history.Free();
        return false;
    }
    return m_history.Alloc(unsigned(size), 0) != nullptr;
}

bool PersistenceFilter::SetPersistence(int level)
{
    // As unsigned, -1 becomes a huge number, so one comparison refuses both ends.
    if (unsigned(level) > 7u)
        return false;
    m_level = level;
    return true;
}

void PersistenceFilter::ClearBuffer(std::uint8_t value)
{
    if (m_size != 0)
        m_history.Clear(value);
}

bool PersistenceFilter::Apply(std::uint8_t* image)
{
    // A size stored by SetSize may exceed the history allocated by Init.
    if (!image || !m_history.Ptr() || m_size <= 0 || unsigned(m_size) > m_history.GetSize())
        return false;
    if (m_level == 0)
        return true;
    std::uint8_t* history = m_history.Ptr();
    // At level 3 the weights are 10 and 6: image 80 over history 160 gives (800 + 960) / 16 = 110.
    CVectormath::PersistImage(image, history, history, m_newWeights[m_level], m_oldWeights[m_level], m_size);
    std::memcpy(image, history, std::size_t(m_size));
    return true;
}
