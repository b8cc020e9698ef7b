#pragma once

#include <cstdio>
#include <memory>
#include <string>

// The files the sequencer tables write into the state-dump folder.
namespace DumpFile {

struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using Ptr = std::unique_ptr<std::FILE, Closer>;

// The current time in whole seconds since 1 January 1970, as the tables'
// dump files begin their names with it.
std::wstring timeStamp();

// folder joined with name by the native separator, doubled separators
// collapsed.
std::wstring path(const std::wstring& folder, const std::wstring& name);

// Opens the file; null when it cannot be created (a dump is then skipped
// without a report).
Ptr open(const std::wstring& path, const char* mode);

} // namespace DumpFile
