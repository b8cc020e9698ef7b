#pragma once

#include <memory>
#include <string>

// Restarting the machine so that scheduled boot commands take effect.
namespace platform {

class ISystemRestart {
public:
    virtual ~ISystemRestart() = default;
    // Asks for a restart; false with a reason when it was refused.
    virtual bool Reboot(std::wstring& error) = 0;
};

// The restart the system uses: systemd-logind's unless another was
// installed (tests install one that records). Installing null goes back to
// the default.
std::shared_ptr<ISystemRestart> GetSystemRestart();
void SetSystemRestart(std::shared_ptr<ISystemRestart> restart);

} // namespace platform
