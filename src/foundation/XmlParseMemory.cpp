#include "foundation/XmlParseMemory.h"

#include "foundation/kvzXMLParseBudget.h"

#include <libxml/xmlmemory.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

// Read at every allocation: the library is loaded with the program, so its
// thread's pointer lies at a fixed offset from the thread's own.
thread_local XmlParseMemory* t_scope __attribute__((tls_model("initial-exec"))) = nullptr;

std::size_t usableSize(std::uintptr_t block)
{
    return malloc_usable_size(reinterpret_cast<void*>(block));
}

} // namespace

// The allocator's side is defined inline here, its only caller, so that
// the allocator's every call runs through it without a call of its own.
struct XmlParseMemoryHooks {
    // A block is taken only once its bytes are reserved; whatever the
    // allocator rounds it up to is counted with it.
    static void* allocate(size_t size)
    {
        if (!t_scope)
            return std::malloc(size);
        if (!t_scope->reserve(size))
            return nullptr;
        void* p = std::malloc(size);
        if (!p) {
            t_scope->cancel(size);
            return nullptr;
        }
        t_scope->keep(reinterpret_cast<std::uintptr_t>(p), size);
        return p;
    }

    static void free(void* p)
    {
        if (p && t_scope)
            t_scope->release(reinterpret_cast<std::uintptr_t>(p));
        std::free(p);
    }

    // The new block is taken whole before the old one is given back (to
    // whichever scope kept it, if any did). The old block is given back
    // before the move, and kept again if the move fails.
    static void* reallocate(void* p, size_t size)
    {
        if (!t_scope)
            return std::realloc(p, size);
        if (!t_scope->reserve(size))
            return nullptr;
        const std::uintptr_t old = reinterpret_cast<std::uintptr_t>(p);
        XmlParseMemory* owner = nullptr;
        const std::size_t counted = old ? t_scope->release(old, &owner) : 0;
        void* moved = std::realloc(p, size);
        if (!moved) {
            t_scope->cancel(size);
            if (owner)
                owner->restore(old, counted);
            return nullptr;
        }
        t_scope->keep(reinterpret_cast<std::uintptr_t>(moved), size);
        return moved;
    }

    static char* duplicate(const char* text)
    {
        const size_t size = std::strlen(text) + 1;
        auto* copy = static_cast<char*>(allocate(size));
        if (copy)
            std::memcpy(copy, text, size);
        return copy;
    }
};

namespace {

// Every block stays a plain malloc block, so memory libxml2 took before the
// allocator was set, or takes on threads that count nothing, is freed alike.
const bool g_counted = xmlMemSetup(XmlParseMemoryHooks::free, XmlParseMemoryHooks::allocate,
                                   XmlParseMemoryHooks::reallocate, XmlParseMemoryHooks::duplicate)
                    == 0;

} // namespace

XmlParseMemory::XmlParseMemory(std::size_t fileBytes)
    : m_budget(kvzxml::parseMemoryBudget(fileBytes)), m_outer(t_scope)
{
    (void)g_counted;
    t_scope = this;
}

XmlParseMemory::~XmlParseMemory()
{
    t_scope = m_outer;
}

std::wstring XmlParseMemory::refusal() const
{
    return kvzxml::parseMemoryRefusal(m_budget);
}

inline bool XmlParseMemory::reserve(std::size_t bytes)
{
    const std::size_t counted = bytes + XmlBlockTable::kEntryBytes;
    if (counted < bytes || counted > m_budget - std::min(m_budget, m_used)) {
        m_exceeded = true;
        return false;
    }
    m_used += counted;
    return true;
}

inline void XmlParseMemory::cancel(std::size_t bytes)
{
    m_used -= std::min(m_used, bytes + XmlBlockTable::kEntryBytes);
}

inline void XmlParseMemory::keep(std::uintptr_t block, std::size_t reserved)
{
    // Unrecorded, where it cannot be marked, the block stays counted for as
    // long as the scope lives.
    const std::size_t usable = usableSize(block);
    m_used += usable - std::min(usable, reserved);
    m_blocks.insert(block);
}

inline std::size_t XmlParseMemory::release(std::uintptr_t block, XmlParseMemory** owner)
{
    for (XmlParseMemory* scope = this; scope; scope = scope->m_outer) {
        if (scope->m_blocks.erase(block)) {
            const std::size_t counted = usableSize(block) + XmlBlockTable::kEntryBytes;
            scope->m_used -= std::min(scope->m_used, counted);
            if (owner)
                *owner = scope;
            return counted;
        }
    }
    return 0;
}

inline void XmlParseMemory::restore(std::uintptr_t block, std::size_t counted)
{
    // Given back a moment ago on this thread, its room is still there.
    m_used += counted;
    m_blocks.insert(block);
}
