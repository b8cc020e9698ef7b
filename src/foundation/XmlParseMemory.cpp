#include "foundation/XmlParseMemory.h"

#include <libxml/xmlmemory.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

thread_local XmlParseMemory* t_scope = nullptr;

void* countedMalloc(size_t size)
{
    void* p = std::malloc(size);
    if (!p || !t_scope)
        return p;
    const size_t usable = malloc_usable_size(p);
    if (!t_scope->reserve(usable)) {
        std::free(p);
        return nullptr;
    }
    t_scope->keep(reinterpret_cast<std::uintptr_t>(p), usable);
    return p;
}

void countedFree(void* p)
{
    if (p && t_scope)
        t_scope->release(reinterpret_cast<std::uintptr_t>(p));
    std::free(p);
}

void* countedRealloc(void* p, size_t size)
{
    if (!t_scope)
        return std::realloc(p, size);
    // The new block is taken whole before the old one is given back (to
    // whichever scope kept it, if any did), and counted as asked for: what
    // the allocator rounds it up to is left uncounted. The old block is
    // given back before the move, and kept again if the move fails.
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

char* countedStrdup(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(countedMalloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

// Every block stays a plain malloc block, so memory libxml2 took before the
// allocator was set, or takes on threads that count nothing, is freed alike.
const bool g_counted = xmlMemSetup(countedFree, countedMalloc, countedRealloc, countedStrdup) == 0;

} // namespace

XmlParseMemory::XmlParseMemory(std::size_t fileBytes) : m_outer(t_scope)
{
    (void)g_counted;
    m_tally.arm(kvzxml::parseMemoryBudget(fileBytes));
    t_scope = this;
}

XmlParseMemory::~XmlParseMemory()
{
    t_scope = m_outer;
}

bool XmlParseMemory::reserve(std::size_t bytes)
{
    return m_tally.take(bytes + XmlBlockTable::kEntryBytes);
}

void XmlParseMemory::cancel(std::size_t bytes)
{
    m_tally.give(bytes + XmlBlockTable::kEntryBytes);
}

void XmlParseMemory::keep(std::uintptr_t block, std::size_t bytes)
{
    // Unrecorded, for want of memory, the block stays counted for as long
    // as the scope lives.
    m_blocks.insert(block, bytes + XmlBlockTable::kEntryBytes);
}

std::size_t XmlParseMemory::release(std::uintptr_t block, XmlParseMemory** owner)
{
    for (XmlParseMemory* scope = this; scope; scope = scope->m_outer) {
        if (const std::size_t counted = scope->m_blocks.erase(block)) {
            scope->m_tally.give(counted);
            if (owner)
                *owner = scope;
            return counted;
        }
    }
    return 0;
}

void XmlParseMemory::restore(std::uintptr_t block, std::size_t counted)
{
    // Given back a moment ago on this thread, its room is still there.
    m_tally.take(counted);
    m_blocks.insert(block, counted);
}
