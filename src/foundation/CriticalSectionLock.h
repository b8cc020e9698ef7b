#pragma once

#include "foundation/CriticalSection.h"

// Enters a critical section for the lifetime of the object.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(const CriticalSection& cs);
    // A CriticalSection pointer stands wherever a platform critical section
    // pointer does; null locks nothing.
    explicit CriticalSectionLock(const CriticalSection* cs);
    // For classes that keep a bare platform critical section; null locks nothing.
    explicit CriticalSectionLock(platform::CriticalSectionImpl* cs);
    ~CriticalSectionLock();
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    platform::CriticalSectionImpl* m_cs;
};
