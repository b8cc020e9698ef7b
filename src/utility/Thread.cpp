#include "utility/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <time.h>

namespace kvz::thread {

namespace {

constexpr std::size_t maxNameLength = 15;

void nameThread(pthread_t handle, const std::string& name)
{
    pthread_setname_np(handle, name.substr(0, maxNameLength).c_str());
}

int niceValue(Priority priority)
{
    switch (priority)
    {
    case Lowest:
        return 10;
    case Highest:
        return -10;
    default:
        return 0;
    }
}

// The kernel's id of a thread given by its pthread handle. Linux encodes the
// thread id in the thread's CPU-time clock id as ~tid << 3 | flags.
pid_t kernelThreadId(pthread_t handle)
{
    clockid_t clock = 0;
    if (pthread_getcpuclockid(handle, &clock) != 0)
        return 0;
    return static_cast<pid_t>(~(clock >> 3));
}

} // namespace

void setName(const std::string& name)
{
    nameThread(pthread_self(), name);
}

void setName(boost::thread& thread, const std::string& name)
{
    if (!thread.joinable())
        return;
    nameThread(thread.native_handle(), name);
}

bool setPriority(boost::thread& thread, Priority priority)
{
    if (!thread.joinable())
        return false;
    const pid_t tid = kernelThreadId(thread.native_handle());
    if (tid <= 0)
        return false;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), niceValue(priority)) == 0;
}

} // namespace kvz::thread
