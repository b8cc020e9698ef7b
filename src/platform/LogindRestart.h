#pragma once

#include "platform/SystemRestart.h"

namespace platform {

// Restarts through systemd-logind (Reboot on org.freedesktop.login1 over
// the system bus, without asking the user); logind checks the caller's
// right to restart with polkit.
class LogindRestart : public ISystemRestart {
public:
    bool Reboot(std::wstring& error) override;
};

} // namespace platform
