#pragma once

#include "foundation/TableEntry.h"

#include <atomic>
#include <string>
#include <vector>

// The process-wide table of user-visible texts, looked up by key, and the
// translator that the host program may install.
//
// Look-ups may run on several threads at once; the table takes its own lock.
// Pointers handed out stay valid until the next load or unload.
class KvzTString {
public:
    using TranslateFn = const wchar_t* (*)(const wchar_t*);

    KvzTString() = default;
    KvzTString(const KvzTString&) = default;
    KvzTString& operator=(const KvzTString&) = default;
    virtual ~KvzTString() = default;

    // Replaces the table with the file's entries. False when the file does
    // not open (the table is then empty) or when a key occurs twice (the
    // first value is kept and the rest of the file is still read).
    static bool loadStringTable(const std::wstring& path);
    static void unloadStringTable();

    // The text of key; a key that is not in the table gets the placeholder
    // "[!key!]", which is added to the table.
    static const wchar_t* get(const char* key, bool translate);

    // Every entry, in ascending key order.
    static void getTableEntries(std::vector<const TableEntry*>& entries);

    // Null removes the translator.
    static void setTranslator(TranslateFn fn);
    static const wchar_t* translate(const wchar_t* text);

private:
    static std::atomic<TranslateFn> _translateFn;
};
