/*
 * Each constructor ends in the pointer one, which enters the lock, and the destructor leaves it
 * once; a null pointer skips both.
 */
#include "foundation/CriticalSectionLock.h"

CriticalSectionLock::CriticalSectionLock(const CriticalSection& cs)
    : CriticalSectionLock(cs.native())
{
}

CriticalSectionLock::CriticalSectionLock(const CriticalSection* cs)
    : CriticalSectionLock(cs ? cs->native() : nullptr)
{
}

CriticalSectionLock::CriticalSectionLock(platform::CriticalSectionImpl* cs)
    : m_cs(cs)
{
    if (m_cs)
        m_cs->enter();
}

CriticalSectionLock::~CriticalSectionLock()
{
    if (m_cs)
        m_cs->leave();
}
