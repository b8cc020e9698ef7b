#include "platform/ThreadId.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

uint32_t CurrentThreadId()
{
    // Kernel thread ids are bounded by pid_max (at most 2^22), so they fit.
    thread_local const uint32_t id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id;
}

} // namespace platform
