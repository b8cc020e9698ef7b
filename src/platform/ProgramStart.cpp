#include "platform/ProgramStart.h"

#include <spawn.h>
#include <sys/types.h>

// The C library declares it with C linkage (unistd.h under _GNU_SOURCE);
// this must match wherever both are seen.
extern "C" char** environ;

namespace platform {

bool startProgram(const char* path, char* const argv[])
{
    pid_t pid = 0;
    return path && argv && posix_spawn(&pid, path, nullptr, nullptr, argv, environ) == 0;
}

} // namespace platform
