#include "lumbo/OwnedMutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace lumbo {

OwnedMutex::OwnedMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
    pthread_mutex_init(&m_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

OwnedMutex::~OwnedMutex()
{
    pthread_mutex_destroy(&m_mutex);
}

void OwnedMutex::lock()
{
    // Refused only to the thread that holds it already: it goes on holding it.
    pthread_mutex_lock(&m_mutex);
}

void OwnedMutex::unlock()
{
    pthread_mutex_unlock(&m_mutex);
}

bool OwnedMutex::ReleaseIfOwned()
{
    // The C library's own record of the owner: asking by an unlock would
    // tell the thread checker of an unlock by a thread that holds nothing.
    if (m_mutex.__data.__owner != static_cast<int>(gettid()))
        return false;
    pthread_mutex_unlock(&m_mutex);
    return true;
}

void OwnedMutex::Condition::notify_all()
{
    m_sequence.fetch_add(1);
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_sequence), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr,
            0);
}

void OwnedMutex::Condition::waitOnce(OwnedMutex& mutex, const std::chrono::steady_clock::time_point* deadline)
{
    // Read with the mutex held: a notification after it changes the word,
    // and the wait returns at once.
    const std::uint32_t seen = m_sequence.load();
    timespec left{};
    if (deadline) {
        const auto rest = std::max(*deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{});
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(rest);
        left.tv_sec = static_cast<time_t>(seconds.count());
        left.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(rest - seconds).count());
    }
    mutex.unlock();
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_sequence), FUTEX_WAIT_PRIVATE, seen,
            deadline ? &left : nullptr, nullptr, 0);
    mutex.lock();
}

} // namespace lumbo
