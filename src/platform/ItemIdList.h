#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// An item id list names a place of the shell namespace: a run of elements,
// each [16-bit little-endian byte count, the count included][the element's
// data], ended by a count of 0. The empty list (the count 0 alone) is the
// desktop; a null pointer is no list at all. An element may begin at any
// byte, so counts are read byte by byte and the type has no alignment.
struct _ITEMIDLIST {
    std::uint8_t bytes[2];
};
using ITEMIDLIST = _ITEMIDLIST;
using LPITEMIDLIST = _ITEMIDLIST*;
using LPCITEMIDLIST = const _ITEMIDLIST*;

namespace platform::itemid {

// The byte count of the first element; 0 at the end of the list and for
// null. A count below 2 cannot hold itself and ends the list as well.
std::size_t firstSize(LPCITEMIDLIST list);

// The list after its first element (the terminator for a list of one
// element); null at the end of the list.
LPCITEMIDLIST afterFirst(LPCITEMIDLIST list);

// The last element; the list itself when it is empty or has one element,
// null for null.
LPCITEMIDLIST lastElement(LPCITEMIDLIST list);

// The bytes of all elements, the terminator not counted; 0 for null.
std::size_t length(LPCITEMIDLIST list);

// The first element's data, without its count; empty at the end.
std::string_view firstData(LPCITEMIDLIST list);

// A new list from the shell allocator: the bytes of `head` (whole elements)
// followed by those of `tail`, then the terminator. Null when the memory
// cannot be had.
LPITEMIDLIST join(std::string_view head, std::string_view tail = {});

// The first `bytes` bytes of a list as text, for join.
std::string_view bytesOf(LPCITEMIDLIST list, std::size_t bytes);

// Appends one element holding `data`; false (and nothing appended) when the
// data does not fit a 16-bit count.
bool appendElement(std::string& elements, std::string_view data);

} // namespace platform::itemid
