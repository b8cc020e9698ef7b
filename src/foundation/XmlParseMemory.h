#pragma once

#include "foundation/XmlBlockTable.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Holds what libxml2 allocates on this thread, while it lives, to the
// budget of a document of fileBytes bytes: past it an allocation fails, so
// the parse stops as out of memory, and exceeded() tells the reader why.
// libxml2's allocator is one for the process; it is set once, when this
// library loads, to one that counts for the scope of the calling thread
// only, so parses on other threads are neither counted nor stopped. The
// scope counts the blocks it allocated, and only those come back to it when
// freed: a block allocated before it, or by a scope on another thread,
// frees no room in its budget.
class XmlParseMemory {
public:
    explicit XmlParseMemory(std::size_t fileBytes);
    ~XmlParseMemory();
    XmlParseMemory(const XmlParseMemory&) = delete;
    XmlParseMemory& operator=(const XmlParseMemory&) = delete;

    bool exceeded() const { return m_exceeded; }
    // Why the document is refused, once exceeded.
    std::wstring refusal() const;

private:
    // The allocator's side, in the source beside it. reserve counts bytes
    // against the budget (false when they would pass it) and cancel takes
    // them back; keep records a block reserved for, counted as the
    // allocator says its size is (the table's record with it); release
    // gives back the bytes of a block this scope, or a scope this one lies
    // within, kept (and says which scope and how many), and restore keeps
    // such a block again. Blocks are named by their addresses, which
    // outlive them.
    friend struct XmlParseMemoryHooks;
    bool reserve(std::size_t bytes);
    void cancel(std::size_t bytes);
    void keep(std::uintptr_t block, std::size_t reserved);
    std::size_t release(std::uintptr_t block, XmlParseMemory** owner = nullptr);
    void restore(std::uintptr_t block, std::size_t counted);

    // Counted on the scope's own thread only, with no atomic step: the
    // allocator's every call passes here.
    const std::size_t m_budget;
    std::size_t m_used = 0;
    bool m_exceeded = false;
    XmlBlockTable m_blocks;
    XmlParseMemory* m_outer;
};
