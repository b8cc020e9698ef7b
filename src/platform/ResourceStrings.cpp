#include "platform/ResourceStrings.h"

#include <map>
#include <mutex>

namespace {

std::mutex& stringTableMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::pair<HINSTANCE, UINT>, std::wstring>& stringTable()
{
    static std::map<std::pair<HINSTANCE, UINT>, std::wstring> strings;
    return strings;
}

HINSTANCE moduleOrHost(HINSTANCE module)
{
    return module ? module : platform::resources::mainModule();
}

} // namespace

namespace platform::resources {

void registerString(HINSTANCE module, UINT id, std::wstring text)
{
    std::lock_guard lock(stringTableMutex());
    stringTable()[{moduleOrHost(module), id}] = std::move(text);
}

std::wstring loadString(HINSTANCE module, UINT id)
{
    std::lock_guard lock(stringTableMutex());
    auto it = stringTable().find({moduleOrHost(module), id});
    return it == stringTable().end() ? std::wstring() : it->second;
}

} // namespace platform::resources
