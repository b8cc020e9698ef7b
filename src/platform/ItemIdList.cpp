#include "platform/ItemIdList.h"

#include "platform/ShellAllocator.h"

#include <cstring>

namespace platform::itemid {

namespace {

constexpr std::size_t kCountBytes = 2;

} // namespace

std::size_t firstSize(LPCITEMIDLIST list)
{
    if (!list)
        return 0;
    const std::size_t count = list->bytes[0] | (std::size_t{list->bytes[1]} << 8);
    return count < kCountBytes ? 0 : count;
}

LPCITEMIDLIST afterFirst(LPCITEMIDLIST list)
{
    const std::size_t size = firstSize(list);
    if (size == 0)
        return nullptr;
    return reinterpret_cast<LPCITEMIDLIST>(reinterpret_cast<const std::uint8_t*>(list) + size);
}

LPCITEMIDLIST lastElement(LPCITEMIDLIST list)
{
    LPCITEMIDLIST last = list;
    for (LPCITEMIDLIST next = afterFirst(list); firstSize(next) != 0; next = afterFirst(next))
        last = next;
    return last;
}

std::size_t length(LPCITEMIDLIST list)
{
    std::size_t total = 0;
    for (; firstSize(list) != 0; list = afterFirst(list))
        total += firstSize(list);
    return total;
}

std::string_view firstData(LPCITEMIDLIST list)
{
    const std::size_t size = firstSize(list);
    if (size == 0)
        return {};
    return bytesOf(list, size).substr(kCountBytes);
}

std::string_view bytesOf(LPCITEMIDLIST list, std::size_t bytes)
{
    return list ? std::string_view(reinterpret_cast<const char*>(list), bytes) : std::string_view();
}

LPITEMIDLIST join(std::string_view head, std::string_view tail)
{
    const std::size_t total = head.size() + tail.size() + kCountBytes;
    auto* list = static_cast<std::uint8_t*>(ShellAllocator::Alloc(total));
    if (!list)
        return nullptr;
    if (!head.empty())
        std::memcpy(list, head.data(), head.size());
    if (!tail.empty())
        std::memcpy(list + head.size(), tail.data(), tail.size());
    list[total - 2] = 0;
    list[total - 1] = 0;
    return reinterpret_cast<LPITEMIDLIST>(list);
}

bool appendElement(std::string& elements, std::string_view data)
{
    const std::size_t count = data.size() + kCountBytes;
    if (count > 0xFFFF)
        return false;
    elements += static_cast<char>(count & 0xFF);
    elements += static_cast<char>(count >> 8);
    elements += data;
    return true;
}

} // namespace platform::itemid
