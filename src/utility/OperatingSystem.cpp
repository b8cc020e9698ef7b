#include "utility/OperatingSystem.h"

#include <cstring>
#include <sys/utsname.h>

namespace kvz::os {

bool is64BitKernel()
{
    if constexpr (sizeof(void*) == 8)
        return false;
    utsname name{};
    if (uname(&name) != 0)
        return false;
    return std::strstr(name.machine, "64") != nullptr;
}

DisableWow64::DisableWow64() = default;

DisableWow64::~DisableWow64() = default;

bool DisableWow64::isValid() const
{
    return m_valid;
}

} // namespace kvz::os
