#include "platform/OleException.h"

#include <cstdio>
#include <string>

namespace {

std::string oleExceptionText(HRESULT code)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "OLE error 0x%08X", static_cast<unsigned>(code));
    return buffer;
}

} // namespace

COleException::COleException(HRESULT code)
    : std::runtime_error(oleExceptionText(code)), m_code(code)
{
}
