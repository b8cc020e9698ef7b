#pragma once

#include "platform/ItemIdList.h"
#include "platform/ShellAllocator.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

// Item id lists built by hand for tests, freed through the shell allocator.
struct ShellBlockDeleter {
    void operator()(void* block) const { platform::ShellAllocator::Free(block); }
};
using OwnedItemIdList = std::unique_ptr<_ITEMIDLIST, ShellBlockDeleter>;

inline OwnedItemIdList makeItemIdList(std::initializer_list<std::string_view> elements)
{
    std::string bytes;
    for (std::string_view element : elements)
        platform::itemid::appendElement(bytes, element);
    return OwnedItemIdList(platform::itemid::join(bytes));
}

// Every byte of a list with its terminator; "null" for no list.
inline std::string itemIdBytes(LPCITEMIDLIST list)
{
    if (!list)
        return "null";
    return std::string(platform::itemid::bytesOf(list, platform::itemid::length(list) + 2));
}
