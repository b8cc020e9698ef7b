#include "foundation/XmlParseMemory.h"

#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

thread_local kvzxml::ParseMemoryTally* t_tally = nullptr;

void* countedMalloc(size_t size)
{
    void* p = std::malloc(size);
    if (p && t_tally && !t_tally->take(malloc_usable_size(p))) {
        std::free(p);
        return nullptr;
    }
    return p;
}

void countedFree(void* p)
{
    if (p && t_tally)
        t_tally->give(malloc_usable_size(p));
    std::free(p);
}

void* countedRealloc(void* p, size_t size)
{
    if (!t_tally)
        return std::realloc(p, size);
    // The new block is taken whole before the old one is given back: what
    // the allocator rounds it up to is left uncounted.
    const size_t before = p ? malloc_usable_size(p) : 0;
    if (!t_tally->take(size))
        return nullptr;
    void* moved = std::realloc(p, size);
    t_tally->give(moved ? before : size);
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

XmlParseMemory::XmlParseMemory(std::size_t fileBytes) : m_outer(t_tally)
{
    (void)g_counted;
    m_tally.arm(kvzxml::parseMemoryBudget(fileBytes));
    t_tally = &m_tally;
}

XmlParseMemory::~XmlParseMemory()
{
    t_tally = m_outer;
}
