#pragma once

#include <mutex>
#include <utility>

namespace platform {

// A process-wide value that tests or a library replace at run time (a
// factory, a default clock), read and written under its own lock.
template <typename Value>
class SwappableHook {
public:
    Value get() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_value;
    }
    void set(Value value)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_value = std::move(value);
    }

private:
    mutable std::mutex m_lock;
    Value m_value{};
};

} // namespace platform
