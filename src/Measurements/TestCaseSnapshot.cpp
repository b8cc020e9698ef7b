/*
 * Locates the test case folder and picks picture names in it by probing numbers in ascending
 * order.
 */
#include "Measurements/TestCaseSnapshot.h"

#include "platform/FileName.h"
#include "platform/WideFormat.h"
#include "sysutil/kvzPath.h"

#include <filesystem>
#include <system_error>

namespace TestCaseSnapshot {

std::wstring Folder()
{
    return kvzPath::getPath(kvzPath::Dump, L"tests/");
}

std::wstring NextFreeName(const std::wstring& folder, const wchar_t* format)
{
    constexpr int kLast = 99;
    // Probes 0 to 98 only; 99 is returned untested. A failed existence check also counts as a free
    // name.
    for (int n = 0; n < kLast; ++n) {
        const std::wstring name = platform::wformat(format, n);
        std::error_code error;
        if (!std::filesystem::exists(platform::toPath(folder) / platform::toPath(name), error))
            return name;
    }
    return platform::wformat(format, kLast);
}

} // namespace TestCaseSnapshot
