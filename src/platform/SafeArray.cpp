#include "platform/SafeArray.h"

#include <limits>
#include <new>

std::size_t SafeArray::SizeOf(VARTYPE elementType)
{
    switch (elementType) {
    case VT_UI1:
        return 1;
    case VT_I2:
        return 2;
    case VT_I4:
        return 4;
    case VT_R8:
        return 8;
    default:
        return 0;
    }
}

SafeArray::SafeArray(VARTYPE type, std::vector<SafeArrayBound> bounds, std::size_t elementSize, std::size_t count)
    : m_type(type), m_bounds(std::move(bounds)), m_elementSize(elementSize), m_data(count * elementSize, 0)
{
}

std::unique_ptr<SafeArray> SafeArray::Create(VARTYPE elementType, const std::vector<SafeArrayBound>& bounds)
{
    const std::size_t size = SizeOf(elementType);
    if (size == 0 || bounds.empty())
        return nullptr;
    std::size_t count = 1;
    // Arrays of several gigabytes are no frames: refuse them rather than
    // let the product wrap.
    constexpr std::size_t kMaxBytes = std::size_t{1} << 31;
    for (const SafeArrayBound& bound : bounds) {
        if (bound.cElements != 0 && count > kMaxBytes / size / bound.cElements)
            return nullptr;
        count *= bound.cElements;
    }
    try {
        return std::unique_ptr<SafeArray>(new SafeArray(elementType, bounds, size, count));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HRESULT SafeArray::Destroy(std::unique_ptr<SafeArray>& array)
{
    if (array && array->m_locks > 0)
        return DISP_E_ARRAYISLOCKED;
    array.reset();
    return S_OK;
}

std::unique_ptr<SafeArray> SafeArray::Copy() const
{
    auto copy = std::unique_ptr<SafeArray>(new SafeArray(m_type, m_bounds, m_elementSize, 0));
    copy->m_data = m_data;
    return copy;
}

HRESULT SafeArray::Lock()
{
    ++m_locks;
    return S_OK;
}

HRESULT SafeArray::Unlock()
{
    if (m_locks == 0)
        return E_UNEXPECTED;
    --m_locks;
    return S_OK;
}

std::size_t SafeArray::VectorLength() const
{
    if (m_bounds.size() == 1)
        return m_bounds[0].cElements;
    if (m_bounds.size() == 2) {
        if (m_bounds[0].cElements == 1)
            return m_bounds[1].cElements;
        if (m_bounds[1].cElements == 1)
            return m_bounds[0].cElements;
    }
    return 0;
}
