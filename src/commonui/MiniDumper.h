#pragma once

#include "sysutil/MemoryDumper.h"

#include <cstddef>
#include <cstdint>

// The crash report. Constructing one MiniDumper (the host does so at start,
// after its logger runs) installs the fault handler; a fault that nothing
// handles then writes, into the logger's current folder, a crash log
// (UTF-16LE), a dump through MemoryDumper and, unless a debugger is
// attached, crashreport.ini beside the executable, and starts the
// crash-report program, which zips what the ini lists.
//
// Everything the handler needs from outside (profile values, names, the log
// folder, the time zone's offset) is read when the handler is installed:
// the handler itself allocates nothing and takes no lock.
class MiniDumper {
public:
    MiniDumper();

    static void SetUnhandledExceptionFilter();
    // Writes the report once per process; 1 when the crash-report program
    // started (the process is to end), else 0.
    static int TopLevelFilter(EXCEPTION_POINTERS* exception);

    // "<name>_MMDDYYYY_HHMMSS" with the seconds in two-second steps.
    static void FormatBaseName(char* out, size_t size, const char* executableName, int year, int month, int day,
                               int hour, int minute, int second);
    // The exception's description for the first line of the crash log.
    static const char* DescribeException(uint32_t code);
};
