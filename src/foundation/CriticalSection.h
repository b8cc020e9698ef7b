#pragma once

#include "platform/CriticalSectionImpl.h"

// A lock for the threads of one process; the owning thread may enter it
// again. Lock it through CriticalSectionLock.
class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection(); // must not be held by any thread
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Lets the object stand wherever a bare platform critical section is expected.
    platform::CriticalSectionImpl* native() const { return &m_cs; }
    operator platform::CriticalSectionImpl*() const { return &m_cs; }

private:
    mutable platform::CriticalSectionImpl m_cs;
};
