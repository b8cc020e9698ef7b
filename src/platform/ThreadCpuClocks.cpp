#include "platform/ThreadCpuClocks.h"

#include <mutex>
#include <utility>

#include <pthread.h>
#include <time.h>

namespace platform {

namespace {

struct ThreadCpuClocksEntry {
    std::string role;
    clockid_t clock;
};

struct ThreadCpuClocksRegistry {
    std::mutex mutex;
    long next = 1;
    std::map<long, ThreadCpuClocksEntry> running;
    std::map<std::string, double> ended;
};

// Never destroyed: threads of objects that outlive main (a device left open
// until exit) still leave it as they end.
ThreadCpuClocksRegistry& threadCpuClocksRegistry()
{
    static ThreadCpuClocksRegistry* const registry = new ThreadCpuClocksRegistry;
    return *registry;
}

double threadCpuClocksSeconds(clockid_t clock)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return 0.0;
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

ThreadCpuClocks::Enrolment::Enrolment(const std::string& role)
{
    // The kernel keeps 15 bytes of a thread's name.
    pthread_setname_np(pthread_self(), role.substr(0, 15).c_str());
    clockid_t clock{};
    if (pthread_getcpuclockid(pthread_self(), &clock) != 0)
        return;
    ThreadCpuClocksRegistry& registry = threadCpuClocksRegistry();
    std::lock_guard lock(registry.mutex);
    m_id = registry.next++;
    registry.running.emplace(m_id, ThreadCpuClocksEntry{role, clock});
}

ThreadCpuClocks::Enrolment::~Enrolment()
{
    if (m_id == 0)
        return;
    ThreadCpuClocksRegistry& registry = threadCpuClocksRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.running.find(m_id);
    if (it == registry.running.end())
        return;
    // Read while the thread still runs: its clock goes with it.
    registry.ended[it->second.role] += threadCpuClocksSeconds(it->second.clock);
    registry.running.erase(it);
}

std::map<std::string, double> ThreadCpuClocks::totals()
{
    ThreadCpuClocksRegistry& registry = threadCpuClocksRegistry();
    // Held while the running threads' clocks are read: none of them can
    // leave the registry, and so end, in between.
    std::lock_guard lock(registry.mutex);
    std::map<std::string, double> sums = registry.ended;
    for (const auto& [id, entry] : registry.running)
        sums[entry.role] += threadCpuClocksSeconds(entry.clock);
    return sums;
}

} // namespace platform
