#pragma once

#include "foundation/kvzXMLParseBudget.h"

#include <cstddef>
#include <string>

// Holds what libxml2 allocates on this thread, while it lives, to the
// budget of a document of fileBytes bytes: past it an allocation fails, so
// the parse stops as out of memory, and exceeded() tells the reader why.
// libxml2's allocator is one for the process; it is set once, when this
// library loads, to one that counts for the scope of the calling thread
// only, so parses on other threads are neither counted nor stopped.
class XmlParseMemory {
public:
    explicit XmlParseMemory(std::size_t fileBytes);
    ~XmlParseMemory();
    XmlParseMemory(const XmlParseMemory&) = delete;
    XmlParseMemory& operator=(const XmlParseMemory&) = delete;

    bool exceeded() const { return m_tally.exceeded(); }
    // Why the document is refused, once exceeded.
    std::wstring refusal() const { return kvzxml::parseMemoryRefusal(m_tally.budget()); }

private:
    kvzxml::ParseMemoryTally m_tally;
    kvzxml::ParseMemoryTally* m_outer;
};
