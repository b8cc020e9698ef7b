#pragma once

#include <mutex>

namespace platform {

// The in-process lock that the owning thread may enter again.
class CriticalSectionImpl {
public:
    CriticalSectionImpl() = default;
    CriticalSectionImpl(const CriticalSectionImpl&) = delete;
    CriticalSectionImpl& operator=(const CriticalSectionImpl&) = delete;

    void enter() { m_mutex.lock(); }
    bool tryEnter() { return m_mutex.try_lock(); }
    void leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace platform
