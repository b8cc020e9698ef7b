#pragma once

#include <csignal>

// Linux has no minidump. The dump is our own crash report: a text file with
// the signal, the faulting address and a symbolised backtrace of the
// calling thread (function names as the dynamic symbol table gives them,
// mangled; `c++filt` reads them). Executables link with -rdynamic so that
// their own functions are named too.

// The fault being handled: what a signal handler receives.
struct EXCEPTION_POINTERS {
    int signal = 0;
    siginfo_t* info = nullptr;
    void* context = nullptr;
};

enum MINIDUMP_TYPE : int {
    MiniDumpNormal = 0x0,
    MiniDumpWithDataSegs = 0x1,
    MiniDumpWithFullMemory = 0x2,
    MiniDumpWithHandleData = 0x4,
};

namespace MemoryDumper {

// Writes the report into file (replaced when it exists). Without exception
// the report is of the calling thread at this point and the call returns
// normally. Safe to call from a signal handler when file is ready-made: it
// allocates nothing. Fails silently (no file, or an incomplete one).
void GenerateMiniDump(const wchar_t* file, EXCEPTION_POINTERS* exception, MINIDUMP_TYPE type);
// The same with a ready UTF-8 path: allocates nothing, for signal handlers.
void GenerateMiniDump(const char* file, EXCEPTION_POINTERS* exception, MINIDUMP_TYPE type);

// Installs handlers for the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) that write the report into file and then let the signal end the
// process as it would have. A later call replaces the file.
void InstallCrashHandler(const wchar_t* file, MINIDUMP_TYPE type);

} // namespace MemoryDumper
