#pragma once

namespace kvz::os {

// True for a 32-bit process on a 64-bit kernel.
bool is64BitKernel();

// A scope in which the file-system redirection of 32-bit processes on 64-bit
// Windows is off. Linux redirects nothing, so the guard has nothing to do and
// is always valid.
class DisableWow64
{
public:
    DisableWow64();
    ~DisableWow64();
    DisableWow64(const DisableWow64&) = default;
    DisableWow64& operator=(const DisableWow64&) = default;

    // False only when turning redirection off was tried and failed.
    bool isValid() const;

private:
    bool m_valid = true;
};

} // namespace kvz::os
