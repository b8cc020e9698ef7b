#pragma once

#include "platform/HandleTable.h"

#include <string>

// Operating-system helpers: folders, events, sleeping and threads.
//
// An event handle from evt_create is freed by evt_close, exactly once; until
// then it may be used from any thread. Closing a handle that is closed
// already, or was never created, answers false and frees nothing.
class osUtils {
public:
    using Handle = platform::Handle;
    using ThreadFunction = void (*)(void*);

    osUtils() = delete;

    // 1 when this call created the final folder (missing parents are created
    // on the way), else 0, also when it already existed. Both separators are
    // accepted. The text before the first separator (a drive such as "C:")
    // is never created itself.
    static int CreateDirectoryW(const wchar_t* path);
    static int CreateDirectoryW(const std::wstring& path);

    static Handle evt_create(bool manualReset, bool initialState);
    static bool evt_set(Handle handle);
    static bool evt_reset(Handle handle);
    // milliseconds -1 waits without end; true when signalled within the time.
    static bool evt_wait(Handle handle, int milliseconds);
    static bool evt_close(Handle handle);

    // 0 gives up the rest of the time slice; a negative time does not sleep.
    static void sleep(int milliseconds);

    // Starts function(argument) on a new thread; the all-ones value on failure.
    // The thread runs on its own; one still running when the process ends is
    // joined then (platform::joinThread waits for it earlier).
    static unsigned long thread_create(void* argument, ThreadFunction function);
};
