/*
 * Serves blocks from the global heap and charges each to the tally by the size the heap really
 * gave, turning every refusal into the parser's out-of-memory exception.
 */
#include "foundation/kvzXMLParseMemory.h"

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <malloc.h>
#include <new>

namespace kvzxml {

void ParseMemory::arm(std::size_t fileBytes)
{
    m_fileBytes = fileBytes;
    m_tally.arm(parseMemoryBudget(fileBytes));
}

xercesc::MemoryManager* ParseMemory::getExceptionMemoryManager()
{
    // Exceptions draw on the platform's manager, so reporting a refusal needs nothing from the
    // budget that caused it.
    return xercesc::XMLPlatformUtils::fgMemoryManager;
}

void* ParseMemory::allocate(XMLSize_t size)
{
    if (size > m_blockLimit) {
        m_blockRefused = true;
        throw xercesc::OutOfMemoryException();
    }
    // As xerces' own manager allocates, so that a block it frees is freed alike.
    void* p = ::operator new(size ? size : 1, std::nothrow);
    if (!p)
        throw xercesc::OutOfMemoryException();
    // Counted by usable size because deallocate is not told the requested size and must give back
    // the same figure.
    if (!m_tally.take(malloc_usable_size(p))) {
        ::operator delete(p);
        throw xercesc::OutOfMemoryException();
    }
    return p;
}

void ParseMemory::deallocate(void* p)
{
    if (!p)
        return;
    m_tally.give(malloc_usable_size(p));
    ::operator delete(p);
}

} // namespace kvzxml
