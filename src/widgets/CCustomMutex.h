#pragma once

#include "platform/HandleTable.h"
#include "platform/SecurityAttributes.h"

#include <atomic>
#include <cstdint>

// A mutex with a name: objects created with one name share one mutex. It
// counts the priority waiters pending on it, so that ordinary locks can
// step aside for them.
class CCustomMutex {
public:
    CCustomMutex() = default;
    virtual ~CCustomMutex();
    CCustomMutex(const CCustomMutex&) = delete;
    CCustomMutex& operator=(const CCustomMutex&) = delete;

    // 1 when the mutex was created or opened; 0 on failure and when this
    // object already holds one (which it keeps).
    int Create(SECURITY_ATTRIBUTES* attributes, int initialOwner, const wchar_t* name);

    platform::Handle GetHandle() const { return m_handle; }
    int32_t PriorityWaiters() const { return m_priorityWaiters.load(); }
    void AddPriorityWaiter() { ++m_priorityWaiters; }
    void RemovePriorityWaiter() { --m_priorityWaiters; }

private:
    platform::Handle m_handle = nullptr;
    std::atomic<int32_t> m_priorityWaiters{0};
};
