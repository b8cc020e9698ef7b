#pragma once

// Include from exactly one source file of a test program that lays out text.
// fontconfig keeps its configuration, read when Qt first lays out text, for
// the life of the process, and so does libdbus, which Qt's X11 platform
// loads; neither is a leak of ours. The ODBC driver manager (libodbc) leaves
// small blocks of its own behind for each connection it made.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libodbc.so\n";
}
