#pragma once

#include <cstddef>

// Makes the next operator new on the calling thread of exactly bytes throw
// std::bad_alloc, once (0: none). The test program's own operator new does
// it. Exactly: the standard library's own buffers (a file's, opened while a
// log line is written) may come through it first, larger.
void failNextAllocationOf(std::size_t bytes);
