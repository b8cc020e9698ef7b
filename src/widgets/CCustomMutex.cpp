#include "widgets/CCustomMutex.h"

#include "platform/NamedObjects.h"

CCustomMutex::~CCustomMutex()
{
    if (m_handle)
        platform::named::closeHandle(m_handle);
    m_handle = nullptr;
}

int CCustomMutex::Create(SECURITY_ATTRIBUTES* attributes, int initialOwner, const wchar_t* name)
{
    (void)attributes;
    if (m_handle)
        return 0;
    m_handle = platform::named::createMutex(name, initialOwner != 0);
    return m_handle ? 1 : 0;
}
