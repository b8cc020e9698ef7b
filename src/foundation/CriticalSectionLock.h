#pragma once

#include "foundation/CriticalSection.h"

// Enters a critical section for the lifetime of the object. Defined here so
// that short locked sections on hot paths cost no call of their own.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(const CriticalSection& cs) : CriticalSectionLock(cs.native()) {}
    // A CriticalSection pointer stands wherever a platform critical section
    // pointer does; null locks nothing.
    explicit CriticalSectionLock(const CriticalSection* cs) : CriticalSectionLock(cs ? cs->native() : nullptr) {}
    // For classes that keep a bare platform critical section; null locks nothing.
    explicit CriticalSectionLock(platform::CriticalSectionImpl* cs) : m_cs(cs)
    {
        if (m_cs)
            m_cs->enter();
    }
    ~CriticalSectionLock()
    {
        if (m_cs)
            m_cs->leave();
    }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    platform::CriticalSectionImpl* m_cs;
};
