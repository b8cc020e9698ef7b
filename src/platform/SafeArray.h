#pragma once

#include "platform/AutomationTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One dimension of an array: its element count and the index of its first
// element.
struct SafeArrayBound {
    std::uint32_t cElements = 0;
    std::int32_t lLbound = 0;
};

// A rectangular array of numbers of one kind (VT_I2, VT_I4, VT_UI1, VT_R8)
// with one or more dimensions, each with its own lower bound. The first
// dimension varies fastest in memory. A lock keeps the array alive: Destroy
// refuses a locked array, so a holder can hand the array out without anyone
// destroying it under it.
class SafeArray {
public:
    // Null for an element kind outside the four, no dimensions, or a size
    // that cannot be held.
    static std::unique_ptr<SafeArray> Create(VARTYPE elementType, const std::vector<SafeArrayBound>& bounds);
    // S_OK and the array gone; DISP_E_ARRAYISLOCKED and the array kept while
    // it is locked; S_OK for null.
    static HRESULT Destroy(std::unique_ptr<SafeArray>& array);

    // The same kind, bounds and elements, not locked.
    std::unique_ptr<SafeArray> Copy() const;

    HRESULT Lock();
    // E_UNEXPECTED when not locked.
    HRESULT Unlock();
    int LockCount() const { return m_locks; }

    VARTYPE ElementType() const { return m_type; }
    int Dimensions() const { return static_cast<int>(m_bounds.size()); }
    // Dimension 0 is the fastest.
    const SafeArrayBound& Bound(int dimension) const { return m_bounds.at(static_cast<std::size_t>(dimension)); }
    std::size_t ElementSize() const { return m_elementSize; }
    std::size_t ElementCount() const { return m_data.size() / m_elementSize; }
    std::size_t ByteCount() const { return m_data.size(); }
    // Only for a one-dimensional array, or a two-dimensional one of which one
    // dimension has a single element: the element count; 0 otherwise.
    std::size_t VectorLength() const;

    void* Data() { return m_data.data(); }
    const void* Data() const { return m_data.data(); }
    template <class T>
    T* Elements()
    {
        return reinterpret_cast<T*>(m_data.data());
    }
    template <class T>
    const T* Elements() const
    {
        return reinterpret_cast<const T*>(m_data.data());
    }

    // The byte size of one element of the kind; 0 outside the four.
    static std::size_t SizeOf(VARTYPE elementType);

private:
    SafeArray(VARTYPE type, std::vector<SafeArrayBound> bounds, std::size_t elementSize, std::size_t count);

    VARTYPE m_type;
    std::vector<SafeArrayBound> m_bounds;
    std::size_t m_elementSize;
    std::vector<std::uint8_t> m_data;
    int m_locks = 0;
};
