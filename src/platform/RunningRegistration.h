#pragma once

#include "platform/ComBase.h"

#include <cstdint>
#include <string>

// An object's place in the running object table, revoked when it goes.
class RunningRegistration {
public:
    RunningRegistration() = default;
    ~RunningRegistration() { Revoke(); }
    RunningRegistration(const RunningRegistration&) = delete;
    RunningRegistration& operator=(const RunningRegistration&) = delete;

    // Registers the object under the program id, in place of an earlier
    // registration of this holder; the table's result.
    HRESULT Register(const std::wstring& progId, void* object);
    // Waits for the callbacks on other threads that still use the object.
    void Revoke();
    bool IsRegistered() const { return m_cookie != 0; }

private:
    std::uint32_t m_cookie = 0;
};
