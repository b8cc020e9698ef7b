#pragma once

namespace platform {

// Starts the program at path (no shell, no search of PATH) with argv (the
// program's name first, null-terminated) and this process's environment, and
// does not wait for it. Allocates nothing of its own, so a signal handler may
// call it. True when the program started.
bool startProgram(const char* path, char* const argv[]);

} // namespace platform
