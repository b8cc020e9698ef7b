#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

// Byte-wise order of variable ids as C strings (the order of strcmp); looks
// ids up without copying them.
struct VariableIdLess {
    using is_transparent = void;
    static const char* text(const std::string& id) { return id.c_str(); }
    static const char* text(const char* id) { return id; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const
    {
        return std::strcmp(text(a), text(b)) < 0;
    }
};

template <typename T>
T* VariableIdMapped(T* entry)
{
    return entry;
}

template <typename T>
T* VariableIdMapped(const std::unique_ptr<T>& entry)
{
    return entry.get();
}

// The entry of id in map; while follow is set and target gives the id an
// entry stands for (null for one that stands for nothing else), the walk
// goes on from there. Null for a null or missing id, and for a walk longer
// than the map has entries, which has come back on itself.
template <typename Map, typename Target>
auto FindThroughAliases(const Map& map, const char* id, bool follow, Target target)
{
    using Pointer = decltype(VariableIdMapped(map.begin()->second));
    std::size_t hops = 0;
    while (id) {
        auto it = map.find(id);
        if (it == map.end())
            return Pointer(nullptr);
        Pointer found = VariableIdMapped(it->second);
        const char* next = follow ? target(*found) : nullptr;
        if (!next)
            return found;
        if (++hops > map.size())
            return Pointer(nullptr);
        id = next;
    }
    return Pointer(nullptr);
}
