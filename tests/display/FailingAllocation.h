#pragma once

#include <cstddef>

// Makes the next operator new of one object (not of an array) on the calling
// thread of at least bytes throw std::bad_alloc, once. The test program's own
// operator new does it.
void failNextAllocationOfAtLeast(std::size_t bytes);
