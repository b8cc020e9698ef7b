/*
 * Keeps the process's window classes in one map keyed by lower-cased name, with a mutex held
 * around each lookup or change. Registration copies the caller's strings into the entry and points
 * the stored fields at those copies, so lookups hand out pointers into the registry.
 */
#include "platform/gui/WindowClass.h"

#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>

namespace {

constexpr size_t kMaxClassNameLength = 256;

struct RegisteredClass {
    WNDCLASSW fields;
    std::wstring name;
    std::wstring menuName;
};

// Built on first use, so classes can be registered during static initialisation.
std::mutex& classRegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::wstring, RegisteredClass>& classRegistry()
{
    static std::map<std::wstring, RegisteredClass> classes;
    return classes;
}

std::wstring foldedClassName(const wchar_t* name)
{
    std::wstring folded(name);
    for (wchar_t& c : folded)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return folded;
}

} // namespace

bool RegisterClassW(const WNDCLASSW& windowClass)
{
    const wchar_t* name = windowClass.lpszClassName;
    // A name of 256 characters passes, one of 257 fails.
    if (!name || !*name || std::wcslen(name) > kMaxClassNameLength)
        return false;
    RegisteredClass entry{windowClass, name, windowClass.lpszMenuName ? windowClass.lpszMenuName : L""};
    std::lock_guard lock(classRegistryMutex());
    auto [it, added] = classRegistry().emplace(foldedClassName(name), std::move(entry));
    if (added) {
        // Set only now, since moving the entry into the map may move the strings' characters; map
        // nodes stay put afterwards.
        it->second.fields.lpszClassName = it->second.name.c_str();
        it->second.fields.lpszMenuName = windowClass.lpszMenuName ? it->second.menuName.c_str() : nullptr;
    }
    return added;
}

// The string pointers in the answer hold until the class is unregistered.
bool GetClassInfoW(HINSTANCE, const wchar_t* className, WNDCLASSW* windowClass)
{
    if (!className || !windowClass)
        return false;
    std::lock_guard lock(classRegistryMutex());
    const auto it = classRegistry().find(foldedClassName(className));
    if (it == classRegistry().end())
        return false;
    *windowClass = it->second.fields;
    return true;
}

bool UnregisterClassW(const wchar_t* className, HINSTANCE module)
{
    if (!className)
        return false;
    std::lock_guard lock(classRegistryMutex());
    const auto it = classRegistry().find(foldedClassName(className));
    // A class registered by another module counts as not found and stays.
    if (it == classRegistry().end() || it->second.fields.hInstance != module)
        return false;
    classRegistry().erase(it);
    return true;
}

void AfxThrowResourceException()
{
    throw CResourceException();
}
