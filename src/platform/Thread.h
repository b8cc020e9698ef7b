#pragma once

namespace platform {

using ThreadFunction = void (*)(void*);

inline constexpr unsigned long kInvalidThreadHandle = ~0UL;

// Starts function(argument) on a new thread with the default stack size and
// returns a handle value for it (never 0), or kInvalidThreadHandle.
// Threads that are still running when the process ends are joined then.
unsigned long startThread(ThreadFunction function, void* argument);

// Waits until the thread has ended. False for a handle never handed out
// and for the calling thread's own handle.
bool joinThread(unsigned long handle);

} // namespace platform
