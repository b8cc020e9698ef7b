#pragma once

#include "foundation/CriticalSection.h"
#include "foundation/CriticalSectionLock.h"

#include <algorithm>
#include <vector>

// A list of registered consumers, each at most once, in registration order.
// The provider never owns or deletes them. The lock guards the list only;
// it is never copied.
template <typename Consumer>
class IProvider {
public:
    IProvider() = default;
    IProvider(const IProvider& other) { CopyConsumers(other); }
    IProvider& operator=(const IProvider& other)
    {
        if (this != &other)
            CopyConsumers(other);
        return *this;
    }
    ~IProvider() = default;

    void AddConsumer(Consumer* consumer)
    {
        CriticalSectionLock guard(m_lock);
        if (consumer && std::find(m_consumers.begin(), m_consumers.end(), consumer) == m_consumers.end())
            m_consumers.push_back(consumer);
    }

    void RemoveConsumer(Consumer* consumer)
    {
        CriticalSectionLock guard(m_lock);
        auto found = std::find(m_consumers.begin(), m_consumers.end(), consumer);
        if (found != m_consumers.end())
            m_consumers.erase(found);
    }

    // Own lock first, then the other's: two providers copying from each
    // other on two threads at once are not supported.
    void CopyConsumers(const IProvider& other)
    {
        CriticalSectionLock guard(m_lock);
        CriticalSectionLock otherGuard(other.m_lock);
        m_consumers = other.m_consumers;
    }

protected:
    // For callers that hold the lock.
    const std::vector<Consumer*>& GetConsumers() const { return m_consumers; }
    const CriticalSection& GetLock() const { return m_lock; }

private:
    std::vector<Consumer*> m_consumers;
    CriticalSection m_lock;
};
