#include "platform/ResourceModules.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace platform::resources {

namespace {

struct Module {
    std::wstring name; // empty for the host
    std::map<unsigned, std::wstring> strings;
    std::map<std::pair<std::wstring, unsigned>, std::string> data;
};

struct ModuleTable {
    std::mutex mutex;
    // Modules stay registered for the life of the process, so their handles
    // (the records' addresses) never dangle.
    std::map<std::wstring, std::unique_ptr<Module>> byName;
};

// Never destroyed: libraries unload while the process ends.
ModuleTable& moduleTable()
{
    static auto* table = new ModuleTable;
    return *table;
}

Module* moduleOf(ModuleTable& table, HINSTANCE handle)
{
    for (const auto& [name, record] : table.byName)
        if (reinterpret_cast<HINSTANCE>(record.get()) == handle)
            return record.get();
    return nullptr;
}

HINSTANCE handleOf(Module* module)
{
    return reinterpret_cast<HINSTANCE>(module);
}

HINSTANCE findOrAdd(const std::wstring& name)
{
    ModuleTable& table = moduleTable();
    std::lock_guard lock(table.mutex);
    auto& module = table.byName[name];
    if (!module)
        module = std::make_unique<Module>(Module{name, {}, {}});
    return handleOf(module.get());
}

thread_local HINSTANCE t_current = nullptr;

} // namespace

HINSTANCE mainModule()
{
    static const HINSTANCE host = findOrAdd(L"");
    return host;
}

HINSTANCE registerModule(const std::wstring& name)
{
    return name.empty() ? nullptr : findOrAdd(name);
}

std::wstring resourceRoot(HINSTANCE module)
{
    ModuleTable& table = moduleTable();
    std::lock_guard lock(table.mutex);
    for (const auto& [name, record] : table.byName)
        if (handleOf(record.get()) == module)
            return name.empty() ? L":/" : L":/" + name + L"/";
    return {};
}

bool setString(HINSTANCE module, unsigned id, const std::wstring& text)
{
    ModuleTable& table = moduleTable();
    std::lock_guard lock(table.mutex);
    Module* record = moduleOf(table, module);
    if (!record)
        return false;
    record->strings[id] = text;
    return true;
}

bool loadString(HINSTANCE module, unsigned id, std::wstring& text)
{
    ModuleTable& table = moduleTable();
    std::lock_guard lock(table.mutex);
    Module* record = moduleOf(table, module);
    if (!record)
        return false;
    auto it = record->strings.find(id);
    if (it == record->strings.end())
        return false;
    text = it->second;
    return true;
}

bool setData(HINSTANCE module, const std::wstring& type, unsigned id, const std::string& bytes)
{
    ModuleTable& table = moduleTable();
    std::lock_guard lock(table.mutex);
    Module* record = moduleOf(table, module);
    if (!record)
        return false;
    record->data[{type, id}] = bytes;
    return true;
}

bool loadData(HINSTANCE module, const std::wstring& type, unsigned id, std::string& bytes)
{
    ModuleTable& table = moduleTable();
    std::lock_guard lock(table.mutex);
    Module* record = moduleOf(table, module);
    if (!record)
        return false;
    auto it = record->data.find({type, id});
    if (it == record->data.end())
        return false;
    bytes = it->second;
    return true;
}

HINSTANCE currentModule()
{
    return t_current ? t_current : mainModule();
}

HINSTANCE setCurrentModule(HINSTANCE module)
{
    const HINSTANCE previous = currentModule();
    t_current = module ? module : mainModule();
    return previous;
}

} // namespace platform::resources
