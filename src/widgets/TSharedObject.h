#pragma once

#include "platform/ShellAllocator.h"

#include <cstring>

// Owner of one block of the shell allocator. Copies are deep: as many bytes
// as the allocator reports for the source block.
template <typename T>
class TSharedObject {
public:
    void Destroy()
    {
        platform::ShellAllocator::Free(m_object);
        m_object = nullptr;
    }

    // Takes ownership of a block of the shell allocator; a different block
    // held before is freed.
    void Attach(T* object)
    {
        if (object != m_object)
            Destroy();
        m_object = object;
    }
    T* Detach()
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }
    // Frees the held block; for shell calls that write a new one here.
    T** GetPointer()
    {
        Destroy();
        return &m_object;
    }

    operator const T*() const { return m_object; }
    bool IsValid() const { return m_object != nullptr; }

protected:
    TSharedObject() = default;
    TSharedObject(const TSharedObject& other) { Copy(other.m_object); }
    TSharedObject& operator=(const TSharedObject& other)
    {
        Copy(other.m_object);
        return *this;
    }
    ~TSharedObject() { Destroy(); }

    // Holds a copy of the block (null for null). The copy is made before the
    // held block is freed, so the source may be the held block itself.
    void Copy(const T* source)
    {
        T* copy = nullptr;
        if (source) {
            const std::size_t bytes = platform::ShellAllocator::GetSize(source);
            copy = static_cast<T*>(platform::ShellAllocator::Alloc(bytes));
            if (copy)
                std::memcpy(static_cast<void*>(copy), source, bytes);
        }
        Destroy();
        m_object = copy;
    }

    // Holds `object`, a new block, in place of the block held before.
    void Replace(T* object)
    {
        Destroy();
        m_object = object;
    }

    T* m_object = nullptr;
};
