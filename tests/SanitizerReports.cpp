// Linked into every test program: a sanitizer's report reaches the log
// whole.
//
// The report is written by the thread that met the fault while the others
// run on. Were one of them to end the process meanwhile (the program's main
// returning while a worker reports), the report would stop after its first
// lines, before its stacks are symbolized. Once a report has begun, the
// program's exit waits: the reporting thread ends the process itself.
#include "SanitizerReports.h"

#include <atomic>
#include <cstdlib>

#include <unistd.h>

namespace {

std::atomic<bool> g_reportBegun{false};

void awaitReport()
{
    while (g_reportBegun.load())
        pause();
}

[[maybe_unused]] const int g_awaiting = std::atexit(awaitReport);

} // namespace

bool kvztest::sanitizerReportBegun()
{
    return g_reportBegun.load();
}

// The address checker calls this as it begins a report.
extern "C" void __asan_on_error()
{
    g_reportBegun.store(true);
}
