#pragma once

#include "foundation/kvzMutex.h"

#include <string>

// Base of the objects that can write their internal state as files into a
// folder. Every object registers itself while it lives; dumpAll asks every
// living one to write into one folder.
class KvzStateDumper {
public:
    // Owns the registry's mutex for the library's lifetime.
    class DumpHelper {
    public:
        DumpHelper();
        ~DumpHelper();
        DumpHelper(const DumpHelper&) = delete;
        DumpHelper& operator=(const DumpHelper&) = delete;
        kvzMutex::Handle mutex() const { return m_mutex; }

    private:
        kvzMutex::Handle m_mutex;
    };

    KvzStateDumper();
    // A copy is not registered.
    KvzStateDumper(const KvzStateDumper&);
    virtual ~KvzStateDumper();
    KvzStateDumper& operator=(const KvzStateDumper&) { return *this; }

    virtual void dump(const std::wstring& folder) const = 0;

    // Every registered object's dump, with folder or, when it is empty, the
    // root path. When the registry cannot be had within a second (another
    // thread is stuck in a dump), nothing is dumped.
    static void dumpAll(const std::wstring& folder);
    static void setRootPath(const std::wstring& folder);
    static std::wstring getRootPath();

    static DumpHelper m_dumpHelper;
    static std::wstring m_rootpath;
};
