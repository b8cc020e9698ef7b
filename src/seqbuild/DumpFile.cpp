/*
 * Names, joins and opens dump files, handing back a handle that closes itself.
 */
#include "seqbuild/DumpFile.h"

#include "foundation/strUtil.h"
#include "platform/Utf8.h"

#include <ctime>

namespace DumpFile {

std::wstring timeStamp()
{
    return std::to_wstring(static_cast<long long>(std::time(nullptr)));
}

std::wstring path(const std::wstring& folder, const std::wstring& name)
{
    std::wstring joined = folder + L"/" + name;
    strUtil::findandreplace(joined, L"//", L"/");
    return joined;
}

Ptr open(const std::wstring& path, const char* mode)
{
    // unique_ptr skips its deleter for null, so a failed open never reaches fclose.
    return Ptr(std::fopen(platform::toUtf8(path).c_str(), mode));
}

} // namespace DumpFile
