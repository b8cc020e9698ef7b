#include "platform/RunningRegistration.h"

#include "platform/RunningObjectTable.h"

HRESULT RunningRegistration::Register(const std::wstring& progId, void* object)
{
    Revoke();
    return RunningObjectTable::Instance().Register(progId, object, &m_cookie);
}

void RunningRegistration::Revoke()
{
    if (m_cookie != 0) {
        RunningObjectTable::Instance().Revoke(m_cookie);
        m_cookie = 0;
    }
}
