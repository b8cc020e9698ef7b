#pragma once

#include "platform/ComBase.h"

#include <cstddef>

// The component objects' enumerator of texts, as the auto-complete sources
// hand them out: each text comes in memory of the task allocator, which the
// caller frees with CoTaskMemFree.

// {00000101-0000-0000-C000-000000000046}
inline constexpr IID IID_IEnumString{0x00000101, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IEnumString : public IUnknown {
public:
    // Up to count texts into strings; the number given into *fetched when
    // asked. S_OK when count were given, else S_FALSE.
    virtual HRESULT Next(unsigned long count, wchar_t** strings, unsigned long* fetched) = 0;
    virtual HRESULT Skip(unsigned long count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumString** copy) = 0;
};

// The task allocator: null when no memory could be had. Freeing null does
// nothing.
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* memory);
