#pragma once

#include <cstddef>
#include <cstdint>

struct EXCEPTION_POINTERS;
namespace platform {
struct Mapping;
}

// What the crash log says of the process beyond the fault itself: gathered
// when the handler is installed.
struct CrashFacts {
    char executablePath[4096] = {};
    char executableName[256] = {};   // file name
    char executableStem[256] = {};   // without extension
    char executableFolder[4096] = {}; // ends with '/'
    char userName[256] = {};
    char osName[512] = {};
    char osVersion[64] = {};
    int processors = 0;
    double processStart = 0;  // seconds since 1970, UTC
    long utcOffset = 0;       // seconds east of UTC
};

// A local calendar time for the report's texts.
struct CrashTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    static CrashTime fromUnix(double seconds, long utcOffset);
};

// Writes the crash log: UTF-16LE with a byte-order mark, each line formatted
// into a fixed buffer of 8192 code units that is written out once it holds
// more than 7168. No allocation, no lock.
class CrashLog {
public:
    // path is UTF-8; false when the file cannot be created.
    bool write(const char* path, const char* baseName, const EXCEPTION_POINTERS& exception, const CrashFacts& facts,
               double now);
    // A fault of the report's own while write runs: what the log holds so
    // far goes to the file, with a line that says why it ends there.
    void cutShort(int signal);

    // The state of one walk over the loaded modules.
    struct ModuleWalk;

private:
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void append(const char* utf8, size_t length);
    void flush();

    void writeHeader(const EXCEPTION_POINTERS& exception, const CrashFacts& facts, double now);
    void writeMemory();
    void writeContext(const EXCEPTION_POINTERS& exception);
    void writeStack(uint64_t stackPointer);
    void writeModules(const CrashFacts& facts);
    void writeModule(ModuleWalk& walk);
    static bool visitModule(const platform::Mapping& mapping, void* context);

    int m_fd = -1;
    char16_t m_buffer[8192] = {};
    size_t m_count = 0;
};
